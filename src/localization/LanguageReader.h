#pragma once
// The source of translation pages: a package with one page file per language and page name.

#include <memory>
#include <string_view>
#include <vector>

#include "localization/Languages.h"
#include "localization/PageStream.h"

namespace tvr::languages {

class TLanguageManagerReader {
 public:
  virtual ~TLanguageManagerReader() = default;
  // The page file of pageName in language, or null when the package has none. pageName "*" asks
  // for the language's root entry (empty in a well-formed package).
  virtual std::unique_ptr<TPageStream> ReadPage(std::u16string_view pageName, TLanguageISO639 language) = 0;
  // Languages the package declares, in package order, without repeats and without unknown codes.
  virtual std::vector<TLanguageISO639> GetLanguages() = 0;
};

}  // namespace tvr::languages
