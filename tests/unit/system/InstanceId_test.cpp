/*
 * Checks how a path becomes a flat identifier of at most 100 characters. The colon and backslash
 * after a drive letter shrink to one underscore, while every other backslash or dot in these cases
 * becomes an underscore of its own.
 */
#include <gtest/gtest.h>

#include "system/InstanceId.h"

namespace {

TEST(MakeInstanceID, ReplacesSeparatorsAndDots) {
  EXPECT_EQ(tvr::MakeInstanceID(u"C:\\Setup\\app.exe"), u"C_Setup_app_exe");
  EXPECT_EQ(tvr::MakeInstanceID(u"\\\\server\\share\\a.b.exe"), u"__server_share_a_b_exe");
  EXPECT_EQ(tvr::MakeInstanceID(u"D:\\Ünï\\x"), u"D_Ünï_x");
}

TEST(MakeInstanceID, LongPathKeepsTheHundredCharactersBeforeTheLast) {
  // Lengths after the replacements: 99, 100, 101 and 120 characters.
  struct Case {
    size_t length;
    size_t expected;
  };
  for (const Case c : {Case{99, 99}, Case{100, 100}, Case{101, 100}, Case{120, 100}}) {
    // "C:\" becomes "C_"; the rest is numbered so that the cut position is visible.
    std::u16string path = u"C:\\";
    while (path.size() - 1 < c.length) path.push_back(static_cast<char16_t>(u'a' + (path.size() % 26)));
    const std::u16string flat = u"C_" + path.substr(3);
    ASSERT_EQ(flat.size(), c.length);
    const std::u16string id = tvr::MakeInstanceID(path);
    EXPECT_EQ(id.size(), c.expected);
    if (c.length > 100) {
      // With 120 characters the kept part starts at 120 - 101 = 19 and covers positions 19 to 118;
      // position 119 is dropped.
      EXPECT_EQ(id, flat.substr(c.length - 101, 100));
      EXPECT_NE(id.back(), flat.back()) << "the last character is left out";
    } else {
      EXPECT_EQ(id, flat);
    }
  }
}

}  // namespace
