#pragma once
// The uninstaller's temporary copy: written before it is started, by the program that then hands
// over to it (setup/Relaunch.h).
//
// A process with administrator rights writes it into a private folder of its own
// (system/PrivateFolder_win.h), which only administrators can change, so the program it then
// starts is the one it wrote; any other process writes it into the user's temporary folder. It
// is always a new file, and its bytes are read back and compared before anyone starts it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace setup {

struct TTemporaryCopy {
  std::u16string file;    // the copy
  std::u16string folder;  // its folder, with a trailing separator: the copy's working folder
};

// Writes bytes as "<namePrefix><8 random letters and digits>.exe". Raises when it cannot, or
// when what was written does not read back the same (nothing is left then).
TTemporaryCopy WriteTemporaryCopy(std::span<const uint8_t> bytes, std::u16string_view namePrefix);

// Whether folder (with or without its trailing separator) is a private folder that
// WriteTemporaryCopy made: the copy in it removes it with itself.
bool IsTemporaryCopyFolder(const std::u16string& folder);

}  // namespace setup
