#include "localization/TranslationPackage.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "localization/Languages.h"
#include "system/Text.h"
#include "zip/ZipWriter.h"

namespace tvr::languages {

namespace fs = std::filesystem;

namespace {

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TTranslationSet LoadTranslationSources(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw std::runtime_error(folder.string() + ": no such folder");
  TTranslationSet set;
  for (const auto& languageDir : fs::directory_iterator(folder)) {
    if (!languageDir.is_directory()) continue;
    const std::string code = languageDir.path().filename().string();
    const std::u16string code16 = Utf8ToUtf16(code);
    if (code.size() != 2 || LowerAscii(code16) != code16 || LanguageFromCode(code16) == ISO_xx) {
      throw std::runtime_error(languageDir.path().string() + ": \"" + code +
                               "\" is not a lower-case language code of the language table");
    }
    auto& pages = set[code16];
    for (const auto& file : fs::directory_iterator(languageDir.path())) {
      if (!file.is_regular_file() || file.path().extension() != ".txt") continue;
      const std::string page = file.path().stem().string();
      pages[Utf8ToUtf16(page)] = ParseTranslationSource(ReadWholeFile(file.path()), file.path().string());
    }
  }
  return set;
}

void WriteTranslationPackage(const TTranslationSet& set, const std::string& zipPath) {
  zip::ZipWriter writer(zipPath);
  for (const auto& [language, pages] : set) {
    writer.AddFile(language + u".locbin", {});
    for (const auto& [pageName, page] : pages) {
      const std::vector<uint8_t> bytes = EncodePage(page);
      writer.AddFile(language + u"/" + pageName + u".locbin", bytes);
    }
  }
  writer.Finish();
}

TTranslationSet BuildTranslationPackage(const fs::path& folder, const std::string& zipPath) {
  const TTranslationSet set = LoadTranslationSources(folder);
  const std::vector<std::string> problems = CheckTranslations(set);
  if (!problems.empty()) {
    std::string message = folder.string() + ": the translations do not match English:";
    for (const auto& problem : problems) message += "\n  " + problem;
    throw std::runtime_error(message);
  }
  WriteTranslationPackage(set, zipPath);
  return set;
}

}  // namespace tvr::languages
