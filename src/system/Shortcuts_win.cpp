#include "system/Shortcuts_win.h"

#include <windows.h>
#include <shlguid.h>

#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace tvr {

ComPtr<IShellLinkW> CreateShellLink() {
  ComPtr<IShellLinkW> link;
  const HRESULT hr =
      ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void());
  if (FAILED(hr) || !link) ThrowSystemError("Could not create the shell link object", static_cast<DWORD>(hr));
  return link;
}

void FillShellLink(IShellLinkW& link, const std::u16string& target, const std::u16string& workingDirectory,
                   const std::u16string& description, const std::u16string& arguments,
                   const std::u16string& iconPath, int32_t iconIndex) {
  link.SetPath(W(target));
  link.SetArguments(W(arguments));
  link.SetDescription(W(description));
  if (!workingDirectory.empty()) link.SetWorkingDirectory(W(workingDirectory));
  if (!iconPath.empty()) link.SetIconLocation(W(iconPath), iconIndex);
}

void CreateShortcut(const std::u16string& target, const std::u16string& linkFile,
                    const std::u16string& workingDirectory, const std::u16string& description,
                    const std::u16string& arguments, const std::u16string& iconPath, int32_t iconIndex) {
  ComPtr<IShellLinkW> link = CreateShellLink();
  ComPtr<IPersistFile> file = link.As<IPersistFile>();
  if (!file) ThrowSystemError("Could not create the shell link object", static_cast<DWORD>(E_NOINTERFACE));
  FillShellLink(*link.get(), target, workingDirectory, description, arguments, iconPath, iconIndex);
  file->Save(W(linkFile), FALSE);
}

}  // namespace tvr
