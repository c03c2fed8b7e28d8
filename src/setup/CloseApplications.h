#pragma once
// --close-applications of the silent runs: the running application is asked to close (and ended
// after the wait), with console lines that say what happened.

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The switch, for both programs.
inline constexpr std::u16string_view kCloseApplicationsSwitch = u"close-applications";

// The running processes of names, as one text ("a.exe, b.exe"); empty when none runs.
std::u16string RunningApplicationText(const std::vector<std::u16string>& names);

// Closes every running process of names gracefully (tvr::CloseAppProcesses) and writes what
// happened to the console and the log. True when none of them runs any more.
bool CloseRunningApplication(const std::vector<std::u16string>& names);

}  // namespace setup
