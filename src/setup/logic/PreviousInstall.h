#pragma once
// The installation found in the system's list of installed programs, as both programs read it.
// Portable: the registry read is passed in.

#include <functional>
#include <optional>
#include <string>

#include "setup/logic/InstallerShared.h"
#include "system/Version.h"

namespace setup {

struct TPreviousInstall {
  bool Exists = false;
  std::u16string InstallPath;
  TInstallSupport Kind = TInstallSupport::Both;
  tvr::TVersion Version;

  bool UserInstall() const { return Kind == TInstallSupport::ThisUser; }
};

// What the registry gave for one uninstall record.
struct TUninstallRecordRead {
  bool found = false;
  TInstallSupport kind = TInstallSupport::Both;
  std::optional<std::u16string> installLocation;  // "InstallLocation"
  std::optional<std::u16string> displayVersion;   // "DisplayVersion"
};

using TConsoleLogFn = std::function<void(const std::u16string& line)>;

// The record as a TPreviousInstall. A "DisplayVersion" that is not a version counts as 0.0.0.0
// and is reported through log instead of ending start-up.
TPreviousInstall PreviousInstallFromRecord(const TUninstallRecordRead& read, const TConsoleLogFn& log);

}  // namespace setup
