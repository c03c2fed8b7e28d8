// libFuzzer target for the ZIP reader: opening, lookup, the structural check, decoding every entry,
// and extraction into a recording sink that checks no path ever leaves the destination.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "zip/EntryName.h"
#include "zip/ZipArchive.h"
#include "zip/ZipError.h"
#include "zip/ZipExtract.h"

namespace {

constexpr char16_t kRoot[] = u"C:\\dest";

// A path handed to the sink must be the destination followed by safe parts.
void CheckInsideDestination(const std::u16string& path) {
  const std::u16string root(kRoot);
  if (path.compare(0, root.size(), root) != 0) std::abort();
  if (path.size() == root.size()) return;
  if (path[root.size()] != u'\\') std::abort();
  if (!tvr::zip::IsSafeEntryName(path.substr(root.size() + 1))) std::abort();
}

class CountingFile final : public tvr::zip::OutputFile {
 public:
  void Write(std::span<const uint8_t> bytes) override { written_ += bytes.size(); }
  void Close(const tvr::zip::FileStamp&) override {}

 private:
  size_t written_ = 0;
};

class RecordingSink final : public tvr::zip::FileSink {
 public:
  void CreateFolders(const std::u16string& path) override { CheckInsideDestination(path); }
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string& path) override {
    CheckInsideDestination(path);
    return std::make_unique<CountingFile>();
  }
  void RemoveFile(const std::u16string& path) noexcept override { CheckInsideDestination(path); }
  void StampFolder(const std::u16string& path, const tvr::zip::FileStamp&) override { CheckInsideDestination(path); }
};

class NullSink final : public tvr::zip::ByteSink {
 public:
  void Write(std::span<const uint8_t>) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto archive = tvr::zip::ZipArchive::OpenMemory({data, size});
    NullSink sink;
    tvr::zip::EntryDecoder decoder;
    size_t tried = 0;
    for (const auto& entry : archive.Entries()) {
      if (++tried > 64) break;
      if (archive.Find(entry.name) == nullptr) std::abort();  // every name must find an entry
      try {
        archive.Extract(entry, sink, decoder);
      } catch (const tvr::zip::ZipError&) {
      }
    }
    try {
      tvr::zip::ValidateArchive(archive);
    } catch (const tvr::zip::ZipError&) {
    }
    RecordingSink files;
    tvr::zip::ExtractAll(archive, kRoot, files);
  } catch (const tvr::zip::ZipError&) {
  }
  return 0;
}
