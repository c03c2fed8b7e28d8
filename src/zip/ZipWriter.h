#pragma once
// Writes ZIP archives in the one form our programs carry: every entry deflated (method 8),
// UTF-8 names (general-purpose bit 11), version 2.0 on FAT, no directory entries, no extra fields.

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvr::zip {

struct ZipWriterOptions {
  char16_t separator = u'\\';  // "\" for the payload, "/" for the translation package
  // DOS date and time stamped on every entry; fixed so that builds are reproducible.
  uint16_t dosDate = ((2026 - 1980) << 9) | (1 << 5) | 1;
  uint16_t dosTime = 12 << 11;
  int level = 9;
};

class ZipWriter {
 public:
  explicit ZipWriter(const std::string& outputPath, ZipWriterOptions options = {});
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // entryName may use "/" or "\": both become the configured separator.
  void AddFile(std::u16string_view entryName, std::span<const uint8_t> data);
  void AddFileFromDisk(std::u16string_view entryName, const std::string& hostPath);
  // Writes the central directory; raises on any write failure.
  void Finish();

  class Source;  // where an entry's bytes come from

 private:
  struct Entry {
    std::string name;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t localHeaderOffset = 0;
  };
  void AddFrom(std::u16string_view entryName, Source& source);
  std::string EntryName(std::u16string_view entryName) const;
  void WriteLocalHeader(const Entry& entry);

  std::ofstream out_;
  std::string path_;
  ZipWriterOptions options_;
  std::vector<Entry> entries_;
  bool finished_ = false;
};

}  // namespace tvr::zip
