#include <gtest/gtest.h>

#include <stdexcept>

#include "system/Text.h"
#include "system/Version.h"

using tvr::TVersion;

TEST(Version, Parse) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"1.0.4.0", u"1.0.4.0"}, {u"2,1", u"2.1.0.0"},   {u"3-2-1", u"3.2.1.0"},
      {u"7", u"7.0.0.0"},       {u"", u"0.0.0.0"},      {u"1.2.3.4.5", u"1.2.3.4"},
      {u"1.2.3.4.5.x", u"1.2.3.4"},  // conversion stops after the fifth piece
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(TVersion::Create(text).ToString(), expected) << tvr::Utf16ToUtf8(text);
  }
  EXPECT_EQ(TVersion::Create(u"1.2.3.4").ToString(u'-'), u"1-2-3-4");
}

TEST(Version, ParseRejectsWhatIsNotAWholeNumber) {
  // "." wins as separator, so "1,2" is one piece and not a number.
  for (const std::u16string text : {u"1.x", u"1,2.3", u"1..2", u"a", u"1.2 ", u"9999999999"}) {
    // A bad piece must throw and not count as 0. An empty piece, a trailing space and a number too
    // large for 32 bits are all rejected.
    EXPECT_THROW(TVersion::Create(text), std::invalid_argument) << tvr::Utf16ToUtf8(text);
  }
  EXPECT_EQ(TVersion::Create(u"1.$A").Minor, 10);  // the integer reading takes hexadecimal
}

TEST(Version, CompareAsNumbers) {
  struct Case {
    std::u16string a, b;
    int expected;
  };
  // Parts compare as numbers: 10 is above 4, though as text "10" sorts before "4". In "1.-1" the
  // dot separates, so the minus belongs to the second part.
  const Case cases[] = {
      {u"1.0.10.0", u"1.0.4.0", 1}, {u"1.0.4.0", u"1.0.4.0", 0}, {u"1.0.4.0", u"1.0.4.1", -1},
      {u"2", u"1.9.9.9", 1},        {u"0.0.0.0", u"", 0},       {u"1.-1", u"1.0", -1},
  };
  for (const auto& c : cases) {
    const TVersion a = TVersion::Create(c.a), b = TVersion::Create(c.b);
    // The result must be exactly -1, 0 or 1, not just have the right sign.
    EXPECT_EQ(a.CompareTo(b), c.expected) << tvr::Utf16ToUtf8(c.a) << " vs " << tvr::Utf16ToUtf8(c.b);
    EXPECT_EQ(a.NewerThan(b), c.expected == 1);
    EXPECT_EQ(a.OlderThan(b), c.expected == -1);
    EXPECT_EQ(a == b, c.expected == 0);
    EXPECT_EQ(a > b, c.expected > 0);
    EXPECT_EQ(a <= b, c.expected <= 0);
  }
  EXPECT_TRUE(TVersion::Empty().IsEmpty());
  EXPECT_FALSE(TVersion::Create(0, 0, 0, 1).IsEmpty());
}
