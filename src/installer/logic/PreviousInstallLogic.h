#pragma once
// The installation found in the system's list of installed programs, and how a run adopts it.
// Portable: the registry read and the question are passed in.

#include <functional>
#include <optional>
#include <string>

#include "installer/logic/InstallerShared.h"
#include "system/Version.h"

namespace installer {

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

enum class AdoptVerdict {
  Continue,         // go on (a new installation or an update)
  Declined,         // the user refused to install over a newer version: end with exit code 4
  RestartElevated,  // an all-users installation without administrator rights
};

struct AdoptContext {
  std::function<bool(const std::u16string& folder)> directoryExists;
  // The question about installing over a newer version; true when the answer is Yes.
  std::function<bool()> confirmOlderVersion;
  TConsoleLogFn consoleLog;
};

// Turns the run into an update of previous (AppInfo, TitleSuffix; reads Forced and IsAdmin).
// A record that names no install location is no installation: previous is cleared, unless the
// location could not be read for lack of rights (all users without administrator rights), in
// which case the elevated restart reads it again.
AdoptVerdict AdoptPreviousInstallInto(TPreviousInstall& previous, const AdoptContext& context);

// Why a silent run must not install into the folder that --installpath names, or empty text:
// the folder exists and holds something while no previous installation was found (an update
// ignores --installpath) and --force was not given. Step 1 would otherwise empty it unasked.
std::u16string NonEmptyInstallPathRefusal(bool silent, bool installPathGiven, bool previousExists, bool forced,
                                          const std::u16string& installPath,
                                          const std::function<bool(const std::u16string& folder)>& folderHasEntries);

}  // namespace installer
