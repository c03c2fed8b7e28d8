#pragma once
// The one bridge between the system's UTF-16 texts and the Win32 wide-character API.

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == 2, "Win32 wide characters are UTF-16 code units");

namespace tvr {

inline const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline const wchar_t* W(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }
inline wchar_t* W(char16_t* s) { return reinterpret_cast<wchar_t*>(s); }
inline std::u16string FromW(const wchar_t* s) {
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}
inline std::u16string FromW(const wchar_t* s, size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(s), length);
}
inline std::u16string FromW(const std::wstring& s) { return FromW(s.data(), s.size()); }

}  // namespace tvr
