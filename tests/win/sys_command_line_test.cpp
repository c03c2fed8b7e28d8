// QuoteArgument against the system's own splitting: CommandLineToArgvW must give every argument
// back unchanged, quotes and trailing backslashes included.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "system/CommandLine.h"
#include "system/Text.h"
#include "system/WinText_win.h"

TEST(QuoteArgumentWin, CommandLineToArgvWGivesEachArgumentBack) {
  const std::u16string arguments[] = {
      u"plain",        u"C:\\a b\\",          u"C:\\a b\\\\", u"a\"b",       u"a\\\"b \\", u"",
      u"tab\there",    u"x & y ^(z)! 100%",   u"\\\\srv\\s x\\", u"\\ \\", u"\"", u"日本 語\\",
  };
  std::u16string line = u"prog.exe";
  for (const auto& a : arguments) line += u" " + tvr::QuoteArgument(a);
  int count = 0;
  LPWSTR* parts = ::CommandLineToArgvW(tvr::W(line), &count);
  ASSERT_NE(parts, nullptr);
  // Twelve arguments plus the program name make 13; a lost or split argument shows here before the
  // comparison indexes the array.
  ASSERT_EQ(count, static_cast<int>(std::size(arguments)) + 1) << tvr::Utf16ToUtf8(line);
  for (int i = 1; i < count; ++i) {
    EXPECT_EQ(tvr::FromW(parts[i]), arguments[i - 1]) << tvr::Utf16ToUtf8(arguments[i - 1]);
  }
  ::LocalFree(parts);
}
