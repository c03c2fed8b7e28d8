#include "installer/logic/PackedResources.h"

#include <memory>

#include "installer/logic/MemoryOutput.h"
#include "pack/PackArchive.h"
#include "pack/PackExtract.h"
#include "zip/FileSink.h"
#include "zip/ZipSource.h"

namespace installer {
namespace {

std::u16string Upper(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  }
  return upper;
}

// Collects every file the extraction writes, by its name (what follows the last "\").
class MemoryFiles final : public tvr::zip::FileSink {
 public:
  explicit MemoryFiles(std::map<std::u16string, std::vector<uint8_t>>& files) : files_(files) {}
  void CreateFolders(const std::u16string&) override {}
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string& path) override {
    std::vector<uint8_t>& bytes = files_[Name(path)];
    bytes.clear();
    return std::make_unique<TMemoryOutput>(bytes);
  }
  void RemoveFile(const std::u16string& path) noexcept override { files_.erase(Name(path)); }
  void StampFolder(const std::u16string&, const tvr::zip::FileStamp&) override {}

 private:
  static std::u16string Name(const std::u16string& path) { return Upper(path.substr(path.find_last_of(u'\\') + 1)); }

  std::map<std::u16string, std::vector<uint8_t>>& files_;
};

}  // namespace

TPackedResources::TPackedResources(std::span<const uint8_t> payload) {
  const tvr::pack::PackArchive archive = tvr::pack::PackArchive::Open(std::make_unique<tvr::zip::MemorySource>(payload));
  MemoryFiles sink(files_);
  // A few hundred KB in one block: decoded on this thread.
  tvr::pack::ExtractAll(archive, u"", sink, {}, 1);
}

const std::vector<uint8_t>* TPackedResources::Find(std::u16string_view name) const {
  const auto it = files_.find(Upper(name));
  return it == files_.end() ? nullptr : &it->second;
}

}  // namespace installer
