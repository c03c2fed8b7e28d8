#include <gtest/gtest.h>

#include "setup/logic/InstallPath.h"
#include "system/Text.h"

namespace {

using setup::NormalizeInstallPath;
using setup::TPathProblem;

// Every spelling of one folder comes out as the one form that is recorded.
TEST(InstallPath, SpellingsOfOneFolderGiveOneForm) {
  struct Case {
    std::u16string text;
    std::u16string normal;
  };
  const Case cases[] = {
      {u"C:\\x\\Pelinor", u"C:\\x\\Pelinor\\"},
      {u"c:\\x\\Pelinor\\", u"C:\\x\\Pelinor\\"},
      {u"C:/x/Pelinor", u"C:\\x\\Pelinor\\"},
      {u"\\\\?\\C:\\x\\Pelinor", u"C:\\x\\Pelinor\\"},
      {u"\\\\.\\C:\\x\\Pelinor", u"C:\\x\\Pelinor\\"},
      {u"C:\\x\\Pelinor. ", u"C:\\x\\Pelinor\\"},  // Windows drops trailing dots and spaces
      {u"C:\\x. \\Pelinor...", u"C:\\x\\Pelinor\\"},
      {u"  C:\\x\\\\Pelinor  ", u"C:\\x\\Pelinor\\"},
      {u"C:\\x\\.\\y\\..\\Pelinor", u"C:\\x\\Pelinor\\"},
      {u"C:\\Users\\a\\..\\..\\Windows", u"C:\\Windows\\"},
      {u"C:\\", u"C:\\"},
      {u"\\\\server\\share\\apps\\Pelinor", u"\\\\server\\share\\apps\\Pelinor\\"},
      {u"\\\\?\\UNC\\server\\share\\apps", u"\\\\server\\share\\apps\\"},
      {u"C:\\Program Files\\Tom & Jerry ^!(1) 100%", u"C:\\Program Files\\Tom & Jerry ^!(1) 100%\\"},
      {u"C:\\x\\\u30da\u30ea\u30ce", u"C:\\x\\\u30da\u30ea\u30ce\\"},
      {u"C:\\x\\cont.d\\comX\\lpt10", u"C:\\x\\cont.d\\comX\\lpt10\\"},  // not device names
  };
  for (const Case& c : cases) {
    const auto result = NormalizeInstallPath(c.text);
    EXPECT_TRUE(result.ok()) << tvr::Utf16ToUtf8(c.text);
    EXPECT_EQ(result.path, c.normal) << tvr::Utf16ToUtf8(c.text);
  }
}

TEST(InstallPath, TextsThatNameNoFolderAreRefusedWithTheirProblem) {
  struct Case {
    std::u16string text;
    TPathProblem problem;
  };
  const Case cases[] = {
      {u"", TPathProblem::Empty},
      {u"   ", TPathProblem::Empty},
      {u"foo\\bar", TPathProblem::NotAbsolute},
      {u"Pelinor", TPathProblem::NotAbsolute},
      {u"C:", TPathProblem::NotAbsolute},
      {u"C:foo", TPathProblem::NotAbsolute},
      {u"\\x\\Pelinor", TPathProblem::NotAbsolute},
      {u"..\\x", TPathProblem::NotAbsolute},
      {u"C:\\..\\x", TPathProblem::NotAbsolute},
      {u"\\\\server", TPathProblem::NotAbsolute},
      {u"\\\\server\\\\x", TPathProblem::NotAbsolute},
      {u"C:\\bad|name", TPathProblem::BadCharacters},
      {u"C:\\x\\a:b", TPathProblem::BadCharacters},
      {u"C:\\x\\what?", TPathProblem::BadCharacters},
      {u"C:\\x\\\"quoted\"", TPathProblem::BadCharacters},
      {u"C:\\x\\tab\there", TPathProblem::BadCharacters},
      {u"C:\\x\\<y>", TPathProblem::BadCharacters},
      {u"C:\\x\\a*", TPathProblem::BadCharacters},
      {u"C:\\x\\...\\y", TPathProblem::BadCharacters},
      {u"\\\\se|rver\\share", TPathProblem::BadCharacters},
      {u"C:\\x\\CON", TPathProblem::ReservedName},
      {u"C:\\x\\nul.txt", TPathProblem::ReservedName},
      {u"C:\\x\\Com1 .log\\y", TPathProblem::ReservedName},
      {u"C:\\x\\LPT9", TPathProblem::ReservedName},
      {u"\\\\.\\pipe\\x", TPathProblem::DevicePath},
      {u"\\\\.\\PhysicalDrive0", TPathProblem::DevicePath},
      {u"\\\\?\\Volume{12345678-1234-1234-1234-123456789abc}\\x", TPathProblem::DevicePath},
      {u"\\??\\C:\\x", TPathProblem::DevicePath},
  };
  for (const Case& c : cases) {
    const auto result = NormalizeInstallPath(c.text);
    EXPECT_EQ(result.problem, c.problem) << tvr::Utf16ToUtf8(c.text);
    EXPECT_TRUE(result.path.empty()) << tvr::Utf16ToUtf8(c.text);
  }
}

// The installation's longest file must stay within MAX_PATH: the folder is refused before
// anything is written when it would not.
TEST(InstallPath, LongestFileDecidesWhetherAFolderIsTooLong) {
  const std::u16string folder = u"C:\\" + std::u16string(230, u'a');  // normal form: 234 characters
  EXPECT_TRUE(NormalizeInstallPath(folder, 25).ok());
  EXPECT_EQ(NormalizeInstallPath(folder, 26).problem, TPathProblem::TooLong);
  EXPECT_TRUE(NormalizeInstallPath(folder + u"\\" + std::u16string(60, u'b')).ok()) << "no limit without a file";
}

}  // namespace
