// Language managers over a fake reader: lookups, fallback, the page cache, references.

#include <gtest/gtest.h>

#include "localization/AppLocalizations.h"
#include "localization/AppLocalizationsGlobal.h"
#include "unit/loc_fixtures.h"

namespace {

using namespace loc_test;

struct Fixture {
  std::shared_ptr<FakeReader::Counters> counters = std::make_shared<FakeReader::Counters>();
  std::unique_ptr<FakeReader> reader = std::make_unique<FakeReader>(counters);

  Fixture() {
    reader->Put(ISO_en, u"mainui",
                PageBytes({{u"caption", u"Installer"}, {u"only_en", u"English only"}, {u"btn_next", u"Next"}}));
    reader->Put(ISO_de, u"mainui", PageBytes({{u"caption", u"Installation"}, {u"btn_next", u"Weiter"}}));
    reader->Put(ISO_en, u"a", PageBytes({{u"b@c", u"at in key"}}));
  }
};

TEST(LanguageManager, LooksUpByKeyAndPageWithFallbackToEnglish) {
  struct Case {
    const char* name;
    TLanguageISO639 language;
    std::u16string key, page;
    std::u16string str, stringN;
  };
  const Case cases[] = {
      {.name = "German text", .language = ISO_de, .key = u"caption", .page = u"mainui", .str = u"Installation",
       .stringN = u"Installation"},
      {.name = "English text when German lacks the key", .language = ISO_de, .key = u"only_en", .page = u"mainui",
       .str = u"English only", .stringN = u"English only"},
      {.name = "reference when both lack the key", .language = ISO_de, .key = u"nokey", .page = u"mainui",
       .str = u"[[mainui@nokey]]", .stringN = u""},
      {.name = "reference for a page neither has", .language = ISO_de, .key = u"x", .page = u"nopage",
       .str = u"[[nopage@x]]", .stringN = u""},
      {.name = "keys are case-sensitive", .language = ISO_de, .key = u"Caption", .page = u"mainui",
       .str = u"[[mainui@Caption]]", .stringN = u""},
      {.name = "page names are case-sensitive", .language = ISO_de, .key = u"caption", .page = u"MAINUI",
       .str = u"[[MAINUI@caption]]", .stringN = u""},
      {.name = "English primary", .language = ISO_en, .key = u"btn_next", .page = u"mainui", .str = u"Next",
       .stringN = u"Next"},
  };
  for (const auto& c : cases) {
    Fixture f;
    TLanguageManagerWithFallback manager(c.language, ISO_en);
    manager.SetReader(std::move(f.reader));
    EXPECT_EQ(manager.Str(c.key, c.page), c.str) << c.name;
    EXPECT_EQ(manager.S(c.key, c.page), c.str) << c.name;
    EXPECT_EQ(manager.StringN(c.key, c.page), c.stringN) << c.name;
    EXPECT_EQ(manager.SN(c.key, c.page), c.stringN) << c.name;
  }
}

TEST(LanguageManager, PlainManagerHasNoFallback) {
  Fixture f;
  TLanguageManager manager(ISO_de);
  manager.SetReader(std::move(f.reader));
  std::u16string text = u"stale";
  EXPECT_FALSE(manager.TryStringN(u"only_en", u"mainui", text));
  EXPECT_EQ(text, u"");  // the out value is cleared on a miss
  EXPECT_EQ(manager.Str(u"only_en", u"mainui"), u"[[mainui@only_en]]");
  EXPECT_TRUE(manager.TryStringN(u"btn_next", u"mainui", text));
  EXPECT_EQ(text, u"Weiter");
}

TEST(LanguageManager, MissingPageIsCachedAsEmptyAndNotAskedForAgain) {
  Fixture f;
  auto counters = f.counters;
  TLanguageManager manager(ISO_de);
  manager.SetReader(std::move(f.reader));
  EXPECT_EQ(manager.StringN(u"k", u"nopage"), u"");
  EXPECT_EQ(manager.StringN(u"other", u"nopage"), u"");
  EXPECT_EQ(counters->reads, 1);
  manager.Str(u"caption", u"mainui");
  manager.Str(u"btn_next", u"mainui");
  EXPECT_EQ(counters->reads, 2);
  ASSERT_EQ(manager.CachedPages().size(), 2u);
  EXPECT_EQ(manager.CachedPages()[0].ID, u"nopage");
  EXPECT_TRUE(manager.CachedPages()[0].Value.empty());
  EXPECT_EQ(manager.CachedPages()[1].ID, u"mainui");
}

TEST(LanguageManager, TruncatedPageRaisesAndIsNotCached) {
  auto counters = std::make_shared<FakeReader::Counters>();
  const std::vector<uint8_t> whole = PageBytes({{u"a", u"1"}, {u"key", u"value"}});
  // Cut inside the second record: in its key length, its key, its value length and its value.
  for (size_t cut : {whole.size() - 1, whole.size() - 5, size_t{14}, size_t{16}, size_t{19}, size_t{24}}) {
    SCOPED_TRACE(cut);
    auto r = std::make_unique<FakeReader>(counters);
    r->Put(ISO_en, u"p", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::move(r));
    const int before = counters->reads;
    EXPECT_THROW(manager.Str(u"a", u"p"), TStreamReadError);
    EXPECT_TRUE(manager.CachedPages().empty());
    EXPECT_THROW(manager.Str(u"a", u"p"), TStreamReadError);  // asked again, not remembered
    EXPECT_EQ(counters->reads - before, 2);
  }
}

TEST(LanguageManager, HugeLengthInPageIsAReadErrorNotAnAllocation) {
  auto counters = std::make_shared<FakeReader::Counters>();
  auto reader = std::make_unique<FakeReader>(counters);
  reader->Put(ISO_en, u"p", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0});
  TLanguageManager manager(ISO_en);
  manager.SetReader(std::move(reader));
  EXPECT_THROW(manager.StringN(u"a", u"p"), TStreamReadError);
}

TEST(LanguageManager, EmptyKeysValuesAndUnsortedRecords) {
  auto counters = std::make_shared<FakeReader::Counters>();
  auto reader = std::make_unique<FakeReader>(counters);
  reader->Put(ISO_en, u"p", PageBytes({{u"zeta", u"last"}, {u"", u""}, {u"alpha", u""}, {u"Beta", u"upper"}}));
  reader->Put(ISO_en, u"empty", {});
  TLanguageManager manager(ISO_en);
  manager.SetReader(std::move(reader));
  std::u16string text = u"x";
  EXPECT_TRUE(manager.TryStringN(u"", u"p", text));
  EXPECT_EQ(text, u"");
  EXPECT_TRUE(manager.TryStringN(u"alpha", u"p", text));  // present with an empty text
  EXPECT_EQ(manager.Str(u"alpha", u"p"), u"");
  EXPECT_EQ(manager.Str(u"zeta", u"p"), u"last");
  EXPECT_EQ(manager.Str(u"Beta", u"p"), u"upper");
  ASSERT_EQ(manager.CachedPages().size(), 1u);
  const TPage& page = manager.CachedPages()[0].Value;
  ASSERT_EQ(page.size(), 4u);
  EXPECT_EQ(page[0].ID, u"");  // sorted by UTF-16 code units: "" < "Beta" < "alpha" < "zeta"
  EXPECT_EQ(page[1].ID, u"Beta");
  EXPECT_EQ(page[2].ID, u"alpha");
  EXPECT_EQ(page[3].ID, u"zeta");
  EXPECT_FALSE(manager.TryStringN(u"x", u"empty", text));
}

TEST(LanguageManager, LookupWithoutReaderRaises) {
  TLanguageManager plain(ISO_en);
  try {
    plain.Str(u"k", u"p");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "There is no language reader assigned.");
  }
  TLanguageManagerWithFallback withFallback(ISO_de, ISO_en);
  EXPECT_THROW(withFallback.StringN(u"k", u"p"), std::runtime_error);
}

TEST(LanguageManager, FallbackSharesOneReaderAndDestroysItOnce) {
  auto counters = std::make_shared<FakeReader::Counters>();
  {
    auto reader = std::make_unique<FakeReader>(counters);
    FakeReader* raw = reader.get();
    TLanguageManagerWithFallback manager(ISO_de, ISO_en);
    manager.SetReader(std::move(reader));
    EXPECT_EQ(manager.GetReader(), raw);
    EXPECT_EQ(manager.Primary().GetReader(), raw);
    EXPECT_EQ(manager.Fallback().GetReader(), raw);
    EXPECT_EQ(manager.GetLanguage(), ISO_de);
    EXPECT_EQ(manager.GetFallbackLanguage(), ISO_en);
    manager.Str(u"k", u"p");  // primary and fallback each load the page in their own language
    EXPECT_EQ(counters->reads, 2);
  }
  EXPECT_EQ(counters->destroyed, 1);

  // A plain manager owns its reader; a replaced reader is destroyed at once.
  {
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::make_unique<FakeReader>(counters));
    manager.SetReader(std::make_unique<FakeReader>(counters));
    EXPECT_EQ(counters->destroyed, 2);
  }
  EXPECT_EQ(counters->destroyed, 3);
}

TEST(LanguageManager, ParseStrResolvesOnlyWholeReferences) {
  struct Case {
    std::u16string text;
    bool replaced;
    std::u16string result;
  };
  const Case cases[] = {
      {u"[[mainui@caption]]", true, u"Installation"},
      {u"[[mainui@only_en]]", true, u"English only"},
      {u"[[mainui@nokey]]", true, u"[[mainui@nokey]]"},
      {u"x [[mainui@caption]]", false, u"x [[mainui@caption]]"},
      {u"[[mainui@caption]] ", false, u"[[mainui@caption]] "},
      {u"[[nopage]]", false, u"[[nopage]]"},
      {u"[[a@b@c]]", true, u"at in key"},  // page "a", key "b@c"
      {u"[[@]]", true, u"[[@]]"},
      {u"", false, u""},
      {u"[[]]", false, u"[[]]"},
      {u"[[mainui@caption]", false, u"[[mainui@caption]"},
  };
  Fixture f;
  TLanguageManagerWithFallback manager(ISO_de, ISO_en);
  manager.SetReader(std::move(f.reader));
  for (const auto& c : cases) {
    std::u16string text = c.text;
    EXPECT_EQ(manager.ParseStrInplace(text), c.replaced) << tvr::Utf16ToUtf8(c.text);
    EXPECT_EQ(text, c.result) << tvr::Utf16ToUtf8(c.text);
    EXPECT_EQ(manager.ParseStr(c.text), c.result) << tvr::Utf16ToUtf8(c.text);
  }
}

TEST(LanguageManager, ParseStrAllReplacesReferencesInsideText) {
  struct Case {
    std::u16string text, result;
  };
  const Case cases[] = {
      {u"x [[mainui@caption]] y", u"x Installation y"},
      {u"[[mainui@caption]]/[[mainui@btn_next]]", u"Installation/Weiter"},
      {u"a [[nopage]] b [[mainui@btn_next]]", u"a [[nopage]] b Weiter"},
      {u"[[mainui@nokey]][[mainui@caption]]", u"[[mainui@nokey]]Installation"},
      {u"open [[mainui@caption", u"open [[mainui@caption"},
      {u"no references", u"no references"},
      {u"", u""},
  };
  Fixture f;
  TLanguageManagerWithFallback manager(ISO_de, ISO_en);
  manager.SetReader(std::move(f.reader));
  for (const auto& c : cases) EXPECT_EQ(manager.ParseStrAll(c.text), c.result) << tvr::Utf16ToUtf8(c.text);
}

TEST(GlobalLanguageManager, CreatesFallbackOnlyWhenItDiffers) {
  struct Case {
    TLanguageISO639 language, fallback;
    bool withFallback;
  };
  const Case cases[] = {
      {ISO_de, ISO_en, true},
      {ISO_en, ISO_en, false},
      {ISO_de, ISO_xx, false},
  };
  for (const auto& c : cases) {
    auto counters = std::make_shared<FakeReader::Counters>();
    auto reader = std::make_unique<FakeReader>(counters);
    reader->Put(ISO_de, u"DIALOGS", PageBytes({{u"button_yes", u"Ja"}}));
    reader->Put(ISO_en, u"DIALOGS", PageBytes({{u"button_yes", u"Yes"}, {u"button_help", u"Help"}}));
    CreateGlobalLanguageManager(c.language, c.fallback, std::move(reader));
    ASSERT_TRUE(GlobalLanguageManager);
    EXPECT_EQ(dynamic_cast<TLanguageManagerWithFallback*>(GlobalLanguageManager.get()) != nullptr, c.withFallback);
    EXPECT_EQ(GlobalLanguageManager->GetLanguage(), c.language);
    EXPECT_EQ(Translate(u"button_yes", u"DIALOGS"), c.language == ISO_de ? u"Ja" : u"Yes");
    const bool english = c.language == ISO_en || c.withFallback;
    EXPECT_EQ(Translate(u"button_help", u"DIALOGS"), english ? u"Help" : u"[[DIALOGS@button_help]]");
    // Replacing the manager destroys the old one with its reader.
    CreateGlobalLanguageManager(ISO_en, ISO_en, std::make_unique<FakeReader>(counters));
    EXPECT_EQ(counters->destroyed, 1);
  }
  GlobalLanguageManager.reset();
  EXPECT_EQ(Translate(u"button_yes", u"DIALOGS"), u"[[DIALOGS@button_yes]]");
}

}  // namespace
