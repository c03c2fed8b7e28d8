#pragma once
// The translation package embedded in the program's own executable as an RCDATA resource.

#include <string>

#include "localization/LanguageZipReader.h"

namespace tvr::languages {

class TLanguageManagerResourceReader : public TLanguageManagerZipReader {
 public:
  // Raises "Language resource could not be opened.\r\"<name>\"" when the module has no such
  // resource, and the ZIP reader's error when it holds no archive.
  explicit TLanguageManagerResourceReader(const std::u16string& resourceName);
};

}  // namespace tvr::languages
