#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "system/Shell_win.h"
#include "system/WinText_win.h"

namespace tvr {

void ShellRun(const std::u16string& file, bool visible, const std::u16string& parameters, bool asAdministrator,
              const std::u16string& directory) {
  ::ShellExecuteW(nullptr, asAdministrator ? L"runas" : L"open", W(file), W(parameters),
                  directory.empty() ? nullptr : W(directory), visible ? SW_SHOWNORMAL : SW_HIDE);
}

bool IsAdministrator() { return ::IsUserAnAdmin() != FALSE; }

}  // namespace tvr
