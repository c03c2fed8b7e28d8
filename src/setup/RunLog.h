#pragma once
// The log of a run of either program: the file that --log names, or one in the temporary folder
// that is kept only when the run fails. Every console line goes into it too.

#include <exception>
#include <string>
#include <string_view>

#include "system/Text.h"

namespace setup {

// "--log <file>": the run's log there, kept (without it, a temporary one).
inline constexpr std::u16string_view kLogSwitch = u"log";

// Opens the run's log before anything changes, and writes what the run is: program and version,
// its path and arguments, the user and whether the process has administrator rights. With --log
// the file is made absolute and appended to; when it cannot be opened, RefuseUnopenedLog ends
// the run. Without the switch a new file in the temporary folder is used
// (none when that fails). At the end of the process the exit code is the last line; a temporary
// log is then deleted unless the run failed, and a kept one is named on the console.
void OpenRunLog(std::u16string_view programName);

// After the language start: a --log file that could not be opened ends the run, before anything
// changed, with a line in the user's language and exit code 11.
void RefuseUnopenedLog();

// One line in the log (nothing when there is none).
void Log(std::u16string_view text);
// The user-interface language chosen at start-up.
void LogLanguage();

// Runs action; an error it raises goes into the log and is raised again (the pipelines keep only
// the error code of a failed action, its message would be lost).
template <typename Action>
auto LogFailure(Action&& action) -> decltype(action()) {
  try {
    return action();
  } catch (const std::exception& e) {
    Log(tvr::Utf8ToUtf16(e.what()));
    throw;
  }
}

// "--log <file> " for a program this one starts, so that it writes to the same log; empty text
// when there is no log. A --log file is always handed on; the temporary log only when
// shareTemporary (a program this one waits for: its result decides whether the log is kept).
std::u16string LogSwitch(bool shareTemporary);

}  // namespace setup
