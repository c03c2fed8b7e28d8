#pragma once
// The installation found in the system's list of installed programs at start-up.

#include "installer/logic/PreviousInstallLogic.h"

namespace installer {

extern setup::TPreviousInstall PreviousInstall;

// Reads the uninstall record and turns the run into an update of what it names. Ends the process
// when the user declines to install over a newer version (4) or when an all-users installation
// needs administrator rights (restart, 3).
void AdoptPreviousInstall();

}  // namespace installer
