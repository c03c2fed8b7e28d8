#include "system/Registry_win.h"

#include <stdexcept>

#include "system/Text.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

REGSAM WithView(REGSAM access, RegistryView view) {
  return view == RegistryView::Force64 ? (access | KEY_WOW64_64KEY) : access;
}

bool WriteText(HKEY key, const std::u16string& name, const std::u16string& value, DWORD type) {
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
  return ::RegSetValueExW(key, W(name), 0, type, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
         ERROR_SUCCESS;
}

}  // namespace

RegistryKey RegistryKey::Open(HKEY root, const std::u16string& path, REGSAM access, RegistryView view) {
  RegistryKey result;
  result.status_ = ::RegOpenKeyExW(root, W(path), 0, WithView(access, view), result.key_.put());
  if (result.status_ != ERROR_SUCCESS) result.key_.release();  // the slot holds no key on failure
  return result;
}

RegistryKey RegistryKey::Create(HKEY root, const std::u16string& path, REGSAM access, RegistryView view) {
  RegistryKey result;
  result.status_ = ::RegCreateKeyExW(root, W(path), 0, nullptr, REG_OPTION_NON_VOLATILE, WithView(access, view),
                                     nullptr, result.key_.put(), nullptr);
  if (result.status_ != ERROR_SUCCESS) result.key_.release();
  return result;
}

bool RegistryKey::ValueExists(const std::u16string& name) const {
  return key_ && ::RegQueryValueExW(key_.get(), W(name), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<std::u16string> RegistryKey::ReadString(const std::u16string& name) const {
  if (!key_) return std::nullopt;
  // The value can change between the size query and the read: retry with the new size.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD bytes = 0;
    LONG status = ::RegQueryValueExW(key_.get(), W(name), nullptr, &type, nullptr, &bytes);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    std::u16string text(bytes / sizeof(char16_t) + 1, u'\0');
    DWORD got = static_cast<DWORD>(text.size() * sizeof(char16_t));
    status = ::RegQueryValueExW(key_.get(), W(name), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    // Stored strings need not end with a terminator, and may carry several.
    text.resize(got / sizeof(char16_t));
    const size_t end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    return text;
  }
  return std::nullopt;
}

std::optional<uint32_t> RegistryKey::ReadDword(const std::u16string& name) const {
  if (!key_) return std::nullopt;
  DWORD type = 0;
  DWORD value = 0;
  DWORD bytes = sizeof(value);
  if (::RegQueryValueExW(key_.get(), W(name), nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || bytes != sizeof(value))
    return std::nullopt;
  return value;
}

bool RegistryKey::WriteString(const std::u16string& name, const std::u16string& value) {
  return key_ && WriteText(key_.get(), name, value, REG_SZ);
}

bool RegistryKey::WriteExpandString(const std::u16string& name, const std::u16string& value) {
  return key_ && WriteText(key_.get(), name, value, REG_EXPAND_SZ);
}

bool RegistryKey::WriteDword(const std::u16string& name, uint32_t value) {
  const DWORD data = value;
  return key_ && ::RegSetValueExW(key_.get(), W(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                                  sizeof(data)) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(const std::u16string& name) {
  if (!key_) return false;
  const LONG status = ::RegDeleteValueW(key_.get(), W(name));
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::vector<std::u16string> RegistryKey::ValueNames() const {
  std::vector<std::u16string> names;
  if (!key_) return names;
  DWORD maxLength = 0;
  if (::RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxLength,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  std::u16string buffer(maxLength + 1, u'\0');
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(buffer.size());
    const LONG status =
        ::RegEnumValueW(key_.get(), index, W(buffer.data()), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) {  // a longer name was added meanwhile
      buffer.resize(buffer.size() * 2 + 256);
      --index;
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(buffer.data(), length);
  }
  return names;
}

std::vector<std::u16string> RegistryKey::SubKeyNames() const {
  std::vector<std::u16string> names;
  if (!key_) return names;
  // Key names are at most 255 characters.
  char16_t buffer[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (::RegEnumKeyExW(key_.get(), index, W(buffer), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(buffer, length);
  }
  return names;
}

bool RegistryKeyExists(HKEY root, const std::u16string& path, RegistryView view) {
  return static_cast<bool>(RegistryKey::Open(root, path, KEY_READ, view));
}

bool DeleteRegistryTree(HKEY root, const std::u16string& path, RegistryView view) {
  if (path.empty()) return false;  // never the root itself
  {
    RegistryKey key = RegistryKey::Open(root, path, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE,
                                        view);
    if (!key) return key.status() == ERROR_FILE_NOT_FOUND;
    // RegDeleteTreeW takes no view flag, so it works on the opened key; the key itself is
    // deleted through RegDeleteKeyExW, which does.
    if (::RegDeleteTreeW(key.get(), nullptr) != ERROR_SUCCESS) return false;
  }
  const LONG status = ::RegDeleteKeyExW(root, W(path), WithView(0, view), 0);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

namespace {

// A value as stored: its type and bytes.
struct SavedValue {
  std::u16string name;
  bool present = false;
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

SavedValue SaveValue(HKEY key, const std::u16string& name) {
  SavedValue saved{name};
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = 0;
    if (::RegQueryValueExW(key, W(name), nullptr, &saved.type, nullptr, &size) != ERROR_SUCCESS) return saved;
    saved.bytes.resize(size);
    const LONG status = ::RegQueryValueExW(key, W(name), nullptr, &saved.type, saved.bytes.data(), &size);
    if (status == ERROR_MORE_DATA) continue;  // it grew meanwhile
    if (status != ERROR_SUCCESS) throw std::runtime_error("Cannot read the value " + Utf16ToUtf8(name));
    saved.bytes.resize(size);
    saved.present = true;
    return saved;
  }
  throw std::runtime_error("Cannot read the value " + Utf16ToUtf8(name));
}

void RestoreValue(HKEY key, const SavedValue& saved) {
  if (saved.present) {
    ::RegSetValueExW(key, W(saved.name), 0, saved.type, saved.bytes.data(), static_cast<DWORD>(saved.bytes.size()));
  } else {
    ::RegDeleteValueW(key, W(saved.name));
  }
}

}  // namespace

bool UpdateRegistryValues(HKEY root, const std::u16string& path, RegistryView view,
                          const std::vector<std::u16string>& names, const std::function<void(RegistryKey& key)>& fill) {
  const bool existed = RegistryKeyExists(root, path, view);
  RegistryKey key = RegistryKey::Create(root, path, KEY_ALL_ACCESS, view);
  if (!key) throw std::runtime_error("Cannot open or create the key " + Utf16ToUtf8(path));
  std::vector<SavedValue> saved;
  try {
    for (const std::u16string& name : names) saved.push_back(SaveValue(key.get(), name));
    fill(key);
  } catch (...) {
    // What the key said before is still the truth about what is installed.
    for (const SavedValue& value : saved) RestoreValue(key.get(), value);
    if (!existed) {
      key = RegistryKey();
      DeleteRegistryTree(root, path, view);
    }
    throw;
  }
  return !existed;
}

}  // namespace tvr
