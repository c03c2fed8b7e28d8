#pragma once
// Console lines and help of both programs.

#include <string>
#include <string_view>

namespace installer {

// Writes one console line when the program was started from a command prompt.
void ConsoleLog(const std::u16string& text);
// Remembers, once, whether the parent is a command prompt (ConsoleLog reads this).
void NoteConsoleCalled();

// Help of either program: from a command prompt one console line per CR-separated piece (the
// piece after the final CR too), otherwise a dialog titled "Help"; then exit code 0.
[[noreturn]] void ShowHelpText(std::u16string_view helpText);

}  // namespace installer
