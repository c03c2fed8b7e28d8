// The package reader over real ZIP archives: languages from root entries, pages by name.

#include <gtest/gtest.h>

#include <algorithm>

#include "localization/AppLocalizations.h"
#include "localization/LanguageZipReader.h"
#include "unit/loc_fixtures.h"
#include "zip/ZipError.h"

namespace {

using namespace loc_test;

std::vector<uint8_t> Page(const TPage& page) { return PageBytes(page); }

TEST(LanguageZipReader, GetLanguagesListsRootEntriesInArchiveOrder) {
  struct Case {
    const char* name;
    std::vector<std::u16string> entries;
    std::vector<TLanguageISO639> languages;
  };
  const Case cases[] = {
      {"package order, not table order",
       {u"ro.locbin", u"ro/mainui.locbin", u"de.locbin", u"en.locbin", u"zh.locbin"},
       {ISO_ro, ISO_de, ISO_en, ISO_zh}},
      {"unknown and no-language codes dropped", {u"xy.locbin", u"de.locbin", u"xx.locbin", u"en.locbin"}, {ISO_de, ISO_en}},
      {"repeats once", {u"de.locbin", u"de.txt", u"dE.locbin", u"en.locbin"}, {ISO_de, ISO_en}},
      {"folders without root entry not listed", {u"en.locbin", u"de/mainui.locbin", u"fr/x.locbin"}, {ISO_en}},
      {"code exact: upper case is no language", {u"DE.locbin", u"en.locbin"}, {ISO_en}},
      {"first two characters of the name", {u"de-AT.locbin", u"e.locbin", u"enx.locbin"}, {ISO_de, ISO_en}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::u16string, std::vector<uint8_t>>> entries;
    for (const auto& name : c.entries) entries.push_back({name, {}});
    TLanguageManagerMemoryReader reader(ZipBytes(entries));
    EXPECT_EQ(reader.GetLanguages(), c.languages) << c.name;
  }
}

TEST(LanguageZipReader, ReadPageFindsEntriesIgnoringAsciiCase) {
  const auto mainui = Page({{u"caption", u"Installation"}});
  const auto dialogs = Page({{u"button_yes", u"Yes"}});
  TLanguageManagerMemoryReader reader(ZipBytes({
      {u"en.locbin", {}},
      {u"DE/MAINUI.locbin", mainui},
      {u"en/DIALOGS.LOCBIN", dialogs},
  }));
  struct Case {
    std::u16string page;
    TLanguageISO639 language;
    bool found;
    size_t size;
  };
  const Case cases[] = {
      {u"mainui", ISO_de, true, mainui.size()},
      {u"MainUI", ISO_de, true, mainui.size()},
      {u"DIALOGS", ISO_en, true, dialogs.size()},
      {u"*", ISO_en, true, 0},     // the root entry: a stream of size 0
      {u"*", ISO_de, false, 0},    // de has pages but no root entry
      {u"mainui", ISO_en, false, 0},
      {u"mainui", ISO_fr, false, 0},
  };
  for (const auto& c : cases) {
    auto stream = reader.ReadPage(c.page, c.language);
    ASSERT_EQ(stream != nullptr, c.found) << tvr::Utf16ToUtf8(c.page) << " " << int(c.language);
    if (stream) {
      EXPECT_EQ(stream->Size(), c.size) << tvr::Utf16ToUtf8(c.page);
    }
  }
  EXPECT_EQ(reader.GetLanguages(), (std::vector<TLanguageISO639>{ISO_en}));
}

TEST(LanguageZipReader, ManagerReadsPagesThroughTheArchive) {
  auto reader = std::make_unique<TLanguageManagerMemoryReader>(ZipBytes({
      {u"de.locbin", {}},
      {u"en.locbin", {}},
      {u"de/mainui.locbin", Page({{u"caption", u"Installation"}})},
      {u"en/mainui.locbin", Page({{u"caption", u"Installer"}, {u"btn_close", u"Close"}})},
      {u"en/empty.locbin", {}},
      {u"en/blank.locbin", Page({{u"", u""}})},
  }));
  TLanguageManagerWithFallback manager(ISO_de, ISO_en);
  manager.SetReader(std::move(reader));
  EXPECT_EQ(manager.S(u"caption", u"mainui"), u"Installation");
  EXPECT_EQ(manager.S(u"btn_close", u"mainui"), u"Close");
  EXPECT_EQ(manager.S(u"x", u"empty"), u"[[empty@x]]");
  EXPECT_EQ(manager.Fallback().CachedPages().size(), 2u);
  std::u16string text = u"x";
  TLanguageManager english(ISO_en);
  english.SetReader(std::make_unique<TLanguageManagerMemoryReader>(ZipBytes({{u"en/blank.locbin", Page({{u"", u""}})}})));
  EXPECT_TRUE(english.TryStringN(u"", u"blank", text));
  EXPECT_EQ(text, u"");
  ASSERT_EQ(english.CachedPages().size(), 1u);
  EXPECT_EQ(english.CachedPages()[0].Value.size(), 1u);
}

TEST(LanguageZipReader, DamagedArchiveRaisesTheZipError) {
  EXPECT_THROW(TLanguageManagerMemoryReader(std::vector<uint8_t>{'n', 'o', 't', ' ', 'z', 'i', 'p'}),
               tvr::zip::ZipError);
  // A damaged entry raises from ReadPage, and so out of the lookup that loads it.
  auto bytes = ZipBytes({{u"en.locbin", {}}, {u"en/p.locbin", Page({{u"key", u"a value long enough to deflate"}})}});
  TLanguageManagerMemoryReader intact(bytes);
  const auto found = std::search(bytes.begin(), bytes.end(), std::begin("en/p.locbin"), std::end("en/p.locbin") - 1);
  ASSERT_NE(found, bytes.end());
  bytes[static_cast<size_t>(found - bytes.begin()) + 11 + 2] ^= 0xFF;  // first byte of the deflate data
  TLanguageManager manager(ISO_en);
  manager.SetReader(std::make_unique<TLanguageManagerMemoryReader>(bytes));
  EXPECT_THROW(manager.Str(u"key", u"p"), tvr::zip::ZipError);
  EXPECT_TRUE(manager.CachedPages().empty());
}

}  // namespace
