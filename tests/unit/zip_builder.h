#pragma once
// Test-only ZIP builder that can also break what it builds: wrong CRC or sizes, other methods and
// flags, local headers that disagree with the central directory, ZIP64 fields and records that
// tell the truth or lie, extra fields, comments.

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace ziptest {

struct Entry {
  std::string name;  // stored bytes
  std::string data;  // uncompressed content
  uint16_t method = 8;
  uint16_t flags = 1u << 11;
  std::optional<std::string> rawData;  // stored as the entry's data instead of compressing data
  std::optional<uint32_t> crc;
  std::optional<uint32_t> compressedSize;
  std::optional<uint32_t> uncompressedSize;
  std::optional<uint32_t> localOffset;  // what the central directory says
  std::optional<std::string> localName;
  std::optional<uint16_t> localMethod;
  std::optional<uint32_t> localCrc;
  uint16_t localFlags = 0xFFFF;  // 0xFFFF: same as flags
  std::optional<uint32_t> localCompressedSize;  // what the local header says, when not the same
  std::optional<uint32_t> localUncompressedSize;
  std::string centralExtra;  // extra fields, as stored
  std::string localExtra;
  uint16_t madeBy = 20;
  uint32_t externalAttributes = 0;
  std::optional<uint16_t> disk;
};

// A ZIP64 end record and its locator, before the end record; values are the archive's own unless
// given.
struct Zip64End {
  std::optional<uint64_t> entryCount;
  std::optional<uint64_t> directorySize;
  std::optional<uint64_t> directoryOffset;
  std::optional<uint64_t> recordOffset;  // where the locator says the record is
  uint64_t recordSize = 44;
  uint32_t disk = 0;
};

struct Options {
  std::string comment;
  bool zip64Locator = false;
  std::optional<uint16_t> entryCount;
  std::optional<uint32_t> directoryOffset;
  std::optional<uint32_t> directorySize;
  std::string trailing;  // bytes after the end record and its comment
  std::optional<Zip64End> zip64;
};

inline std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

inline Entry Deflated(std::string name, std::string data) {
  Entry e;
  e.name = std::move(name);
  e.data = std::move(data);
  return e;
}

inline std::string Deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Little-endian 32 bits at a byte offset: reads back what Put32 wrote.
inline uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(s[at + i])} << (8 * i);
  return v;
}

// A whole file's bytes (empty when it cannot be read).
inline std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

// A ZIP64 extra field holding values, in order; an NTFS extra field with these three times.
inline std::string Zip64Extra(const std::vector<uint64_t>& values) {
  std::string out;
  Put16(out, 0x0001);
  Put16(out, static_cast<uint32_t>(8 * values.size()));
  for (const uint64_t v : values) Put64(out, v);
  return out;
}
inline std::string NtfsExtra(uint64_t modified, uint64_t accessed = 0, uint64_t created = 0) {
  std::string out;
  Put16(out, 0x000a);
  Put16(out, 32);
  Put32(out, 0);
  Put16(out, 1);
  Put16(out, 24);
  Put64(out, modified);
  Put64(out, accessed);
  Put64(out, created);
  return out;
}

inline std::string Build(const std::vector<Entry>& entries, const Options& options = {}) {
  std::string out, directory;
  for (const Entry& e : entries) {
    const std::string stored = e.rawData ? *e.rawData : (e.method == 8 ? Deflate(e.data) : e.data);
    const uint32_t crc = e.crc.value_or(Crc(e.data));
    const uint32_t csize = e.compressedSize.value_or(static_cast<uint32_t>(stored.size()));
    const uint32_t usize = e.uncompressedSize.value_or(static_cast<uint32_t>(e.data.size()));
    const std::string localName = e.localName.value_or(e.name);
    const uint32_t offset = static_cast<uint32_t>(out.size());

    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, e.localFlags == 0xFFFF ? e.flags : e.localFlags);
    Put16(out, e.localMethod.value_or(e.method));
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, e.localCrc.value_or(crc));
    Put32(out, e.localCompressedSize.value_or(csize));
    Put32(out, e.localUncompressedSize.value_or(usize));
    Put16(out, static_cast<uint32_t>(localName.size()));
    Put16(out, static_cast<uint32_t>(e.localExtra.size()));
    out += localName;
    out += e.localExtra;
    out += stored;

    Put32(directory, 0x02014b50);
    Put16(directory, e.madeBy);
    Put16(directory, 20);
    Put16(directory, e.flags);
    Put16(directory, e.method);
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, crc);
    Put32(directory, csize);
    Put32(directory, usize);
    Put16(directory, static_cast<uint32_t>(e.name.size()));
    Put16(directory, static_cast<uint32_t>(e.centralExtra.size()));
    Put16(directory, 0);
    Put16(directory, e.disk.value_or(0));
    Put16(directory, 0);
    Put32(directory, e.externalAttributes);
    Put32(directory, e.localOffset.value_or(offset));
    directory += e.name;
    directory += e.centralExtra;
  }
  const uint32_t directoryOffset = options.directoryOffset.value_or(static_cast<uint32_t>(out.size()));
  const uint64_t realOffset = out.size();
  out += directory;
  if (options.zip64) {
    const Zip64End& z = *options.zip64;
    const uint64_t recordAt = out.size();
    Put32(out, 0x06064b50);
    Put64(out, z.recordSize);
    Put16(out, 45);
    Put16(out, 45);
    Put32(out, z.disk);
    Put32(out, 0);
    Put64(out, z.entryCount.value_or(entries.size()));
    Put64(out, z.entryCount.value_or(entries.size()));
    Put64(out, z.directorySize.value_or(directory.size()));
    Put64(out, z.directoryOffset.value_or(realOffset));
    Put32(out, 0x07064b50);
    Put32(out, 0);
    Put64(out, z.recordOffset.value_or(recordAt));
    Put32(out, 1);
  }
  if (options.zip64Locator) {
    Put32(out, 0x07064b50);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 1);
  }
  const uint16_t count = options.entryCount.value_or(static_cast<uint16_t>(entries.size()));
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, count);
  Put16(out, count);
  Put32(out, options.directorySize.value_or(static_cast<uint32_t>(directory.size())));
  Put32(out, directoryOffset);
  Put16(out, static_cast<uint32_t>(options.comment.size()));
  out += options.comment;
  out += options.trailing;
  return out;
}

}  // namespace ziptest
