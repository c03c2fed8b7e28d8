/*
 * Serves translation pages and the language list from a ZIP package. OpenArchive must come first:
 * without an archive, ReadPage returns null and GetLanguages an empty list.
 */
#include "localization/LanguageZipReader.h"

#include <algorithm>

namespace tvr::languages {

void TLanguageManagerZipReader::OpenArchive(std::span<const uint8_t> bytes) {
  FZipFile = std::make_unique<zip::ZipArchive>(zip::ZipArchive::OpenMemory(bytes));
}

std::unique_ptr<TPageStream> TLanguageManagerZipReader::ReadPage(std::u16string_view pageName,
                                                                 TLanguageISO639 language) {
  if (!FZipFile) return nullptr;
  std::u16string name = LanguageCode(language);
  // For German, "*" asks for "de.locbin" and page "DIALOGS" for "de/DIALOGS.locbin".
  if (pageName == u"*") {
    name += u".locbin";
  } else {
    name.append(u"/").append(pageName).append(u".locbin");
  }
  const zip::ZipEntry* entry = FZipFile->Find(name);
  if (entry == nullptr) return nullptr;
  return std::make_unique<TPageStream>(FZipFile->ExtractToMemory(*entry));
}

std::vector<TLanguageISO639> TLanguageManagerZipReader::GetLanguages() {
  std::vector<TLanguageISO639> languages;
  if (!FZipFile) return languages;
  std::vector<ISO639_LanguageCode> codes;
  for (const auto& entry : FZipFile->Entries()) {
    if (entry.name.find(u'/') != std::u16string::npos) continue;
    const size_t dot = entry.name.rfind(u'.');
    // A name without a dot is taken whole, since substr accepts npos as the length.
    const std::u16string_view stem = std::u16string_view(entry.name).substr(0, dot);
    ISO639_LanguageCode code = CodeFromText(stem);
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
  }
  for (const auto& code : codes) {
    const TLanguageISO639 language = LanguageFromCode(code);
    if (language != ISO_xx) languages.push_back(language);
  }
  return languages;
}

TLanguageManagerMemoryReader::TLanguageManagerMemoryReader(std::vector<uint8_t> package)
    : FBytes(std::move(package)) {
  // The archive is opened over FBytes, not over package, whose contents have been moved out by
  // now.
  OpenArchive(FBytes);
}

// Members of a derived class are destroyed before those of its base, so FBytes would otherwise go
// while FZipFile still exists.
TLanguageManagerMemoryReader::~TLanguageManagerMemoryReader() {
  // The archive reads from FBytes: it goes first.
  FZipFile.reset();
}

}  // namespace tvr::languages
