#pragma once
// Small translation packages and readers built in the test itself.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "localization/LanguageReader.h"
#include "localization/PageFile.h"
#include "system/Text.h"
#include "zip/ZipWriter.h"

namespace loc_test {

using namespace tvr::languages;

inline std::vector<uint8_t> PageBytes(const TPage& page) { return EncodePage(page); }

// Pages by (language, page name); counts the pages asked for and its own destruction.
class FakeReader : public TLanguageManagerReader {
 public:
  struct Counters {
    int reads = 0;
    int destroyed = 0;
  };
  explicit FakeReader(std::shared_ptr<Counters> counters) : counters_(std::move(counters)) {}
  ~FakeReader() override { ++counters_->destroyed; }

  void Put(TLanguageISO639 language, const std::u16string& page, std::vector<uint8_t> bytes) {
    pages_[{language, page}] = std::move(bytes);
  }
  std::unique_ptr<TPageStream> ReadPage(std::u16string_view page, TLanguageISO639 language) override {
    ++counters_->reads;
    const auto it = pages_.find({language, std::u16string(page)});
    if (it == pages_.end()) return nullptr;
    return std::make_unique<TPageStream>(it->second);
  }
  std::vector<TLanguageISO639> GetLanguages() override { return {}; }

 private:
  std::shared_ptr<Counters> counters_;
  std::map<std::pair<TLanguageISO639, std::u16string>, std::vector<uint8_t>> pages_;
};

// A file in the temporary folder, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::string& stem) {
    static int counter = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("tavs-loc-" + stem + "-" + std::to_string(++counter) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".zip"))
                .string();
  }
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::vector<uint8_t> Read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

// A ZIP with the given entries, in order, "/" separated as the package has them.
inline std::vector<uint8_t> ZipBytes(const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& entries) {
  TempFile file("fixture");
  {
    tvr::zip::ZipWriter writer(file.Path());
    for (const auto& [name, bytes] : entries) writer.AddFile(name, bytes);
    writer.Finish();
  }
  return file.Read();
}

}  // namespace loc_test
