/*
 * Table-driven checks of two string functions: one makes a text usable as a file name, the other
 * splits an icon location of the form "path,index" into its parts. The splitter receives its
 * file-existence check as a callback, so a fixed set of names stands in for the disk and the
 * results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <set>

#include "system/Files.h"

namespace {

TEST(SafeFileName, ReplacesEachForbiddenCharacterKeepingLength) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  const Case cases[] = {
      {u"a:b/c?", u"a_b/c_"},
      {u"Pelinor Desktop", u"Pelinor Desktop"},
      {u"\"*:<>?\\|", u"________"},
      {std::u16string(u"x\0y", 3), u"x_y"},
      {u"Ünïcødé – ok.lnk", u"Ünïcødé – ok.lnk"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tvr::SafeFileName(c.in), c.out);
    // Each forbidden character is replaced one for one, so "a:b/c?" stays six units long.
    EXPECT_EQ(tvr::SafeFileName(c.in).size(), c.in.size());
  }
}

TEST(SplitIconLocation, SplitsPathAndIndex) {
  // Both names end in a comma and a number. Without the existence check "C:\Odd,3" would be split
  // into "C:\Odd" and 3.
  const std::set<std::u16string> existing = {u"C:\\Odd,3", u"C:\\App\\my,app.exe,7"};
  const tvr::FileExistsFn exists = [&](const std::u16string& f) { return existing.count(f) > 0; };
  struct Case {
    std::u16string location;
    std::u16string path;
    int32_t index;
  };
  const Case cases[] = {
      {u"C:\\App\\app.exe,3", u"C:\\App\\app.exe", 3},
      {u"C:\\App\\app.exe, 2", u"C:\\App\\app.exe", 2},
      {u"C:\\App\\app.exe,  - 4 ", u"C:\\App\\app.exe", -4},
      {u"C:\\App\\app.exe,x", u"C:\\App\\app.exe,x", 0},
      {u"C:\\App\\app.exe,", u"C:\\App\\app.exe,", 0},
      {u"C:\\App\\app.exe", u"C:\\App\\app.exe", 0},
      {u"app.exe,1", u"app.exe", 1},
      {u"C:\\App\\app.exe,$10", u"C:\\App\\app.exe", 16},
      {u"C:\\App\\app.exe,0x1F", u"C:\\App\\app.exe", 31},
      {u"C:\\App\\app.exe,99999999999", u"C:\\App\\app.exe,99999999999", 0},
      {u"C:\\App\\app.exe,-2147483648", u"C:\\App\\app.exe", INT32_MIN},
      // A comma in a folder name is not a separator.
      {u"C:\\My,5\\app.exe", u"C:\\My,5\\app.exe", 0},
      // Only the last comma of the file name counts.
      {u"C:\\App\\a,b.exe,2", u"C:\\App\\a,b.exe", 2},
      // An existing file is taken whole, whatever its name looks like.
      {u"C:\\Odd,3", u"C:\\Odd,3", 0},
      {u"C:\\App\\my,app.exe,7", u"C:\\App\\my,app.exe,7", 0},
      {u"", u"", 0},
  };
  for (const Case& c : cases) {
    // The outputs start with values that no case expects, so a call that leaves either unwritten
    // fails, even for the empty location.
    std::u16string path = u"stale";
    int32_t index = 99;
    tvr::SplitIconLocation(c.location, path, index, exists);
    EXPECT_EQ(path, c.path) << testing::PrintToString(c.location);
    EXPECT_EQ(index, c.index) << testing::PrintToString(c.location);
  }
}

}  // namespace
