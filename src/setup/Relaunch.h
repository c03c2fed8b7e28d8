#pragma once
// How both programs start themselves again, hand over to a temporary copy, and delete their
// own file once they have ended.

#include <string>
#include <string_view>

namespace installer {

// Starts this program again with prefix, "--force" and every argument it was given (elevated
// through the shell, or directly), then ends with exit code 3 (elevated) or 4.
[[noreturn]] void RestartInstaller(std::u16string prefix, bool elevated);

// Starts the temporary uninstaller copy with "--auto-delete" and this process's own arguments,
// and ends with exit code 0; when the copy cannot be started, deletes it and ends through
// FatalError with exit code 12.
[[noreturn]] void HandOverToTemporaryCopy(const std::u16string& copy, const std::u16string& folder);

// Starts the hidden command that deletes file about three seconds after this process has ended
// (see SelfDeleteFor); the interpreter ends once the file is gone and holds no folder of the
// user's open. A file the interpreter cannot be given is moved first.
void StartSelfDelete(const std::u16string& file);

}  // namespace installer
