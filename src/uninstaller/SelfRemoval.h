#pragma once
// Moving the running uninstaller out of the install folder, and ending it.

#include <string>

namespace uninstaller {

struct TAppInfo;
struct TUninstallRun;

// When this program runs from the install folder: copies it to the temporary folder, starts the
// copy with "--auto-delete" before its own switches, waits for the copy's result (window or
// silent) and ends with it (see NoteWaitingProgram).
void RelocateToTemp(const TAppInfo& info);

// In the copy: notes the program that started it and waits for its result (--report-to).
void NoteWaitingProgram();
// Before folder is removed: when the waiting program's file lies in it, moves that file out (a
// running program's file may be renamed) to the temporary folder, or beside the folder where that
// is on another volume, so that the folder can go while the program still waits; the file is deleted once the program has ended (ExitUninstaller). Nothing happens for a
// folder whose removal is refused or that does not hold our installation.
void MoveWaitingProgramOutOf(const std::u16string& folder);

// Ends the uninstaller with run's exit code, 0 (no error code) or 2; with AutoDelete, leaves a
// hidden command that deletes the executable three seconds later. Closes the main window when it is shown. A
// copy with a waiting program reports the code to it first, waits for it to end and deletes its
// file when it lay in the removed folder; after a failure the file is put back instead. Ends the
// run through EndRun: from an event of the window it returns, and the window's loop ends.
void ExitUninstaller(TUninstallRun& run);
// ExitUninstaller when run.CloseAfterFinish is set.
void ExitIfAutoClose(TUninstallRun& run);
// ExitUninstaller for a run without window (raises TRunEnd).
[[noreturn]] void ExitWithoutWindow(TUninstallRun& run);

}  // namespace uninstaller
