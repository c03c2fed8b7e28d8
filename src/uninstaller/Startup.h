#pragma once
// The uninstaller's start-up: language, dialog captions, the uninstall record, relocation and
// the command line, then the window.

#include <string>

namespace uninstaller {

struct TUninstallRun;

// The uninstaller's whole life from process start; returns the exit code.
int RunUninstaller();

// Reads the uninstall record into run.AppInfo; ends with exit code 10 when nothing is installed.
void LoadAppInfo(TUninstallRun& run);

// Help, switches, the elevated restart and the silent run. Returns when the window is wanted.
void HandleCommandLine(TUninstallRun& run);

// For an all-users installation without administrator rights: restarts elevated (exit code 3).
void RestartElevatedIfNeeded(const TUninstallRun& run);

// One line on the console of the command prompt that started the uninstaller, if any.
void ConsoleLog(const std::u16string& text);

}  // namespace uninstaller
