#pragma once
// Block payloads made in memory for the tests, a sink that records what extraction writes, and a
// way to rewrite a payload's table (with its SHA-256 made right again) to build hostile ones.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pack/PackArchive.h"
#include "pack/PackError.h"
#include "pack/PackExtract.h"
#include "zip/FileSink.h"
#include "pack/writer/PackWriter.h"
#include "system/Text.h"
#include "zip/ZipSource.h"

namespace packtest {

using Bytes = std::vector<uint8_t>;

// Compressible text with a counter in it, so that no two files and no two blocks are alike.
inline Bytes Content(size_t size, uint32_t seed) {
  Bytes data(size);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    if (i % 64 == 0) x = x * 1103515245u + 12345u;
    data[i] = uint8_t("payload block "[i % 14] + ((x >> 16) & 3));
  }
  return data;
}

inline Bytes Executable(size_t size, uint32_t seed) {
  Bytes data = Content(size, seed);
  if (size >= 2) data[0] = 'M', data[1] = 'Z';
  return data;
}

struct Entry {
  std::u16string name;
  Bytes content;
  uint64_t modified = 0;
  uint32_t attributes = 0;
};

inline tvr::pack::SourceTree Tree(const std::vector<Entry>& entries, const std::vector<std::u16string>& emptyFolders = {}) {
  tvr::pack::SourceTree tree;
  for (const Entry& e : entries) {
    tvr::pack::SourceFile f;
    f.name = e.name;
    f.content = std::make_shared<const Bytes>(e.content);
    f.size = e.content.size();
    f.modified = e.modified;
    f.attributes = e.attributes;
    f.executable = e.content.size() >= 2 && e.content[0] == 'M' && e.content[1] == 'Z';
    tree.files.push_back(std::move(f));
  }
  for (const auto& name : emptyFolders) tree.emptyFolders.push_back(tvr::pack::FolderInfo{name, 0, 0});
  return tree;
}

inline Bytes Pack(const tvr::pack::SourceTree& tree, const tvr::pack::PackSettings& settings) {
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  tvr::pack::WritePack(tree, settings, out);
  const std::string s = out.str();
  return Bytes(s.begin(), s.end());
}

inline tvr::pack::PackArchive Open(const Bytes& payload) {
  return tvr::pack::PackArchive::Open(std::make_unique<tvr::zip::MemorySource>(payload));
}

// The payload with its table changed by `change` (names may change length); blocks unchanged.
inline Bytes RewriteTable(const Bytes& payload, const std::function<void(tvr::pack::PackTable&)>& change) {
  using namespace tvr::pack;
  const PackHeader header = DecodeHeader(payload);
  const auto tableBytes = std::span(payload).subspan(kHeaderSize, size_t(header.tableSize));
  const uint64_t blocksAt = kHeaderSize + header.tableSize;
  PackTable table = DecodeTable(tableBytes, payload.size() - blocksAt);
  change(table);
  const Bytes newTable = EncodeTable(table);
  Bytes out = EncodeHeader(PackHeader{newTable.size(), tvr::Sha256::Of(newTable)});
  out.insert(out.end(), newTable.begin(), newTable.end());
  out.insert(out.end(), payload.begin() + std::ptrdiff_t(blocksAt), payload.end());
  return out;
}

// What extraction did, by path relative to the destination ("/" between parts).
class RecordingSink final : public tvr::zip::FileSink {
 public:
  struct File {
    Bytes content;
    uint64_t modified = 0;
    uint32_t attributes = 0;
    bool closed = false;
  };
  std::map<std::u16string, File> files;
  std::set<std::u16string> folders;
  std::map<std::u16string, std::pair<uint64_t, uint32_t>> folderInfo;
  std::vector<std::u16string> removed;

  void CreateFolders(const std::u16string& path) override {
    std::lock_guard lock(mutex_);
    folders.insert(Relative(path));
  }
  void StampFolder(const std::u16string& path, const tvr::zip::FileStamp& stamp) override {
    std::lock_guard lock(mutex_);
    folderInfo[Relative(path)] = {stamp.modified, stamp.attributes};
  }
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string& path) override {
    std::lock_guard lock(mutex_);
    files[Relative(path)] = File{};
    return std::make_unique<Output>(*this, Relative(path));
  }
  void RemoveFile(const std::u16string& path) noexcept override {
    std::lock_guard lock(mutex_);
    files.erase(Relative(path));
    removed.push_back(Relative(path));
  }

 private:
  class Output final : public tvr::zip::OutputFile {
   public:
    Output(RecordingSink& sink, std::u16string name) : sink_(sink), name_(std::move(name)) {}
    void Write(std::span<const uint8_t> bytes) override {
      std::lock_guard lock(sink_.mutex_);
      auto& c = sink_.files[name_].content;
      c.insert(c.end(), bytes.begin(), bytes.end());
    }
    void Close(const tvr::zip::FileStamp& stamp) override {
      std::lock_guard lock(sink_.mutex_);
      auto& f = sink_.files[name_];
      f.modified = stamp.modified;
      f.attributes = stamp.attributes;
      f.closed = true;
    }

   private:
    RecordingSink& sink_;
    std::u16string name_;
  };

  static std::u16string Relative(const std::u16string& path) {
    std::u16string p = tvr::ReplaceAll(path, u"\\", u"/");
    return tvr::StartsWith(p, u"dest/") ? p.substr(5) : (p == u"dest" ? u"" : p);
  }
  std::mutex mutex_;
};

inline const char* KindName(tvr::pack::PackErrorKind kind) {
  using K = tvr::pack::PackErrorKind;
  switch (kind) {
    case K::OpenFailed: return "OpenFailed";
    case K::NotPack: return "NotPack";
    case K::Truncated: return "Truncated";
    case K::Corrupt: return "Corrupt";
    case K::UnsupportedCodec: return "UnsupportedCodec";
    case K::TooLarge: return "TooLarge";
    case K::BlockDamaged: return "BlockDamaged";
    case K::HashMismatch: return "HashMismatch";
    case K::UnsafeName: return "UnsafeName";
    case K::DuplicateName: return "DuplicateName";
    case K::WriteFailed: return "WriteFailed";
  }
  return "?";
}

}  // namespace packtest
