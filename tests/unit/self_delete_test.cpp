#include <gtest/gtest.h>

#include "setup/logic/SelfDelete.h"
#include "system/Text.h"

namespace {

const std::u16string kSystem = u"C:\\Windows\\system32";
const std::u16string kWindows = u"C:\\Windows";

// What reaches the command interpreter's parser is the parameter text alone; the working folder
// goes to the system directly. Folder names full of the interpreter's special characters must
// therefore stay out of the parameters, and no "%" may reach them at all.
TEST(SelfDelete, FolderStaysOffTheCommandLine) {
  struct Case {
    std::u16string file;
    std::u16string directory;
    std::u16string deleted;  // what del is given
  };
  const Case cases[] = {
      {u"C:\\Users\\a b\\Downloads\\x & y ^ (z) ! 100%\\TavsInstaller.exe",
       u"C:\\Users\\a b\\Downloads\\x & y ^ (z) ! 100%", u"TavsInstaller.exe"},
      {u"C:\\t\\p%PATH%q\\uninstaller_temp_Ab3.exe", u"C:\\t\\p%PATH%q", u"uninstaller_temp_Ab3.exe"},
      {u"C:\\Downloads\\setup (1) & more!.exe", u"C:\\Downloads", u"setup (1) & more!.exe"},
      {u"C:\\setup.exe", u"C:\\", u"setup.exe"},  // "C:" alone would be that drive's current folder
      // The interpreter refuses a UNC working folder (it falls back to the Windows folder).
      {u"\\\\server\\share\\a b\\setup.exe", kWindows, u"\\\\server\\share\\a b\\setup.exe"},
  };
  for (const auto& c : cases) {
    const std::string label = tvr::Utf16ToUtf8(c.file);
    const auto command = installer::SelfDeleteFor(c.file, kSystem, kWindows, u"/c");
    ASSERT_TRUE(command.has_value()) << label;
    EXPECT_EQ(command->program, u"C:\\Windows\\system32\\cmd.exe") << label;
    EXPECT_EQ(command->directory, c.directory) << label;
    EXPECT_EQ(command->parameters,
              u"/v:off /c \"C:\\Windows\\system32\\timeout.exe /t 3 && del \"" + c.deleted + u"\"\"")
        << label;
    EXPECT_EQ(command->parameters.find(u'%'), std::u16string::npos) << label;
  }
}

TEST(SelfDelete, NoCommandWhenThePathToGiveHoldsPercent) {
  for (const std::u16string file : {u"C:\\d\\a%TEMP%b.exe", u"C:\\d\\100%.exe", u"\\\\srv\\p%x%\\s.exe"}) {
    EXPECT_FALSE(installer::SelfDeleteFor(file, kSystem, kWindows, u"/k").has_value()) << tvr::Utf16ToUtf8(file);
  }
}

TEST(SelfDelete, KeepSwitchAndASystemFolderWithASpace) {
  const auto command = installer::SelfDeleteFor(u"C:\\d\\s.exe", u"D:\\Win OS\\system32\\", u"D:\\Win OS", u"/k");
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->program, u"D:\\Win OS\\system32\\cmd.exe");
  EXPECT_EQ(command->parameters, u"/v:off /k \"\"D:\\Win OS\\system32\\timeout.exe\" /t 3 && del \"s.exe\"\"");
}

}  // namespace
