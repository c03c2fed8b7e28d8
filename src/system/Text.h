#pragma once
// Portable text helpers. All texts of the system are UTF-16 (std::u16string).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvr {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// ASCII-only case mapping: other characters are left as they are.
char16_t LowerAscii(char16_t c);
char16_t UpperAscii(char16_t c);
std::u16string LowerAscii(std::u16string_view text);
std::u16string UpperAscii(std::u16string_view text);
bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b);
// Position of the first occurrence of what in text at or after from, ignoring ASCII case; npos if none.
size_t FindNoCaseAscii(std::u16string_view text, std::u16string_view what, size_t from = 0);
bool ContainsNoCaseAscii(std::u16string_view text, std::u16string_view what);

// Replaces the first occurrence of what (ASCII case ignored) by with.
std::u16string ReplaceFirstNoCase(std::u16string_view text, std::u16string_view what, std::u16string_view with);
// Replaces every occurrence of what (ASCII case ignored) by with, scanning left to right.
std::u16string ReplaceAllNoCase(std::u16string_view text, std::u16string_view what, std::u16string_view with);
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view what, std::u16string_view with);

std::vector<std::u16string> Split(std::u16string_view text, char16_t separator);

bool StartsWith(std::u16string_view text, std::u16string_view prefix);
bool EndsWith(std::u16string_view text, std::u16string_view suffix);

// Windows paths: "\" is the separator.
std::u16string IncludeTrailingPathDelimiter(std::u16string_view path);
std::u16string ExcludeTrailingPathDelimiter(std::u16string_view path);
// Folder part of a path without the trailing separator ("C:\a\b.exe" -> "C:\a"); empty when none.
std::u16string ExtractFileDir(std::u16string_view path);
// File-name part after the last "\" , "/" or ":".
std::u16string ExtractFileName(std::u16string_view path);

std::u16string IntToText(long long value);
// Decimal digits in groups of three, as the tools' messages show sizes: "2,130,706,432".
std::string GroupedDigits(uint64_t value);

}  // namespace tvr
