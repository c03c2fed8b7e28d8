#pragma once
// Reading a ZIP archive: the central directory at open (ZIP64 records and fields where sizes, offsets
// or the count need them), each entry's local header checked against it when the entry is read,
// stored and deflate entries streamed through a bounded buffer, CRC-32 checked.
// Every failure raises ZipError.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zip/FileStamp.h"
#include "zip/ZipSource.h"

namespace tvr::zip {

struct ZipEntry {
  std::u16string name;  // decoded (UTF-8 with bit 11, code page 437 without)
  uint16_t storedNameSize = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressedSize = 0;  // from the ZIP64 field where the header holds the marker
  uint64_t uncompressedSize = 0;
  uint64_t localHeaderOffset = 0;
  // The time of its NTFS field, and its read-only and hidden bits when it was made on FAT or NTFS
  // (the only hosts whose external attributes are MS-DOS ones).
  FileStamp stamp;

  bool IsEncrypted() const;
  // A name ending in a separator: a folder, no data.
  bool IsFolder() const;
};

// Receives an entry's bytes piece by piece.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
};

// The inflate state and buffers, kept between entries so that many small entries cost no allocation.
// Its size is fixed: it never grows with an entry. One thread uses a decoder at a time.
class EntryDecoder {
 public:
  EntryDecoder();
  ~EntryDecoder();
  EntryDecoder(const EntryDecoder&) = delete;
  EntryDecoder& operator=(const EntryDecoder&) = delete;

 private:
  friend class ZipArchive;
  struct State;
  std::unique_ptr<State> state_;
};

class ZipArchive {
 public:
  // Reads the end record and the central directory.
  explicit ZipArchive(std::unique_ptr<ZipSource> source);
  // Over bytes that the caller keeps alive as long as the archive (a resource).
  static ZipArchive OpenMemory(std::span<const uint8_t> bytes);
  static ZipArchive OpenFile(const std::u16string& path);

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  const std::vector<ZipEntry>& Entries() const { return entries_; }
  // First entry whose name equals name, ASCII letters compared without regard to case; null if none.
  const ZipEntry* Find(std::u16string_view name) const;

  // Streams the entry's uncompressed bytes into sink and checks its size and CRC-32. A sink may have
  // received bytes before an error is raised; it is the caller's to discard them.
  void Extract(const ZipEntry& entry, ByteSink& sink) const;
  void Extract(const ZipEntry& entry, ByteSink& sink, EntryDecoder& decoder) const;
  std::vector<uint8_t> ExtractToMemory(const ZipEntry& entry) const;
  // A decoder that reads the archive through a reader of its own: threads that extract entries at
  // the same time each need one (the archive's own reader serves one thread).
  std::unique_ptr<EntryDecoder> NewThreadDecoder() const;

  // Everything about the entry that can be known without decoding it: not encrypted, a supported
  // method, a local header that agrees with the central directory, data inside the archive.
  // Returns the offset of its data.
  uint64_t CheckEntry(const ZipEntry& entry) const;

 private:
  uint64_t CheckEntry(const ZipEntry& entry, const ZipSource& source) const;

  std::unique_ptr<ZipSource> source_;
  std::vector<ZipEntry> entries_;
  uint64_t centralDirectoryOffset_ = 0;
};

}  // namespace tvr::zip
