// The start-up language choice: user locale, "--language", the package's languages.

#include <gtest/gtest.h>

#include "localization/AppLocalizationsGlobal.h"
#include "localization/LanguageStartup.h"
#include "localization/LanguageZipReader.h"
#include "unit/loc_fixtures.h"
#include "system/CommandLine.h"
#include "ui/logic/DialogTypes.h"

namespace {

using namespace loc_test;

const std::vector<TLanguageISO639> Shipped = {ISO_de, ISO_en, ISO_es, ISO_fr, ISO_ja, ISO_pt, ISO_ro, ISO_zh};

class ArgumentsGuard {
 public:
  explicit ArgumentsGuard(std::u16string commandLine) {
    tvr::SetArgumentsSource([commandLine] { return tvr::TArguments(u"C:\\p\\TavsInstaller.exe", commandLine); });
  }
  ~ArgumentsGuard() { tvr::SetArgumentsSource(nullptr); }
};

TEST(LanguageStartup, LocaleNameGivesLanguage) {
  struct Case {
    std::u16string locale;
    TLanguageISO639 language;
  };
  const Case cases[] = {
      {u"de-DE", ISO_de}, {u"pt-BR", ISO_pt}, {u"zh-TW", ISO_zh}, {u"zh-Hans-CN", ISO_zh}, {u"sv-SE", ISO_sv},
      {u"EN-us", ISO_en}, {u"en", ISO_en},    {u"e", ISO_xx},     {u"", ISO_xx},           {u"x-", ISO_xx},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageFromLocaleName(c.locale), c.language) << tvr::Utf16ToUtf8(c.locale);
}

TEST(LanguageStartup, ChoosesFromLocaleAndSwitch) {
  struct Case {
    const char* name;
    TLanguageISO639 user;
    std::u16string commandLine;
    TLanguageISO639 chosen;
  };
  const Case cases[] = {
      {"German locale", ISO_de, u"x", ISO_de},
      {"Brazilian Portuguese locale", LanguageFromLocaleName(u"pt-BR"), u"x", ISO_pt},
      {"Taiwanese locale gives Mandarin", LanguageFromLocaleName(u"zh-TW"), u"x", ISO_zh},
      {"Swedish is not shipped", LanguageFromLocaleName(u"sv-SE"), u"x", ISO_en},
      {"locale unknown to the system", ISO_xx, u"x", ISO_en},
      {"--language ja overrides the locale", ISO_de, u"x --language ja", ISO_ja},
      {"--language de-AT: first two characters", ISO_fr, u"x --language de-AT", ISO_de},
      {"--language DE is upper case: ignored", ISO_fr, u"x --language DE", ISO_fr},
      {"--language of a language not shipped", ISO_de, u"x --language sv", ISO_de},
      {"--language xx", ISO_de, u"x --language xx", ISO_de},
      {"--language without a value", ISO_ro, u"x --language", ISO_ro},
      {"first switch wins", ISO_en, u"x --language fr --force --language ja", ISO_fr},
  };
  for (const auto& c : cases) {
    ArgumentsGuard arguments(c.commandLine);
    EXPECT_EQ(ChooseLanguage(Shipped, c.user), c.chosen) << c.name;
  }
}

TEST(LanguageStartup, OnlyEnglishPackageAlwaysEnglish) {
  ArgumentsGuard arguments(u"x --language de");
  EXPECT_EQ(ChooseLanguage({ISO_en}, ISO_de), ISO_en);
}

// What both programs do right after the language choice.
void FillDialogButtons() {
  vexa::FillDialogButtonLabels([](const std::u16string& key) { return Translate(key, u"DIALOGS"); });
}

TEST(LanguageStartup, InitializeLanguageSetsStateAndButtonCaptions) {
  const vexa::TButtonLabelsArray saved = vexa::DialogButtonLabels;  // other tests expect English
  std::vector<std::pair<std::u16string, std::vector<uint8_t>>> entries;
  TPage english, german;
  for (size_t i = 0; i < vexa::DialogButtonKeys.size(); ++i) {
    const std::u16string key = vexa::DialogButtonKeys[i];
    english.push_back({key, u"en" + tvr::IntToText(static_cast<long long>(i))});
    if (i % 2 == 0) german.push_back({key, u"de" + tvr::IntToText(static_cast<long long>(i))});
  }
  entries.push_back({u"de.locbin", {}});
  entries.push_back({u"de/DIALOGS.locbin", PageBytes(german)});
  entries.push_back({u"en.locbin", {}});
  entries.push_back({u"en/DIALOGS.locbin", PageBytes(english)});
  const auto package = ZipBytes(entries);

  ArgumentsGuard arguments(u"x");
  InitializeLanguage(std::make_unique<TLanguageManagerMemoryReader>(package), ISO_de);
  EXPECT_EQ(AvailableLanguages, (std::vector<TLanguageISO639>{ISO_de, ISO_en}));
  EXPECT_EQ(CurrentLanguage, ISO_de);
  FillDialogButtons();
  const auto& captions = vexa::DialogButtonLabels;
  for (size_t i = 0; i < captions.size(); ++i) {
    // German where the page has the key, English for the rest.
    EXPECT_EQ(captions[i], (i % 2 == 0 ? u"de" : u"en") + tvr::IntToText(static_cast<long long>(i))) << i;
  }

  InitializeLanguage(std::make_unique<TLanguageManagerMemoryReader>(package), ISO_sv);
  EXPECT_EQ(CurrentLanguage, ISO_en);
  EXPECT_EQ(dynamic_cast<TLanguageManagerWithFallback*>(GlobalLanguageManager.get()), nullptr);
  FillDialogButtons();
  EXPECT_EQ(vexa::DialogButtonLabels[0], u"en0");
  GlobalLanguageManager.reset();
  vexa::DialogButtonLabels = saved;
}

}  // namespace
