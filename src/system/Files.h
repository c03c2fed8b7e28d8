#pragma once
// Small file-name helpers (portable).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tvr {

// Replaces NUL, '"', '*', ':', '<', '>', '?', '\' and '|' by '_'; the length never changes.
// The forward slash is kept.
std::u16string SafeFileName(std::u16string_view text);

using FileExistsFn = std::function<bool(const std::u16string&)>;

// Splits an icon reference "path,index". An existing file named exactly like the whole text is
// taken whole with index 0; so is a text whose last comma in the file-name part is not followed
// by a 32-bit integer (spaces ignored; sign and "$"/"0x" hex prefix accepted).
void SplitIconLocation(const std::u16string& location, std::u16string& path, int32_t& index,
                       const FileExistsFn& fileExists);

}  // namespace tvr
