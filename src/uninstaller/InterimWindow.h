#pragma once
// Stands in for the uninstaller's window until it exists: a question, the four steps, and a
// message with the result, all in message dialogs.

namespace uninstaller {

// Asks (unless StartPage is the uninstall page), uninstalls, shows the result and ends the
// process through ExitUninstaller. Returns the exit code only if the process did not end.
int RunInterimWindow();

}  // namespace uninstaller
