#pragma once
// Ending the installer: finish action, self-deletion, restarts.

#include <string>

namespace installer {

// Writes one console line when the installer was started from a command prompt.
void ConsoleLog(const std::u16string& text);
// Remembers, once, whether the parent is a command prompt (ConsoleLog reads this).
void NoteConsoleCalled();

[[noreturn]] void RestartInstaller(std::u16string prefix, bool elevated);
void RunFinishAction();
void ExitInstaller();
void OpenThroughExplorer(const std::u16string& path);

// Set by the window, when it exists, so ExitInstaller can close it instead of ending the process.
void SetMainWindow(void* hwnd);

// The command that deletes file about three seconds after this process has ended.
std::u16string SelfDeleteParameters(const std::u16string& file);

}  // namespace installer
