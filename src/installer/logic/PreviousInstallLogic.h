#pragma once
// How an installer run adopts the installation found in the system's list of installed
// programs. Portable: the registry read and the question are passed in.

#include <functional>
#include <string>

#include "setup/logic/InstallManifest.h"
#include "setup/logic/PreviousInstall.h"

namespace installer {

enum class AdoptVerdict {
  Continue,         // go on (a new installation or an update)
  Declined,         // the user refused to install over a newer version: end with exit code 4
  RestartElevated,  // an all-users installation without administrator rights
};

struct AdoptContext {
  std::function<bool(const std::u16string& folder)> directoryExists;
  // The question about installing over a newer version; true when the answer is Yes.
  std::function<bool()> confirmOlderVersion;
  setup::TConsoleLogFn consoleLog;
};

// Turns the run into an update of previous (AppInfo, TitleSuffix; reads Forced and IsAdmin).
// A record that names no install location is no installation: previous is cleared, unless the
// location could not be read for lack of rights (all users without administrator rights), in
// which case the elevated restart reads it again.
AdoptVerdict AdoptPreviousInstallInto(setup::TPreviousInstall& previous, const AdoptContext& context);

// Why a run that asks no question (silent, or --start) must not install into the folder that
// --installpath names, or empty text. Step 1 would empty it unasked: a folder that holds
// anything but our installation is refused whatever the switches; one that holds our
// installation only with --force, the documented way past confirmations. An update ignores
// --installpath.
std::u16string InstallPathRefusal(
    bool asksNoQuestion, bool installPathGiven, bool previousExists, bool forced, const std::u16string& installPath,
    const std::function<setup::TFolderVerdict(const std::u16string& folder)>& checkFolder);

}  // namespace installer
