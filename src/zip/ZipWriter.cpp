#include "zip/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "system/Text.h"

namespace tvr::zip {
namespace {

constexpr uint16_t kVersion20Fat = 20;  // high byte 0 = FAT
constexpr uint16_t kFlagUtf8 = 1 << 11;
constexpr uint16_t kMethodDeflate = 8;
constexpr size_t kChunk = 256 * 1024;

void Put16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

class ZipWriter::Source {
 public:
  virtual ~Source() = default;
  // Fills buffer, returns bytes read; 0 at the end.
  virtual size_t Read(uint8_t* buffer, size_t size) = 0;
};

namespace {

class MemorySource : public ZipWriter::Source {
 public:
  explicit MemorySource(std::span<const uint8_t> data) : data_(data) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    const size_t n = std::min(size, data_.size() - pos_);
    std::copy_n(data_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

class FileSource : public ZipWriter::Source {
 public:
  explicit FileSource(const std::string& path) : in_(path, std::ios::binary) {
    if (!in_) throw std::runtime_error("Cannot open " + path);
  }
  size_t Read(uint8_t* buffer, size_t size) override {
    in_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
    if (in_.bad()) throw std::runtime_error("Cannot read an input file");
    return static_cast<size_t>(in_.gcount());
  }

 private:
  std::ifstream in_;
};

}  // namespace

ZipWriter::ZipWriter(const std::string& outputPath, ZipWriterOptions options)
    : out_(outputPath, std::ios::binary | std::ios::trunc), path_(outputPath), options_(options) {
  if (!out_) throw std::runtime_error("Cannot create " + outputPath);
}

ZipWriter::~ZipWriter() = default;

std::string ZipWriter::EntryName(std::u16string_view entryName) const {
  std::u16string name(entryName);
  for (auto& c : name) {
    if (c == u'/' || c == u'\\') c = options_.separator;
  }
  if (name.empty()) throw std::invalid_argument("An archive entry needs a name");
  return Utf16ToUtf8(name);
}

void ZipWriter::WriteLocalHeader(const Entry& e) {
  std::string h;
  Put32(h, 0x04034b50);
  Put16(h, kVersion20Fat);
  Put16(h, kFlagUtf8);
  Put16(h, kMethodDeflate);
  Put16(h, options_.dosTime);
  Put16(h, options_.dosDate);
  Put32(h, e.crc);
  Put32(h, e.compressedSize);
  Put32(h, e.size);
  Put16(h, static_cast<uint16_t>(e.name.size()));
  Put16(h, 0);
  h += e.name;
  out_.write(h.data(), static_cast<std::streamsize>(h.size()));
}

void ZipWriter::AddFrom(std::u16string_view entryName, Source& source) {
  if (finished_) throw std::logic_error("The archive is already finished");
  Entry entry;
  entry.name = EntryName(entryName);
  const std::streamoff offset = out_.tellp();
  if (offset < 0 || offset > 0xFFFFFFFFLL) throw std::runtime_error("The archive is too large");
  entry.localHeaderOffset = static_cast<uint32_t>(offset);
  WriteLocalHeader(entry);  // sizes and CRC are patched once the data is written

  z_stream z{};
  if (deflateInit2(&z, options_.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib deflateInit2 failed");
  }
  std::vector<uint8_t> in(kChunk), out(kChunk);
  uLong crc = crc32(0, nullptr, 0);
  uint64_t total = 0, compressed = 0;
  int flush = Z_NO_FLUSH;
  do {
    const size_t n = source.Read(in.data(), in.size());
    crc = crc32(crc, in.data(), static_cast<uInt>(n));
    total += n;
    flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      const size_t produced = out.size() - z.avail_out;
      out_.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(produced));
      compressed += produced;
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  if (total > 0xFFFFFFFFULL || compressed > 0xFFFFFFFFULL) throw std::runtime_error("An entry is too large");
  entry.crc = static_cast<uint32_t>(crc);
  entry.size = static_cast<uint32_t>(total);
  entry.compressedSize = static_cast<uint32_t>(compressed);

  const std::streamoff end = out_.tellp();
  out_.seekp(entry.localHeaderOffset);
  WriteLocalHeader(entry);
  out_.seekp(end);
  if (!out_) throw std::runtime_error("Cannot write " + path_);
  entries_.push_back(std::move(entry));
}

void ZipWriter::AddFile(std::u16string_view entryName, std::span<const uint8_t> data) {
  MemorySource source(data);
  AddFrom(entryName, source);
}

void ZipWriter::AddFileFromDisk(std::u16string_view entryName, const std::string& hostPath) {
  FileSource source(hostPath);
  AddFrom(entryName, source);
}

void ZipWriter::Finish() {
  if (finished_) return;
  const std::streamoff start = out_.tellp();
  std::string cd;
  for (const Entry& e : entries_) {
    Put32(cd, 0x02014b50);
    Put16(cd, kVersion20Fat);  // made by
    Put16(cd, kVersion20Fat);  // needed
    Put16(cd, kFlagUtf8);
    Put16(cd, kMethodDeflate);
    Put16(cd, options_.dosTime);
    Put16(cd, options_.dosDate);
    Put32(cd, e.crc);
    Put32(cd, e.compressedSize);
    Put32(cd, e.size);
    Put16(cd, static_cast<uint16_t>(e.name.size()));
    Put16(cd, 0);  // extra
    Put16(cd, 0);  // comment
    Put16(cd, 0);  // disk
    Put16(cd, 0);  // internal attributes
    Put32(cd, 0);  // external attributes
    Put32(cd, e.localHeaderOffset);
    cd += e.name;
  }
  if (entries_.size() > 0xFFFF) throw std::runtime_error("Too many entries for a ZIP archive");
  std::string eocd;
  Put32(eocd, 0x06054b50);
  Put16(eocd, 0);
  Put16(eocd, 0);
  Put16(eocd, static_cast<uint16_t>(entries_.size()));
  Put16(eocd, static_cast<uint16_t>(entries_.size()));
  Put32(eocd, static_cast<uint32_t>(cd.size()));
  Put32(eocd, static_cast<uint32_t>(start));
  Put16(eocd, 0);
  out_.write(cd.data(), static_cast<std::streamsize>(cd.size()));
  out_.write(eocd.data(), static_cast<std::streamsize>(eocd.size()));
  out_.flush();
  if (!out_) throw std::runtime_error("Cannot write " + path_);
  out_.close();
  finished_ = true;
}

}  // namespace tvr::zip
