#pragma once
// Console lines and help of both programs.

#include <string>
#include <string_view>

#include "setup/logic/ExitCode.h"

namespace setup {

// Writes one console line when the program was started from a command prompt; every line but
// the empty one goes into the run's log too.
void ConsoleLog(const std::u16string& text);
// Remembers, once, whether the parent is a command prompt (ConsoleLog reads this).
void NoteConsoleCalled();

// The run was started with --silent (or --dry-run): it shows no window and no dialog, ever; what
// a dialog would say goes to the console (when there is one) and the exit code says the rest.
bool SilentRun();

// Says why the run cannot go on: a console line from a command prompt, otherwise a dialog,
// unless the run is silent.
void SayStartFailure(const std::u16string& message);
// Ends the run before its window with exitCode (raises TRunEnd) after SayStartFailure(message).
[[noreturn]] void FailStart(const std::u16string& message, TExitCode exitCode);

// Help of either program: from a command prompt one console line per CR-separated piece (the
// piece after the final CR too), otherwise a dialog titled "Help" (none in a silent run); then
// TExitCode::Success (raises TRunEnd).
[[noreturn]] void ShowHelpText(std::u16string_view helpText);

}  // namespace setup
