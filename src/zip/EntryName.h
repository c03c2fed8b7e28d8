#pragma once
// Entry names: decoding the stored bytes, and judging them as the untrusted paths they are.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvr::zip {

// UTF-8 when general-purpose bit 11 is set, code page 437 otherwise.
std::u16string DecodeEntryName(std::span<const uint8_t> stored, bool utf8);

// A name split into its parts. "\" and "/" both separate; a name ending in one is a folder entry
// (fileName empty).
struct EntryPath {
  std::vector<std::u16string> folders;
  std::u16string fileName;
};

// Raises UnsafeName for a name that is empty, absolute (leading separator, UNC), holds a drive letter
// or any ":", a ".." segment, an empty segment, a segment ending in "." or " ", a reserved device
// name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without extension) or a control character.
EntryPath ParseEntryPath(std::u16string_view name);
bool IsSafeEntryName(std::u16string_view name);

}  // namespace tvr::zip
