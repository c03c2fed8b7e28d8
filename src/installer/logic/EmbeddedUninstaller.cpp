#include "installer/logic/EmbeddedUninstaller.h"

#include "installer/logic/AppInfo.h"
#include "installer/logic/MemoryOutput.h"

#include <memory>
#include <vector>

#include "pack/PackError.h"
#include "pack/PackExtract.h"
#include "zip/ZipSource.h"

namespace installer {

using tvr::pack::PackError;
using tvr::pack::PackErrorKind;

TEmbeddedUninstaller::TEmbeddedUninstaller(std::span<const uint8_t> resource)
    : archive_(tvr::pack::PackArchive::Open(std::make_unique<tvr::zip::MemorySource>(resource))) {
  const tvr::pack::PackTable& table = archive_.Table();
  if (table.files.size() != 1 || !table.folders.empty() || table.files.front().name != setup::kUninstallExe) {
    throw PackError(PackErrorKind::Corrupt, std::u16string(setup::kUninstallExe));
  }
}

namespace {

// Sends the payload's one file to the file the caller names, wherever extraction would put it.
class OneFileSink final : public tvr::zip::FileSink {
 public:
  OneFileSink(tvr::zip::FileSink& sink, const std::u16string& file) : sink_(sink), file_(file) {}
  void CreateFolders(const std::u16string&) override {}
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string&) override { return sink_.OpenForWrite(file_); }
  void RemoveFile(const std::u16string&) noexcept override { sink_.RemoveFile(file_); }
  void StampFolder(const std::u16string&, const tvr::zip::FileStamp&) override {}

 private:
  tvr::zip::FileSink& sink_;
  const std::u16string& file_;
};

// Collects what the extraction writes (one file) in memory.
class MemorySink final : public tvr::zip::FileSink {
 public:
  explicit MemorySink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void CreateFolders(const std::u16string&) override {}
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string&) override {
    bytes_.clear();
    return std::make_unique<TMemoryOutput>(bytes_);
  }
  void RemoveFile(const std::u16string&) noexcept override { bytes_.clear(); }
  void StampFolder(const std::u16string&, const tvr::zip::FileStamp&) override {}

 private:
  std::vector<uint8_t>& bytes_;
};

}  // namespace

void TEmbeddedUninstaller::WriteTo(const std::u16string& file, tvr::zip::FileSink& sink) const {
  OneFileSink one(sink, file);
  // One block: decoded on this thread.
  tvr::pack::ExtractAll(archive_, u"", one, {}, 1);
}

std::vector<uint8_t> TEmbeddedUninstaller::Bytes() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(Size()));
  MemorySink sink(bytes);
  WriteTo(std::u16string(setup::kUninstallExe), sink);
  return bytes;
}

}  // namespace installer
