#pragma once
// How both programs start themselves again, hand over to a temporary copy, and delete their
// own file once they have ended.

#include <string>
#include <string_view>

namespace setup {

// Starts this program again with prefix, the run's --log, "--force" and every argument it was
// given (elevated through the shell, or directly), then ends the run with exit code 3 (elevated)
// or 4 (EndRun: from an event of the window it returns, and the window's loop ends).
void RestartInstaller(std::u16string prefix, bool elevated);

// How a program that hands over to a temporary uninstaller copy ends.
enum class THandOver {
  Detached,        // at once, with exit code 0 (the copy shows its window)
  WaitForEnd,      // when the copy has ended, with its exit code (the installer's silent hand-over)
  WaitForReport,   // when the copy reports its result, with that code: the copy, which removes this
                   // program's folder, deletes this program's file once it has ended
};

// The switch that tells a copy which waiting program to report to ("--report-to <id>").
inline constexpr std::u16string_view kReportToSwitch = u"report-to";

// What tells a copy where its original was installed ("--installed-in <folder>"), and what tells
// the installer's copy which hive the installation was found in ("--record allusers|user"): a
// copy uses only the uninstall record these name (uninstaller/logic/RecordChoice.h).
inline constexpr std::u16string_view kInstalledInSwitch = u"installed-in";
inline constexpr std::u16string_view kRecordSwitch = u"record";

// Starts the temporary uninstaller copy (setup/TemporaryCopy.h) with "--auto-delete", the
// switches given, and this process's own arguments (and the run's log; see LogSwitch), then ends
// the run as how says (raises TRunEnd); when the copy cannot be started, deletes it and ends
// through FailStart with exit code 12. The copy's file is held against changes until the copy
// runs. Start-up only: never from an event of the window.
[[noreturn]] void HandOverToTemporaryCopy(const std::u16string& copy, const std::u16string& folder, THandOver how,
                                          const std::u16string& switches = {});

// Starts the hidden command that deletes file about three seconds after this process has ended
// (see SelfDeleteFor), and then folder when one is given and is empty by then; the interpreter
// ends once the file is gone and holds no folder of the user's open. A file the interpreter
// cannot be given is moved first.
void StartSelfDelete(const std::u16string& file, const std::u16string& folder = {});

}  // namespace setup
