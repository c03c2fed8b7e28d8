// The shipped translation packages, compiled from resources/translations the way the build does,
// and the compiler's checks and source format.

#include "localization/TranslationPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>

#include "localization/AppLocalizationsGlobal.h"
#include "localization/LanguageStartup.h"
#include "localization/LanguageZipReader.h"
#include "setup/logic/ErrorAdvice.h"
#include "setup/logic/ErrorCode.h"
#include "system/CommandLine.h"
#include "ui/logic/DialogTypes.h"
#include "unit/loc_fixtures.h"

namespace {

using namespace loc_test;
namespace fs = std::filesystem;

const std::vector<TLanguageISO639> Shipped = {ISO_de, ISO_en, ISO_es, ISO_fr, ISO_ja, ISO_pt, ISO_ro, ISO_zh};

fs::path SourcesOf(const std::string& program) {
  return fs::path(TAVS_TEST_DATA_DIR).parent_path().parent_path() / "resources" / "translations" / program;
}

// Compiled once per program and test run.
const std::vector<uint8_t>& CompiledPackage(const std::string& program) {
  static std::map<std::string, std::vector<uint8_t>> packages;
  auto& package = packages[program];
  if (package.empty()) {
    TempFile file(program);
    BuildTranslationPackage(SourcesOf(program), file.Path());
    package = file.Read();
  }
  return package;
}

// Records of a page in file order.
TPage ReadRecords(TLanguageManagerReader& reader, const std::u16string& page, TLanguageISO639 language) {
  auto stream = reader.ReadPage(page, language);
  TPage records;
  if (!stream) return records;
  while (stream->Position() < stream->Size()) records.push_back(ReadPageRecord(*stream));
  return records;
}

size_t CountCrLf(std::u16string_view text) {
  size_t count = 0;
  for (size_t at = text.find(u"\r\n"); at != std::u16string_view::npos; at = text.find(u"\r\n", at + 2)) ++count;
  return count;
}

struct ProgramCase {
  std::string program;
  std::vector<std::pair<std::u16string, size_t>> pages;
};

TEST(ShippedPackages, EveryLanguageHasEveryKeyWithEnglishPlaceholders) {
  const ProgramCase cases[] = {
      {"installer", {{u"DIALOGS", 43}, {u"mainui", 79}, {u"pack", 33}, {u"packageui", 5}}},
      {"uninstaller", {{u"DIALOGS", 24}, {u"mainui", 41}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    TLanguageManagerMemoryReader reader(CompiledPackage(c.program));
    EXPECT_EQ(reader.GetLanguages(), Shipped);
    for (TLanguageISO639 language : Shipped) {
      auto root = reader.ReadPage(u"*", language);
      ASSERT_TRUE(root);
      EXPECT_EQ(root->Size(), 0u);
    }
    for (const auto& [page, count] : c.pages) {
      const TPage english = ReadRecords(reader, page, ISO_en);
      ASSERT_EQ(english.size(), count) << tvr::Utf16ToUtf8(page);
      for (TLanguageISO639 language : Shipped) {
        const std::string where = tvr::Utf16ToUtf8(LanguageCode(language) + u"/" + page);
        const TPage translated = ReadRecords(reader, page, language);
        ASSERT_EQ(translated.size(), english.size()) << where;
        size_t sameAsEnglish = 0;
        for (size_t i = 0; i < english.size(); ++i) {
          const std::string key = where + "@" + tvr::Utf16ToUtf8(english[i].ID);
          EXPECT_EQ(translated[i].ID, english[i].ID) << key;  // same keys, same order
          EXPECT_FALSE(translated[i].Value.empty()) << key;
          EXPECT_EQ(Placeholders(translated[i].Value), Placeholders(english[i].Value)) << key;
          EXPECT_EQ(CountCrLf(translated[i].Value), CountCrLf(english[i].Value)) << key;
          EXPECT_EQ(translated[i].Value.ends_with(u"\r\n"), english[i].Value.ends_with(u"\r\n")) << key;
          EXPECT_EQ(translated[i].Value.find(u'\\'), std::u16string::npos) << key;  // no escape left over
          sameAsEnglish += translated[i].Value == english[i].Value ? 1 : 0;
        }
        // Short words ("OK", "Version", "Desktop") may stay; a page copied from English may not.
        if (language != ISO_en) {
          EXPECT_LT(sameAsEnglish * 4, english.size()) << where;
        }
      }
    }
  }
}

TEST(ShippedPackages, EnglishTextsAsTheProgramsShowThem) {
  struct Case {
    std::string program;
    std::u16string page, key, text;
  };
  const Case cases[] = {
      {"uninstaller", u"mainui", u"error_title", u"The uninstallation process has failed\r\n"},
      {"uninstaller", u"mainui", u"caption", u"%s Uninstaller"},
      {"uninstaller", u"DIALOGS", u"invalidinstallconfig_text", u"Invalid installer configuration."},
      {"installer", u"DIALOGS", u"cantinstall_txt_otherfiles",
       u"This folder already holds other files. Choose an empty or a new folder."},
      {"installer", u"DIALOGS", u"button_ok", u"&OK"},
      {"installer", u"DIALOGS", u"anotherinstance_text", u"Another instance of the installer is already running."},
      {"installer", u"mainui", u"success_title", u"The installation was successful"},
      {"installer", u"mainui", u"welcome_title", u"Welcome to the %S installer"},
      {"installer", u"pack", u"t_prevupdate", u"Previous installation (UPDATE)"},
      {"installer", u"packageui", u"btn_copied", u"Copied!"},
  };
  for (const auto& c : cases) {
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::make_unique<TLanguageManagerMemoryReader>(CompiledPackage(c.program)));
    EXPECT_EQ(manager.StringN(c.key, c.page), c.text) << c.program << " " << tvr::Utf16ToUtf8(c.key);
  }
}

// Every code a program can store finds its error page sentence in that program's package, in
// every language (a missing key would show as its reference).
TEST(ShippedPackages, ErrorPagesHaveASentenceForEveryCode) {
  struct Case {
    std::string program;
    std::span<const std::u16string_view> codes;
    std::vector<std::u16string> keys;  // asked for directly
  };
  const Case cases[] = {
      {"installer", setup::errors::kInstallerCodes, {u"error_code", u"error_log", u"error_openlog"}},
      {"uninstaller",
       setup::errors::kUninstallerCodes,
       {u"error_advice_notours", u"error_code", u"error_log", u"error_openlog"}},
  };
  for (const Case& c : cases) {
    for (TLanguageISO639 language : Shipped) {
      TLanguageManagerMemoryReader reader(CompiledPackage(c.program));
      const TPage records = ReadRecords(reader, u"mainui", language);
      std::vector<std::u16string> keys = c.keys;
      for (std::u16string_view code : c.codes) keys.emplace_back(setup::ErrorAdviceKey(code));
      for (const std::u16string& key : keys) {
        const bool found = std::any_of(records.begin(), records.end(), [&](const auto& r) {
          return r.ID == key && !r.Value.empty();
        });
        EXPECT_TRUE(found) << c.program << " " << tvr::Utf16ToUtf8(key) << " " << static_cast<int>(language);
      }
    }
  }
}

TEST(ShippedPackages, DialogButtonsInGermanAndFrench) {
  const vexa::TButtonLabelsArray saved = vexa::DialogButtonLabels;  // other tests expect English
  for (const std::string program : {"installer", "uninstaller"}) {
    const auto package = CompiledPackage(program);
    tvr::SetArgumentsSource([] { return tvr::TArguments(u"x.exe", u"x"); });
    InitializeLanguage(std::make_unique<TLanguageManagerMemoryReader>(package), ISO_de);
    EXPECT_EQ(AvailableLanguages, Shipped);
    vexa::FillDialogButtonLabels([](const std::u16string& key) { return Translate(key, u"DIALOGS"); });
    const auto& german = vexa::DialogButtonLabels;
    EXPECT_EQ(german[0], u"&Ja");
    EXPECT_EQ(german[1], u"&Nein");
    EXPECT_EQ(german[11], u"Schließen");
    tvr::SetArgumentsSource([] { return tvr::TArguments(u"x.exe", u"x --language fr"); });
    InitializeLanguage(std::make_unique<TLanguageManagerMemoryReader>(package), ISO_de);
    EXPECT_EQ(CurrentLanguage, ISO_fr);
    EXPECT_EQ(Translate(u"button_yes", u"DIALOGS"), u"&Oui");
    tvr::SetArgumentsSource(nullptr);
  }
  GlobalLanguageManager.reset();
  vexa::DialogButtonLabels = saved;
}

// ---- the compiler's checks ----

class SourceTree {
 public:
  SourceTree() {
    static int counter = 0;
    root_ = fs::temp_directory_path() / ("tavs-loc-src-" + std::to_string(++counter) + "-" +
                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(root_);
  }
  ~SourceTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

TEST(TranslationCompiler, RejectsLanguagesThatDifferFromEnglish) {
  const std::string english = "a = One %s\nb = Two\\r\\nlines\nc = Three\n";
  struct Case {
    const char* name;
    std::string germanFile, germanText;
    std::string problem;  // empty: the build succeeds
  };
  const Case cases[] = {
      {"consistent", "de/p.txt", "a = Eins %s\nb = Zwei\\r\\nZeilen\nc = Drei\n", ""},
      {"missing key", "de/p.txt", "a = Eins %s\nb = Zwei\\r\\nZeilen\n", "de/p: the key \"c\" is missing"},
      {"extra key", "de/p.txt", "a = Eins %s\nb = Zwei\\r\\nZeilen\nc = Drei\nd = Vier\n",
       "de/p: the key \"d\" is not in English"},
      {"other order", "de/p.txt", "b = Zwei\\r\\nZeilen\na = Eins %s\nc = Drei\n", "de/p: the keys are not in English order"},
      {"placeholder lost", "de/p.txt", "a = Eins\nb = Zwei\\r\\nZeilen\nc = Drei\n",
       "de/p: the text of \"a\" has other placeholders"},
      {"placeholder case changed", "de/p.txt", "a = Eins %S\nb = Zwei\\r\\nZeilen\nc = Drei\n",
       "de/p: the text of \"a\" has other placeholders"},
      {"line break lost", "de/p.txt", "a = Eins %s\nb = Zwei Zeilen\nc = Drei\n",
       "de/p: the text of \"b\" has other line breaks"},
      {"page missing", "de/q.txt", "a = x\n", "de/p: the page is missing"},
  };
  for (const auto& c : cases) {
    SourceTree tree;
    tree.Write("en/p.txt", english);
    tree.Write(c.germanFile, c.germanText);
    TempFile out("checked");
    if (c.problem.empty()) {
      EXPECT_NO_THROW(BuildTranslationPackage(tree.Root(), out.Path())) << c.name;
      EXPECT_FALSE(out.Read().empty()) << c.name;
      continue;
    }
    try {
      BuildTranslationPackage(tree.Root(), out.Path());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_FALSE(fs::exists(out.Path())) << c.name;
  }
}

TEST(TranslationCompiler, RejectsFoldersThatAreNoLanguage) {
  for (const char* folder : {"xy", "DE", "deu", "xx"}) {
    SourceTree tree;
    tree.Write("en/p.txt", "a = b\n");
    tree.Write(std::string(folder) + "/p.txt", "a = b\n");
    TempFile out("bad-language");
    EXPECT_THROW(BuildTranslationPackage(tree.Root(), out.Path()), std::runtime_error) << folder;
  }
}

TEST(TranslationSource, ParsesLinesEscapesAndComments) {
  const std::string text =
      "\xEF\xBB\xBF# comment\r\n"
      "\n"
      "  key_one   =   text with  inner  spaces   \r\n"
      "\t# another comment\n"
      "two=\\r\\n\\\\ \\t end\\s\n"
      "three = \\scaf\xC3\xA9 %s\n"
      "empty =\n"
      "last = no newline at end";
  const TPage page = ParseTranslationSource(text, "t.txt");
  const TPage expected = {
      {u"key_one", u"text with  inner  spaces"}, {u"two", u"\r\n\\ \t end "}, {u"three", u" caf\u00e9 %s"},
      {u"empty", u""},                           {u"last", u"no newline at end"},
  };
  ASSERT_EQ(page.size(), expected.size());
  for (size_t i = 0; i < page.size(); ++i) {
    EXPECT_EQ(page[i].ID, expected[i].ID) << i;
    EXPECT_EQ(page[i].Value, expected[i].Value) << i;
  }
}

TEST(TranslationSource, RejectsMalformedFiles) {
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"a = 1\nno equals sign\n", "t.txt:2: expected \"key = text\""},
      {"= value\n", "t.txt:1: the key is empty"},
      {"a b = value\n", "t.txt:1: the key \"a b\""},
      {"a = 1\nb = 2\na = 3\n", "t.txt:3: the key \"a\" stands twice"},
      {"a = bad \\x escape\n", "t.txt:1: unknown escape \\x"},
      {"a = trailing \\\n", "t.txt:1: a text ends with a lone backslash"},
      {"a = \xC3\n", "not valid UTF-8"},
      {"a = \xED\xA0\x80\n", "not valid UTF-8"},  // an encoded surrogate
      {"a = \xC0\xAF\n", "not valid UTF-8"},      // overlong
  };
  for (const auto& c : cases) {
    try {
      ParseTranslationSource(c.text, "t.txt");
      ADD_FAILURE() << c.message << ": no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
