// The language menu's items and the switch a choice restarts with.

#include <gtest/gtest.h>

#include "setup/logic/LanguageMenu.h"

using namespace setup;
using namespace tvr::languages;

namespace {

const std::vector<TLanguageISO639> kPackage = {ISO_de, ISO_en, ISO_es, ISO_fr, ISO_ja, ISO_pt, ISO_ro, ISO_zh};

TEST(LanguageMenu, EightNativeNamesInPackageOrderWithTheCurrentOneChecked) {
  const auto entries = LanguageMenuEntries(kPackage, ISO_ja);
  const std::vector<std::u16string> names = {u"Deutsch", u"English", u"Español", u"Français",
                                             u"日本語", u"Português", u"Română", u"普通话"};
  ASSERT_EQ(entries.size(), names.size());
  int checked = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].text, names[i]) << i;
    checked += entries[i].checked;
  }
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(entries[4].checked);
}

TEST(LanguageMenu, LanguageWithoutNativeNameGivesAnEmptyItem) {
  // Find a table row without a native name; the menu shows it as an empty item.
  for (size_t i = 0; i < LanguageCount; ++i) {
    const auto language = static_cast<TLanguageISO639>(i);
    if (language != ISO_xx && LanguageNativeName(language).empty()) {
      const auto entries = LanguageMenuEntries({ISO_en, language}, ISO_en);
      EXPECT_EQ(entries[1].text, u"");
      EXPECT_FALSE(entries[1].checked);
      return;
    }
  }
  GTEST_SKIP() << "every language in the table has a native name";
}

TEST(LanguageMenu, ChoiceGivesTheTwoLetterCode) {
  EXPECT_EQ(LanguageSwitchCode(kPackage, 0), u"de");
  EXPECT_EQ(LanguageSwitchCode(kPackage, 4), u"ja");
  EXPECT_EQ(LanguageSwitchCode(kPackage, 7), u"zh");
  EXPECT_EQ(LanguageSwitchCode(kPackage, 8), u"");
  EXPECT_EQ(LanguageSwitchCode(kPackage, -1), u"");
}

}  // namespace
