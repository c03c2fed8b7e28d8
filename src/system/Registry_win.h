#pragma once
// Small registry helper used by everything that touches the registry.
// Keys are opened in the 64-bit view when asked (uninstall record, all-users data of a 64-bit
// program); otherwise the process's own view.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system/Handle_win.h"

namespace tvr {

enum class RegistryView { Native, Force64 };

class RegistryKey {
 public:
  RegistryKey() = default;

  // The key when it exists and can be opened with the access asked; an empty key otherwise.
  static RegistryKey Open(HKEY root, const std::u16string& path, REGSAM access = KEY_READ,
                          RegistryView view = RegistryView::Native);
  // Opens the key, creating it and its missing parents; an empty key when that fails.
  static RegistryKey Create(HKEY root, const std::u16string& path, REGSAM access = KEY_READ | KEY_WRITE,
                            RegistryView view = RegistryView::Native);

  explicit operator bool() const { return static_cast<bool>(key_); }
  HKEY get() const { return key_.get(); }
  // Result code of the last Open/Create that made this object (ERROR_SUCCESS when it is open).
  LONG status() const { return status_; }

  bool ValueExists(const std::u16string& name) const;
  // String values (REG_SZ, REG_EXPAND_SZ) as stored, without expanding them; nothing when the
  // value is missing or of another type.
  std::optional<std::u16string> ReadString(const std::u16string& name) const;
  std::optional<uint32_t> ReadDword(const std::u16string& name) const;

  bool WriteString(const std::u16string& name, const std::u16string& value);
  bool WriteExpandString(const std::u16string& name, const std::u16string& value);
  bool WriteDword(const std::u16string& name, uint32_t value);
  // True when the value is gone afterwards (also when it never existed).
  bool DeleteValue(const std::u16string& name);

  // Value and sub-key names in the registry's enumeration order.
  std::vector<std::u16string> ValueNames() const;
  std::vector<std::u16string> SubKeyNames() const;

 private:
  UniqueKey key_;
  LONG status_ = ERROR_INVALID_HANDLE;
};

bool RegistryKeyExists(HKEY root, const std::u16string& path, RegistryView view = RegistryView::Native);
// Deletes the key with all its values and sub-keys. True when the key is gone afterwards (also
// when it never existed).
bool DeleteRegistryTree(HKEY root, const std::u16string& path, RegistryView view = RegistryView::Native);

// Rewrites the values named in names in place: the key is opened (created when missing) and handed
// to fill; values not named stay as they are. When fill raises, every named value is put back as
// it was (type and bytes, or absent), a key this call created is deleted, and the error passes
// on. Raises as well when the key can be neither opened nor created. True when it created the key.
bool UpdateRegistryValues(HKEY root, const std::u16string& path, RegistryView view,
                          const std::vector<std::u16string>& names, const std::function<void(RegistryKey& key)>& fill);

}  // namespace tvr
