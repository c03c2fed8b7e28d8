#pragma once
// What an install run is going to do, as lines of text: written to the log before the steps run
// and printed by --dry-run.

#include <string>
#include <vector>

#include "installer/logic/AppInfo.h"
#include "setup/logic/PreviousInstall.h"

namespace installer {

// Install kind, folder, update or new installation, uninstaller, uninstall record (with its
// hive) and shortcuts, one line each, from the settings as the command line left them.
std::vector<std::u16string> InstallPlanLines(const TAppInfo& app, const setup::TPreviousInstall& previous);

}  // namespace installer
