#pragma once
// Ending the installer: the finish action and the exit.

#include <string>

namespace installer {

void RunFinishAction();
void ExitInstaller();
void OpenThroughExplorer(const std::u16string& path);

// Set by the window, when it exists, so ExitInstaller can close it instead of ending the process.
void SetMainWindow(void* hwnd);

}  // namespace installer
