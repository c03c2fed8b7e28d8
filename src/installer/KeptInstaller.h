#pragma once
// The copy of this installer that the installation keeps (logic/AppInfo.h, kKeptInstallerExe):
// written into the staging folder with the rest, listed in the manifest (so the uninstaller
// removes it) and started by the record's repair command. Started from there, the program first
// moves its own file out of the install folder: Windows does not rename a folder that holds a
// running program's file, and the switch renames the install folder.

#include <string>

#include "setup/logic/InstallManifest.h"

namespace installer {

// When this program's file lies in the install folder (AppInfo.InstallPath): renames it to a
// name beside that folder, so the switch can move the folder. At the end of the run the file
// goes back where it was when the installation still lacks it (a run that changed nothing),
// else it is deleted once the program has ended; a run that restarted itself leaves it to the
// restarted process, which runs from it.
void LeaveInstallFolder();

// This program's file as the manifest lists it in the install folder. Raises when it cannot be
// read.
setup::TManifestFile KeptInstallerLine();

// Writes this program's file to target, below the staging folder: the installed copy, or the
// moved-out file, is taken over when it is the same. False when it cannot.
bool WriteKeptInstaller(const std::u16string& target);

}  // namespace installer
