#include "setup/UninstallRecord.h"

#include <algorithm>
#include <stdexcept>

#include "setup/logic/InstallerConfig.h"
#include "system/Registry_win.h"
#include "system/Text.h"

namespace setup {

HKEY UninstallRootKey(bool perUser) { return perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

TPreviousInstall ReadPreviousInstall(std::u16string_view keyName, TInstallSupport hives, const TConsoleLogFn& log) {
  const std::u16string path = UninstallKeyPath(keyName);
  TUninstallRecordRead read;
  if (hives != TInstallSupport::AllUser &&
      tvr::RegistryKeyExists(HKEY_CURRENT_USER, path, tvr::RegistryView::Force64)) {
    read.found = true;
    read.kind = TInstallSupport::ThisUser;
  }
  if (!read.found && hives != TInstallSupport::ThisUser &&
      tvr::RegistryKeyExists(HKEY_LOCAL_MACHINE, path, tvr::RegistryView::Force64)) {
    read.found = true;
    read.kind = TInstallSupport::AllUser;
  }
  if (read.found) {
    // Read access: the uninstaller without administrator rights compares the all-users record's
    // folder with its own before it restarts elevated (uninstaller/logic/RecordChoice.h).
    const tvr::RegistryKey key = tvr::RegistryKey::Open(UninstallRootKey(read.kind == TInstallSupport::ThisUser),
                                                        path, KEY_READ, tvr::RegistryView::Force64);
    if (key) {
      read.installLocation = key.ReadString(record::kInstallLocation);
      read.displayVersion = key.ReadString(record::kDisplayVersion);
    }
  }
  return PreviousInstallFromRecord(read, log);
}

bool WriteUninstallRecordValues(bool perUser, std::u16string_view keyName, const std::vector<TRecordValue>& values) {
  // A record with only some of its values would describe no installation at all: it is written
  // whole, or left as it was.
  std::vector<std::u16string> names;
  for (const TRecordValue& value : values) names.push_back(value.name);
  // The values the writer may leave out: an earlier one must not outlive the installation it named
  // (an icon, or a repair command whose program this version does not keep).
  std::vector<std::u16string> leftOut;
  for (const char16_t* optional : {record::kDisplayIcon, record::kModifyPath}) {
    if (std::find(names.begin(), names.end(), optional) == names.end()) leftOut.push_back(optional);
  }
  names.insert(names.end(), leftOut.begin(), leftOut.end());
  const auto fill = [&](tvr::RegistryKey& key) {
    for (const TRecordValue& value : values) {
      const bool written = value.type == TRecordValue::Type::Dword ? key.WriteDword(value.name, value.number)
                                                                   : key.WriteString(value.name, value.text);
      if (!written) throw std::runtime_error("Cannot write the value " + tvr::Utf16ToUtf8(value.name));
    }
    for (const std::u16string& name : leftOut) {
      if (!key.DeleteValue(name)) throw std::runtime_error("Cannot delete the value " + tvr::Utf16ToUtf8(name));
    }
  };
  return tvr::UpdateRegistryValues(UninstallRootKey(perUser), UninstallKeyPath(keyName), tvr::RegistryView::Force64,
                                   names, fill);
}

void RemoveUninstallRecord(bool perUser) {
  const std::u16string path = UninstallKeyPath(config::ProgramName);
  const HKEY root = UninstallRootKey(perUser);
  if (!tvr::RegistryKeyExists(root, path, tvr::RegistryView::Force64)) return;
  if (!tvr::DeleteRegistryTree(root, path, tvr::RegistryView::Force64)) {
    throw std::runtime_error("Cannot delete the uninstall record " + tvr::Utf16ToUtf8(path));
  }
}

}  // namespace setup
