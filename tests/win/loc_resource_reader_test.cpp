// The resource reader in a process without a translation package (the test program has none).

#include <gtest/gtest.h>

#include <memory>

#include "localization/LanguageResourceReader_win.h"
#include "localization/LanguageStartup_win.h"

namespace {

TEST(LanguageResourceReader, MissingResourceRaisesWithItsName) {
  struct Case {
    std::u16string name;
    std::string message;
  };
  const Case cases[] = {
      {u"localizations", "Language resource could not be opened.\r\"localizations\""},
      {u"NoSuchPackage", "Language resource could not be opened.\r\"NoSuchPackage\""},
  };
  for (const auto& c : cases) {
    try {
      tvr::languages::TLanguageManagerResourceReader reader(c.name);
      ADD_FAILURE() << c.message << ": no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(LanguageResourceReader, StartUpWithoutPackageRaises) {
  EXPECT_THROW(tvr::languages::InitializeLanguage(), std::runtime_error);
}

}  // namespace
