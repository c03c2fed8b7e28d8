#pragma once
// The uninstall steps over the real system.

#include <string>

namespace uninstaller {

// Runs uninstall step 1 to 4 (any other number does nothing); stores an error code in
// UninstallError instead of raising.
void DoUninstallStep(int step);

// Deletes "<folder>\Pelinor.lnk" when it exists; raises when it cannot be deleted.
void DeleteShortcutIn(const std::u16string& folder);

// Deletes the uninstall record of the installation in AppInfo; raises when it cannot.
void RemoveUninstallRecord();

}  // namespace uninstaller
