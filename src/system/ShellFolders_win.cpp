#include "system/ShellFolders_win.h"

#include <windows.h>

#include "system/Handle_win.h"
#include "system/PathTemplates_win.h"
#include "system/Registry_win.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

constexpr char16_t kUserShellFolders[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr char16_t kShellFolders[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::u16string ReadFolderValue(HKEY root, const std::u16string& key, const std::u16string& name) {
  return RegistryKey::Open(root, key, KEY_READ).ReadString(name).value_or(u"");
}

std::u16string ShellFolder(HKEY root, const std::u16string& name) {
  // "User Shell Folders" holds the unexpanded form (%USERPROFILE%\...); "Shell Folders" is the
  // older, expanded copy, used only when the first has nothing.
  std::u16string folder = ReadFolderValue(root, kUserShellFolders, name);
  if (folder.empty()) folder = ReadFolderValue(root, kShellFolders, name);
  return ExpandPathVariables(folder);
}

}  // namespace

std::u16string GetUserShellFolder(int index) {
  const auto name = UserShellFolderValueName(index);
  if (!name) return {};
  if (name->empty()) return ExpandPathVariables(u"%USERPROFILE%");
  return ShellFolder(HKEY_CURRENT_USER, std::u16string(*name));
}

std::u16string GetCommonShellFolder(int index) {
  const auto name = CommonShellFolderValueName(index);
  if (!name) return {};
  return ShellFolder(HKEY_LOCAL_MACHINE, std::u16string(*name));
}

std::u16string KnownFolderPath(const KNOWNFOLDERID& id, DWORD flags) {
  UniqueCoTaskText path;
  if (FAILED(::SHGetKnownFolderPath(id, flags, nullptr, path.put())) || !path) return {};
  return FromW(path.get());
}

}  // namespace tvr
