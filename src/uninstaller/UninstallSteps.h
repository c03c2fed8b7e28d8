#pragma once
// The uninstall steps over the real system.

#include <string>

namespace uninstaller {

struct TUninstallRun;

// Runs uninstall step 1 to 4 of run (any other number does nothing); stores an error code in
// run.UninstallError instead of raising.
void DoUninstallStep(TUninstallRun& run, int step);

// Step 4's clean-up once more, unlogged: the publisher's folders and the installers' temporary
// root go where they are empty now (a file that was still in one has gone since).
void RemoveEmptySharedFolders(TUninstallRun& run);

// Deletes "<folder>\Pelinor.lnk" when it exists; raises when it cannot be deleted.
void DeleteShortcutIn(const std::u16string& folder);

}  // namespace uninstaller
