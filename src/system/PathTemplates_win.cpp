#include <windows.h>

#include "system/Handle_win.h"
#include "system/PathTemplates_win.h"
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
  UniqueKey key;
  if (::RegOpenKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_READ,
                      key.put()) != ERROR_SUCCESS) {
    return values;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD nameLength = 16384;
    DWORD type = 0;
    DWORD dataSize = 0;
    const LONG rc = ::RegEnumValueW(key.get(), index, name, &nameLength, nullptr, &type, nullptr, &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    std::u16string data(dataSize / sizeof(wchar_t) + 1, u'\0');
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS) {
      continue;
    }
    data.resize(size / sizeof(wchar_t));
    while (!data.empty() && data.back() == u'\0') data.pop_back();
    values.emplace_back(FromW(name, nameLength), std::move(data));
  }
  return values;
}

}  // namespace

const PathSources& SystemPathSources() {
  static const PathSources sources{ReadEnvironment, ReadShellFolders};
  return sources;
}

}  // namespace tvr
