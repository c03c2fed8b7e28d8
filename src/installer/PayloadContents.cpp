#include "installer/PayloadContents.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "installer/Payload.h"
#include "pack/PackError.h"
#include "pack/PackExtract.h"
#include "system/FileRemoval_win.h"
#include "system/Text.h"
#include "zip/FileSink.h"
#include "zip/ZipError.h"
#include "zip/ZipExtract.h"

namespace installer {
namespace {

std::u16string Backslashed(const std::u16string& name) {
  return tvr::ExcludeTrailingPathDelimiter(tvr::ReplaceAll(name, u"/", u"\\"));
}

std::vector<TPayloadItem> ReadItems() {
  std::vector<TPayloadItem> items;
  if (PayloadIsBlockForm()) {
    const tvr::pack::PackTable& table = PayloadPack().Table();
    for (const auto& folder : table.folders) items.push_back({Backslashed(folder.name), 0, true});
    for (const auto& file : table.files) items.push_back({Backslashed(file.name), file.size, false, file.sha256});
  } else {
    for (const tvr::zip::ZipEntry& entry : PayloadArchive().Entries()) {
      items.push_back({Backslashed(entry.name), entry.uncompressedSize, entry.IsFolder()});
    }
  }
  return items;
}

// The platform's sink, hashing every file it writes: the ZIP form carries CRC-32s only, and the
// manifest keeps each file's SHA-256. Paths are kept relative to the destination, folded.
class DigestingSink final : public tvr::zip::FileSink {
 public:
  DigestingSink(std::u16string destination, tvr::zip::FileSink& inner)
      : inner_(inner), destination_(tvr::FoldPathCase(destination)) {}

  void CreateFolders(const std::u16string& path) override { inner_.CreateFolders(path); }
  void RemoveFile(const std::u16string& path) noexcept override {
    inner_.RemoveFile(path);
    std::lock_guard lock(mutex_);
    digests_.erase(Key(path));
  }
  void StampFolder(const std::u16string& path, const tvr::zip::FileStamp& stamp) override {
    inner_.StampFolder(path, stamp);
  }
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string& path) override {
    return std::make_unique<File>(*this, Key(path), inner_.OpenForWrite(path));
  }
  std::map<std::u16string, tvr::Sha256Digest> Digests() const { return digests_; }

 private:
  class File final : public tvr::zip::OutputFile {
   public:
    File(DigestingSink& sink, std::u16string key, std::unique_ptr<tvr::zip::OutputFile> inner)
        : sink_(sink), key_(std::move(key)), inner_(std::move(inner)) {}
    void Write(std::span<const uint8_t> bytes) override {
      inner_->Write(bytes);
      hash_.Update(bytes);
    }
    void Close(const tvr::zip::FileStamp& stamp) override {
      inner_->Close(stamp);
      std::lock_guard lock(sink_.mutex_);
      sink_.digests_[key_] = hash_.Finish();
    }

   private:
    DigestingSink& sink_;
    std::u16string key_;
    std::unique_ptr<tvr::zip::OutputFile> inner_;
    tvr::Sha256 hash_;
  };

  std::u16string Key(const std::u16string& path) const {
    const std::u16string folded = tvr::FoldPathCase(path);
    return tvr::StartsWith(folded, destination_) ? folded.substr(destination_.size()) : folded;
  }

  tvr::zip::FileSink& inner_;
  std::u16string destination_;
  std::mutex mutex_;
  std::map<std::u16string, tvr::Sha256Digest> digests_;
};

// What the last ZIP extraction of this run wrote, by folded relative path.
std::map<std::u16string, tvr::Sha256Digest>& WrittenDigests() {
  static std::map<std::u16string, tvr::Sha256Digest> digests;
  return digests;
}

}  // namespace

const std::vector<TPayloadItem>& PayloadItems() {
  static const std::vector<TPayloadItem> items = ReadItems();
  return items;
}

void CheckPayloadEntries() {
  // Opening the block payload judges its names and sizes already.
  if (PayloadIsBlockForm()) {
    PayloadPack();
  } else {
    tvr::zip::ValidateArchive(PayloadArchive(), tvr::FoldPathCase);
  }
}

void ExtractPayloadInto(const std::u16string& folder, const TPayloadProgress& progress, tvr::zip::FileSink& sink,
                        const std::vector<uint8_t>& placed) {
  CheckPayloadEntries();
  if (PayloadIsBlockForm()) {
    const tvr::pack::PackPlacedFn inPlace = [&placed](size_t file) { return file < placed.size() && placed[file]; };
    tvr::pack::ExtractAll(PayloadPack(), folder, sink, progress, 0, placed.empty() ? tvr::pack::PackPlacedFn() : inPlace);
  } else {
    DigestingSink digesting(tvr::IncludeTrailingPathDelimiter(folder), sink);
    WrittenDigests().clear();
    tvr::zip::ExtractAll(PayloadArchive(), folder, digesting, progress);
    WrittenDigests() = digesting.Digests();
  }
}

tvr::Sha256Digest PayloadFileSha256(const TPayloadItem& item) {
  if (PayloadIsBlockForm()) return item.sha256;
  const auto found = WrittenDigests().find(tvr::FoldPathCase(item.path));
  if (found == WrittenDigests().end()) throw std::logic_error("a payload file's SHA-256 is asked before it is written");
  return found->second;
}

std::u16string DescribePayloadError(const std::exception& e) {
  const std::u16string what = tvr::Utf8ToUtf16(e.what());
  std::u16string name;
  if (const auto* zip = dynamic_cast<const tvr::zip::ZipError*>(&e)) name = zip->EntryName();
  if (const auto* pack = dynamic_cast<const tvr::pack::PackError*>(&e)) name = pack->Name();
  return name.empty() ? what : what + u" (" + name + u")";
}

}  // namespace installer
