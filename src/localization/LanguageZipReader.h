#pragma once
// Readers over a translation package ZIP: "<code>.locbin" root entries declare languages,
// "<code>/<page>.locbin" entries hold pages.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "localization/LanguageReader.h"
#include "zip/ZipArchive.h"

namespace tvr::languages {

class TLanguageManagerZipReader : public TLanguageManagerReader {
 public:
  // The page's entry, found with ASCII case ignored, extracted whole; null when there is none.
  std::unique_ptr<TPageStream> ReadPage(std::u16string_view pageName, TLanguageISO639 language) override;
  std::vector<TLanguageISO639> GetLanguages() override;

 protected:
  // Starts without an archive; derived classes open one over bytes they keep alive.
  TLanguageManagerZipReader() = default;
  // Reads the central directory; raises the ZIP reader's error when the bytes are no archive.
  void OpenArchive(std::span<const uint8_t> bytes);

  std::unique_ptr<zip::ZipArchive> FZipFile;
};

// A package held in memory by the reader itself (tests and host tools).
class TLanguageManagerMemoryReader : public TLanguageManagerZipReader {
 public:
  explicit TLanguageManagerMemoryReader(std::vector<uint8_t> package);
  ~TLanguageManagerMemoryReader() override;

 private:
  std::vector<uint8_t> FBytes;
};

}  // namespace tvr::languages
