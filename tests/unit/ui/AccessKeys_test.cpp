/*
 * Checks how the "&" marker in a caption gives its keyboard key and its shown text, and how a set
 * of captions is searched for missing or clashing keys. The key is reported in upper case, a
 * doubled "&&" shows as one "&", and 0 means no key.
 */
#include <gtest/gtest.h>

#include "ui/logic/AccessKeys.h"

namespace vexa {
namespace {

TEST(AccessKeys, KeyAndShownTextOfACaption) {
  struct Case {
    std::u16string caption;
    char16_t key;
    std::u16string shown;
  };
  const Case cases[] = {
      {u"&Next", u'N', u"Next"},
      {u"Only for &this user", u'T', u"Only for this user"},
      {u"次へ(&N)", u'N', u"次へ(N)"},
      {u"Terms && &Conditions", u'C', u"Terms & Conditions"},
      {u"R&&D", 0, u"R&D"},
      {u"Next", 0, u"Next"},
      {u"Trailing &", 0, u"Trailing &"},
      {u"", 0, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AccessKeyOf(c.caption), c.key) << std::string(c.caption.begin(), c.caption.end());
    EXPECT_EQ(WithoutAccessKey(c.caption), c.shown);
  }
}

TEST(AccessKeys, ProblemsNameTheCaptionWithoutAKeyAndTheClashingPair) {
  EXPECT_TRUE(AccessKeyProblems({u"&Previous", u"&Next", u"&Cancel", u""}).empty());
  // "&Agree" and "&agreed" clash because case does not count.
  EXPECT_EQ(AccessKeyProblems({u"&Agree", u"&Disagree", u"&Next", u"&agreed", u"Cancel"}),
            (std::vector<std::u16string>{u"&Agree - &agreed", u"Cancel"}));
}

}  // namespace
}  // namespace vexa
