#include "installer/logic/EmbeddedUninstaller.h"

#include "installer/logic/AppInfo.h"

#include <memory>
#include <vector>

#include "zip/ZipError.h"
#include "zip/ZipExtract.h"

namespace installer {

TEmbeddedUninstaller::TEmbeddedUninstaller(std::span<const uint8_t> resource)
    : archive_(tvr::zip::ZipArchive::OpenMemory(resource)) {
  const tvr::zip::ZipEntry* entry = archive_.Find(setup::kUninstallExe);
  if (!entry) throw tvr::zip::ZipError(tvr::zip::ZipErrorKind::Corrupt, std::u16string(setup::kUninstallExe));
  entry_ = static_cast<size_t>(entry - archive_.Entries().data());
}

void TEmbeddedUninstaller::WriteTo(const std::u16string& file, tvr::zip::FileSink& sink) const {
  tvr::zip::ExtractEntry(archive_, Entry(), file, sink);
}

namespace {

// Collects what the extraction writes (one file) in memory.
class MemorySink final : public tvr::zip::FileSink {
 public:
  explicit MemorySink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void CreateFolders(const std::u16string&) override {}
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string&) override {
    bytes_.clear();
    return std::make_unique<Output>(bytes_);
  }
  void RemoveFile(const std::u16string&) noexcept override { bytes_.clear(); }
  void StampFolder(const std::u16string&, const tvr::zip::FileStamp&) override {}

 private:
  class Output final : public tvr::zip::OutputFile {
   public:
    explicit Output(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void Write(std::span<const uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void Close(const tvr::zip::FileStamp&) override {}

   private:
    std::vector<uint8_t>& bytes_;
  };
  std::vector<uint8_t>& bytes_;
};

}  // namespace

std::vector<uint8_t> TEmbeddedUninstaller::Bytes() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(Size()));
  MemorySink sink(bytes);
  WriteTo(std::u16string(setup::kUninstallExe), sink);
  return bytes;
}

}  // namespace installer
