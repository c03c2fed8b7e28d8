#pragma once
// Moving the running uninstaller out of the install folder, and ending it.

namespace uninstaller {

// When this program runs from the install folder: copies it to the temporary folder, starts the
// copy with "--auto-delete" before its own switches and ends with exit code 0.
void RelocateToTemp();

// Ends the uninstaller with 0 (no error code) or 2; with AutoDelete, leaves a hidden command
// that deletes the executable three seconds later. Closes the main window when it is shown.
void ExitUninstaller();
// ExitUninstaller when CloseAfterFinish is set.
void ExitIfAutoClose();

// Set by the window, when it exists, so ExitUninstaller can close it instead of ending the process.
void SetMainWindow(void* hwnd);

}  // namespace uninstaller
