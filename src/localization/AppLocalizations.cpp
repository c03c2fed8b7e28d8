/*
 * Looks up translated texts by key and page, and resolves references to them inside other texts. A
 * lookup goes through TryStringN to FindOrLoadPage, which reads a page through the reader once and
 * keeps it sorted for binary search. The fallback manager asks its primary manager first and the
 * other one on a miss; both borrow the one reader it owns.
 */
#include "localization/AppLocalizations.h"

#include <algorithm>
#include <stdexcept>

namespace tvr::languages {

// The page comes first here, while the lookup methods take the key first.
std::u16string MakeReference(std::u16string_view page, std::u16string_view key) {
  std::u16string text = u"[[";
  text.append(page).append(u"@").append(key).append(u"]]");
  return text;
}

// ---- references ----

bool TLanguageManagerClass::ParseStrInplace(std::u16string& text) {
  if (text.size() < 4 || !text.starts_with(u"[[") || !text.ends_with(u"]]")) return false;
  const std::u16string_view inner = std::u16string_view(text).substr(2, text.size() - 4);
  const size_t at = inner.find(u'@');
  if (at == std::u16string_view::npos) return false;
  // The first "@" divides the two: "[[DIALOGS@title]]" gives page "DIALOGS" and key "title", so a
  // key may contain "@" but a page name cannot.
  const std::u16string page(inner.substr(0, at));
  const std::u16string key(inner.substr(at + 1));
  text = S(key, page);
  return true;
}

std::u16string TLanguageManagerClass::ParseStr(std::u16string_view text) {
  std::u16string result(text);
  ParseStrInplace(result);
  return result;
}

std::u16string TLanguageManagerClass::ParseStrAll(std::u16string_view text) {
  std::u16string result(text);
  size_t position = 0;
  for (;;) {
    const size_t open = result.find(u"[[", position);
    if (open == std::u16string::npos) break;
    const size_t close = result.find(u"]]", open);
    if (close == std::u16string::npos) break;
    std::u16string piece = result.substr(open, close + 2 - open);
    ParseStrInplace(piece);
    result.replace(open, close + 2 - open, piece);
    // Scanning resumes behind the inserted text. A missing key puts the same reference back, which
    // would otherwise be found again forever. In "A [[p@k]] B" the reference starts at 2; replaced
    // by "xyz", the scan goes on at 5.
    position = open + piece.size();
  }
  return result;
}

// ---- TLanguageManager ----

void TLanguageManager::SetReader(std::unique_ptr<TLanguageManagerReader> reader) {
  FOwnedReader = std::move(reader);
  FReader = FOwnedReader.get();
}

void TLanguageManager::AttachSharedReader(TLanguageManagerReader* reader) {
  FOwnedReader.reset();
  FReader = reader;
}

// The returned reference points into FFile, so it holds only until another page is loaded. Records
// are gathered in a local list first, so an error while reading leaves the cache unchanged.
const TPage& TLanguageManager::FindOrLoadPage(std::u16string_view page) {
  for (const auto& entry : FFile) {
    if (entry.ID == page) return entry.Value;
  }
  if (FReader == nullptr) throw std::runtime_error("There is no language reader assigned.");

  TPage records;
  std::unique_ptr<TPageStream> stream = FReader->ReadPage(page, FLanguage);
  if (stream && stream->Size() > 0) {
    stream->SetPosition(0);
    while (stream->Position() < stream->Size()) records.push_back(ReadPageRecord(*stream));
    // The order must match the one TryStringN searches by. Stable sorting keeps records with equal
    // keys in file order, so the first of them is the one found.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.ID < b.ID; });
  }
  // A page the package lacks is remembered as empty, so it is not asked for again.
  FFile.push_back({std::u16string(page), std::move(records)});
  return FFile.back().Value;
}

// A key with an empty text still counts as found, so the fallback manager does not replace it with
// the other language's text.
bool TLanguageManager::TryStringN(std::u16string_view key, std::u16string_view page, std::u16string& out) {
  out.clear();
  const TPage& records = FindOrLoadPage(page);
  const auto it = std::lower_bound(records.begin(), records.end(), key,
                                   [](const auto& record, std::u16string_view k) { return record.ID < k; });
  if (it == records.end() || it->ID != key) return false;
  out = it->Value;
  return true;
}

std::u16string TLanguageManager::StringN(std::u16string_view key, std::u16string_view page) {
  std::u16string text;
  TryStringN(key, page, text);
  return text;
}

std::u16string TLanguageManager::Str(std::u16string_view key, std::u16string_view page) {
  std::u16string text;
  if (TryStringN(key, page, text)) return text;
  return MakeReference(page, key);
}

// ---- TLanguageManagerWithFallback ----

TLanguageManagerWithFallback::TLanguageManagerWithFallback(TLanguageISO639 language, TLanguageISO639 fallback)
    : FPrimary(std::make_unique<TLanguageManager>(language)),
      FFallback(std::make_unique<TLanguageManager>(fallback)) {}

TLanguageManagerWithFallback::~TLanguageManagerWithFallback() {
  // One reader, shared by both inner managers, destroyed once.
  FReader.reset();
  FPrimary->AttachSharedReader(nullptr);
  FFallback->AttachSharedReader(nullptr);
}

void TLanguageManagerWithFallback::SetReader(std::unique_ptr<TLanguageManagerReader> reader) {
  FReader = std::move(reader);
  FPrimary->AttachSharedReader(FReader.get());
  FFallback->AttachSharedReader(FReader.get());
}

std::u16string TLanguageManagerWithFallback::StringN(std::u16string_view key, std::u16string_view page) {
  std::u16string text;
  if (FPrimary->TryStringN(key, page, text)) return text;
  return FFallback->StringN(key, page);
}

// TryStringN is used because Str on the primary would return a reference for a missing key, hiding
// the miss. The reference appears only when both languages lack the key.
std::u16string TLanguageManagerWithFallback::Str(std::u16string_view key, std::u16string_view page) {
  std::u16string text;
  if (FPrimary->TryStringN(key, page, text)) return text;
  return FFallback->Str(key, page);
}

}  // namespace tvr::languages
