#pragma once

namespace installer {

// The installer's whole life from process start; returns the exit code.
int RunInstaller();

// Switch handling, the elevated restart, the uninstaller hand-over and the silent run.
// Returns when the window is wanted.
void HandleCommandLine();

}  // namespace installer
