#include <gtest/gtest.h>

#include "system/Random_win.h"

namespace {

TEST(RandomString, SystemGeneratorGivesTheAskedLengthAndAlphabet) {
  struct Case {
    int length;
    unsigned sets;
  };
  for (const Case c : {Case{8, 7}, Case{4, 8}, Case{64, 15}, Case{1, 4}}) {
    const std::u16string alphabet = tvr::RandomAlphabet(c.sets);
    const std::u16string s = tvr::RandomString(c.length, c.sets);
    ASSERT_EQ(s.size(), static_cast<size_t>(c.length));
    for (char16_t ch : s) EXPECT_NE(alphabet.find(ch), std::u16string::npos) << c.sets;
  }
  // 32 characters from 62: two equal draws would mean the generator is not random at all.
  EXPECT_NE(tvr::RandomString(32, 7), tvr::RandomString(32, 7));
}

}  // namespace
