#pragma once
// Ending the installer: finish action, self-deletion, restarts.

#include <string>
#include <string_view>

namespace installer {

// Writes one console line when the installer was started from a command prompt.
void ConsoleLog(const std::u16string& text);
// Remembers, once, whether the parent is a command prompt (ConsoleLog reads this).
void NoteConsoleCalled();

// Help of either program: from a command prompt one console line per CR-separated piece (the
// piece after the final CR too), otherwise a dialog titled "Help"; then exit code 0.
[[noreturn]] void ShowHelpText(std::u16string_view helpText);

[[noreturn]] void RestartInstaller(std::u16string prefix, bool elevated);
void RunFinishAction();
void ExitInstaller();
void OpenThroughExplorer(const std::u16string& path);

// Set by the window, when it exists, so ExitInstaller can close it instead of ending the process.
void SetMainWindow(void* hwnd);

// Starts the temporary uninstaller copy with "--auto-delete" and this process's own arguments,
// and ends with exit code 0; when the copy cannot be started, deletes it and ends through
// FatalError with exit code 12.
[[noreturn]] void HandOverToTemporaryCopy(const std::u16string& copy, const std::u16string& folder);

// Starts the hidden command that deletes file about three seconds after this process has ended
// (see SelfDeleteFor): interpreterSwitch "/k" keeps the hidden interpreter afterwards, "/c" ends it.
void StartSelfDelete(std::u16string_view interpreterSwitch, const std::u16string& file);

}  // namespace installer
