/*
 * Checks the building of an alphabet from a bit mask of character sets and the drawing of random
 * strings from it. The generator takes its bytes from a callback, so a repeating sequence makes
 * each result predictable.
 */
#include <gtest/gtest.h>

#include <vector>

#include "system/Random.h"

namespace {

TEST(RandomAlphabet, SetsInTheirOrder) {
  struct Case {
    unsigned sets;
    std::u16string alphabet;
  };
  // The set numbers are bits that add up: 7 is 1 + 2 + 4 and joins upper case, lower case and
  // digits in that order.
  const Case cases[] = {
      {0, u""},
      {1, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {2, u"abcdefghijklmnopqrstuvwxyz"},
      {4, u"0123456789"},
      {8, u"+-_!@#$%^&*/"},
      {7, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
      {12, u"0123456789+-_!@#$%^&*/"},
  };
  for (const Case& c : cases) EXPECT_EQ(tvr::RandomAlphabet(c.sets), c.alphabet) << c.sets;
  EXPECT_EQ(tvr::RandomAlphabet(8).size(), 12u);
  EXPECT_EQ(tvr::RandomAlphabet(15).find(u'\\'), std::u16string::npos);
}

// A byte source that repeats a fixed sequence.
tvr::RandomBytesFn Sequence(std::vector<uint8_t> values) {
  // The read position lives in the closure, so a later call continues the sequence instead of
  // restarting it.
  return [values, next = size_t{0}](uint8_t* bytes, size_t count) mutable {
    for (size_t i = 0; i < count; ++i) bytes[i] = values[next++ % values.size()];
  };
}

TEST(RandomStringFrom, LengthAndAlphabetPerSet) {
  for (const unsigned sets : {1u, 2u, 4u, 7u, 8u, 15u}) {
    const std::u16string alphabet = tvr::RandomAlphabet(sets);
    std::vector<uint8_t> counting(256);
    for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<uint8_t>(i);
    for (const int length : {0, 1, 4, 8, 100}) {
      const std::u16string s = tvr::RandomStringFrom(length, sets, Sequence(counting));
      ASSERT_EQ(s.size(), static_cast<size_t>(length)) << sets;
      for (char16_t c : s) EXPECT_NE(alphabet.find(c), std::u16string::npos) << sets;
    }
  }
  EXPECT_EQ(tvr::RandomStringFrom(8, 0, Sequence({1})), u"");
  EXPECT_EQ(tvr::RandomStringFrom(-1, 7, Sequence({1})), u"");
}

// An accepted byte picks the character at its remainder by 62: 0 gives "A", 61 gives "9" and 62
// wraps to "A" again.
TEST(RandomStringFrom, RejectsBytesThatWouldBiasTheChoice) {
  // 62 characters: 248 is the largest multiple below 256, so 248..255 are skipped.
  EXPECT_EQ(tvr::RandomStringFrom(3, 7, Sequence({255, 248, 0, 61, 62, 250})), u"A9A");
  // Every byte maps uniformly: each of 62 characters appears exactly 4 times over 0..247.
  std::vector<uint8_t> all(248);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
  // All 248 bytes are below the limit, so 248 characters use each byte once.
  const std::u16string s = tvr::RandomStringFrom(248, 7, Sequence(all));
  for (char16_t c : tvr::RandomAlphabet(7)) EXPECT_EQ(std::count(s.begin(), s.end(), c), 4) << static_cast<int>(c);
}

}  // namespace
