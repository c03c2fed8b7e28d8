#pragma once
// Ending the installer: the finish action and the exit.

#include <string>

namespace installer {

// The chosen finish action from the window: the application started (when chosen) and the
// installer ended; nothing while it stays.
void RunFinishAction();
// Ends the run with the exit code the steps decided (EndRun: from an event of the window it
// closes the window and returns).
void ExitInstaller();
// The end of a run without window: the application started when chosen, then TRunEnd raised.
[[noreturn]] void ExitWithoutWindow();
void OpenThroughExplorer(const std::u16string& path);

}  // namespace installer
