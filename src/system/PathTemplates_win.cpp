#include <windows.h>

#include "system/PathTemplates_win.h"
#include "system/Registry_win.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

std::optional<std::u16string> ReadEnvironment(std::u16string_view name) {
  const std::u16string key(name);
  const DWORD needed = ::GetEnvironmentVariableW(W(key), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::u16string value(needed, u'\0');
  const DWORD length = ::GetEnvironmentVariableW(W(key), W(value.data()), needed);
  value.resize(length);
  return value;
}

std::vector<std::pair<std::u16string, std::u16string>> ReadShellFolders(bool machine) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  const RegistryKey key = RegistryKey::Open(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                            u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
  if (!key) return values;
  for (const auto& name : key.ValueNames()) {
    if (auto value = key.ReadString(name)) values.emplace_back(name, std::move(*value));
  }
  return values;
}

}  // namespace

const PathSources& SystemPathSources() {
  static const PathSources sources{ReadEnvironment, ReadShellFolders};
  return sources;
}

}  // namespace tvr
