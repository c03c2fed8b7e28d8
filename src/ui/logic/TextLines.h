#pragma once
// Line handling of the multi-line text area.

#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// Text set through a line list loses one trailing line break (CR LF, LF or CR).
std::u16string DropOneTrailingLineBreak(std::u16string_view text);
// Splits text at CR LF, LF or CR. A trailing break ends the last line (it adds no empty line).
std::vector<std::u16string> SplitTextLines(std::u16string_view text);
// Joins lines with CR LF, without a break after the last one.
std::u16string JoinTextLines(const std::vector<std::u16string>& lines);

}  // namespace vexa
