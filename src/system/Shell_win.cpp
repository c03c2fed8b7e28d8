#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "system/Shell_win.h"
#include "system/WinText_win.h"

namespace tvr {

std::u16string SystemFolder() {
  wchar_t system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::u16string() : FromW(system, length);
}

void LeaveCurrentFolder() {
  const std::u16string system = SystemFolder();
  if (!system.empty()) ::SetCurrentDirectoryW(W(system));
}

void ShellRun(const std::u16string& file, bool visible, const std::u16string& parameters, bool asAdministrator,
              const std::u16string& directory) {
  ::ShellExecuteW(nullptr, asAdministrator ? L"runas" : L"open", W(file), W(parameters),
                  directory.empty() ? nullptr : W(directory), visible ? SW_SHOWNORMAL : SW_HIDE);
}

UniqueHandle StartProgramProcess(const std::u16string& file, bool visible, const std::u16string& parameters,
                                 const std::u16string& directory, bool withoutConsole) {
  std::u16string commandLine = u"\"" + file + u"\"";
  if (!parameters.empty()) commandLine += u" " + parameters;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = visible ? SW_SHOWNORMAL : SW_HIDE;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(W(file), const_cast<wchar_t*>(W(commandLine)), nullptr, nullptr, FALSE,
                        withoutConsole ? CREATE_NO_WINDOW : 0, nullptr,
                        directory.empty() ? nullptr : W(directory), &startup, &process)) {
    return {};
  }
  ::CloseHandle(process.hThread);
  return UniqueHandle(process.hProcess);
}

bool StartProgram(const std::u16string& file, bool visible, const std::u16string& parameters,
                  const std::u16string& directory, bool withoutConsole) {
  return static_cast<bool>(StartProgramProcess(file, visible, parameters, directory, withoutConsole));
}

bool IsAdministrator() {
  // Membership that counts: a token whose Administrators group is for denying only (a UAC
  // user's filtered token, or one restricted as the tests start a run) has no rights. Wine's
  // IsUserAnAdmin sees the group either way.
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof(sid);
  if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size)) return false;
  BOOL member = FALSE;
  return ::CheckTokenMembership(nullptr, sid, &member) && member;
}

}  // namespace tvr
