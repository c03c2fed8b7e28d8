#include <gtest/gtest.h>

#include "setup/logic/SelfDelete.h"
#include "system/Text.h"

namespace {

const std::u16string kSystem = u"C:\\Windows\\system32";

// The interpreter works in the system folder, never in the folder of the file it deletes (which
// the user may want to remove right after), and ends ("/c"). The file's path goes in quotes,
// where the interpreter's special characters other than "%" are plain text.
TEST(SelfDelete, TheInterpreterWorksOutsideTheFileFolderAndGetsTheQuotedPath) {
  const std::u16string files[] = {
      u"C:\\Users\\a b\\Downloads\\x & y ^ (z) ! ok\\TavsInstaller.exe",
      u"C:\\Downloads\\setup (1) & more!.exe",
      u"C:\\setup.exe",
      u"\\\\server\\share\\a b\\setup.exe",
  };
  for (const std::u16string& file : files) {
    const std::string label = tvr::Utf16ToUtf8(file);
    const auto command = setup::SelfDeleteFor(file, kSystem + u"\\");
    ASSERT_TRUE(command.has_value()) << label;
    EXPECT_EQ(command->program, u"C:\\Windows\\system32\\cmd.exe") << label;
    EXPECT_EQ(command->directory, kSystem) << label;
    EXPECT_EQ(command->parameters, u"/v:off /c \"C:\\Windows\\system32\\timeout.exe /t 3 && del \"" + file + u"\"\"")
        << label;
  }
}

TEST(SelfDelete, NoCommandForAPathTheInterpreterCannotTake) {
  const std::u16string longPath = u"C:\\" + std::u16string(250, u'a') + u"\\setup.exe";
  for (const std::u16string& file :
       std::vector<std::u16string>{u"C:\\d\\a%TEMP%b.exe", u"C:\\d\\100%.exe", u"C:\\p%x%\\s.exe", u"\\\\srv\\p%x%\\s.exe", longPath}) {
    EXPECT_FALSE(setup::SelfDeleteFor(file, kSystem).has_value()) << tvr::Utf16ToUtf8(file);
  }
  EXPECT_TRUE(setup::SelfDeleteFor(longPath.substr(0, 259), kSystem).has_value());
}

TEST(SelfDelete, ASystemFolderWithASpaceIsQuoted) {
  const auto command = setup::SelfDeleteFor(u"C:\\d\\s.exe", u"D:\\Win OS\\system32\\");
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->program, u"D:\\Win OS\\system32\\cmd.exe");
  EXPECT_EQ(command->parameters, u"/v:off /c \"\"D:\\Win OS\\system32\\timeout.exe\" /t 3 && del \"C:\\d\\s.exe\"\"");
}

// A copy in a folder of its own removes that folder after itself, with "rd", which removes only
// an empty folder.
TEST(SelfDelete, AFolderOfItsOwnGoesAfterTheFile) {
  const auto command = setup::SelfDeleteFor(u"C:\\Windows\\Temp\\tavs-uninstall-x\\u.exe", kSystem,
                                            u"C:\\Windows\\Temp\\tavs-uninstall-x\\");
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->parameters,
            u"/v:off /c \"C:\\Windows\\system32\\timeout.exe /t 3 && del \"C:\\Windows\\Temp\\tavs-uninstall-x\\u.exe\" && "
            u"rd \"C:\\Windows\\Temp\\tavs-uninstall-x\"\"");
  EXPECT_FALSE(setup::SelfDeleteFor(u"C:\\d\\u.exe", kSystem, u"C:\\d%x%\\").has_value());
}

// A file the interpreter cannot be given is first moved: into its own folder under another name,
// or up into the nearest folder it can take; never above a drive's or a share's root.
TEST(SelfDelete, FoldersToMoveTheFileToAreTheNearestTheInterpreterCanTake) {
  using V = std::vector<std::u16string>;
  EXPECT_EQ(setup::FoldersTheInterpreterCanTake(u"C:\\dl\\setup %X%.exe", 20), (V{u"C:\\dl\\"}));
  EXPECT_EQ(setup::FoldersTheInterpreterCanTake(u"C:\\dl\\a %T% b\\c\\setup.exe", 20), (V{u"C:\\dl\\"}));
  EXPECT_EQ(setup::FoldersTheInterpreterCanTake(u"C:\\%A%\\setup.exe", 20), V{});
  EXPECT_EQ(setup::FoldersTheInterpreterCanTake(u"\\\\srv\\share\\%d%\\s.exe", 20), (V{}));
  EXPECT_EQ(setup::FoldersTheInterpreterCanTake(u"\\\\srv\\share\\d\\e\\s.exe", 20),
            (V{u"\\\\srv\\share\\d\\e\\", u"\\\\srv\\share\\d\\"}));
  const std::u16string deep = u"C:\\top\\" + std::u16string(240, u'a') + u"\\" + std::u16string(60, u'b');
  EXPECT_EQ(setup::FoldersTheInterpreterCanTake(deep + u"\\setup.exe", 20), (V{u"C:\\top\\"}));
  EXPECT_EQ(setup::FoldersTheInterpreterCanTake(deep + u"\\setup.exe", 11),
            (V{u"C:\\top\\" + std::u16string(240, u'a') + u"\\", u"C:\\top\\"}));
}

}  // namespace
