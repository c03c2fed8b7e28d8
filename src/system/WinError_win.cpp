#include "system/WinError_win.h"

#include "system/Text.h"
#include "system/WinText_win.h"

namespace tvr {

std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = ::FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0)  // no English text installed: the user's language
    length = ::FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "System error " + std::to_string(code);
  std::u16string text = FromW(buffer, length);
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
    text.pop_back();
  return Utf16ToUtf8(text);
}

void ThrowSystemError(const std::string& what, DWORD code) {
  throw std::runtime_error(what + ": " + SystemErrorText(code));
}

}  // namespace tvr
