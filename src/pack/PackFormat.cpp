#include "pack/PackFormat.h"

#include <cstring>
#include <string_view>

#include "pack/PackError.h"
#include "system/Text.h"

namespace tvr::pack {
namespace {

constexpr uint8_t kMagic[kMagicSize] = {'T', 'A', 'V', 'S', 'P', 'A', 'C', 'K'};
constexpr uint64_t kCountsSize = 3 * 8;
constexpr uint64_t kBlockRecordSize = 32;
constexpr uint64_t kFolderRecordSize = 16;
constexpr uint64_t kFileRecordSize = 16 + 3 * 8 + 32;

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { Le(v, 2); }
  void U32(uint32_t v) { Le(v, 4); }
  void U64(uint64_t v) { Le(v, 8); }
  void Bytes(std::span<const uint8_t> b) {
    const size_t at = out_.size();
    out_.resize(at + b.size());
    if (!b.empty()) std::memcpy(out_.data() + at, b.data(), b.size());
  }

 private:
  void Le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(uint8_t(v >> (8 * i)));
  }
  std::vector<uint8_t>& out_;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  uint8_t U8() { return uint8_t(Le(1)); }
  uint16_t U16() { return uint16_t(Le(2)); }
  uint32_t U32() { return uint32_t(Le(4)); }
  uint64_t U64() { return Le(8); }
  std::span<const uint8_t> Bytes(uint64_t n) {
    Need(n);
    const auto b = in_.subspan(0, size_t(n));
    in_ = in_.subspan(size_t(n));
    return b;
  }
  uint64_t Left() const { return in_.size(); }

 private:
  void Need(uint64_t n) const {
    if (n > in_.size()) throw PackError(PackErrorKind::Truncated);
  }
  uint64_t Le(int n) {
    Need(n);
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(in_[i]) << (8 * i);
    in_ = in_.subspan(n);
    return v;
  }
  std::span<const uint8_t> in_;
};

std::string NameBytes(const std::u16string& name) { return Utf16ToUtf8(name); }

// Strict: a name whose bytes are not UTF-8 exactly as written is refused, so that two different
// byte strings never turn into one name unseen.
std::u16string DecodeName(std::span<const uint8_t> bytes) {
  const std::string_view utf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::u16string name = Utf8ToUtf16(utf8);
  if (Utf16ToUtf8(name) != utf8) throw PackError(PackErrorKind::Corrupt);
  return name;
}

std::u16string ReadName(Reader& r, uint32_t length) {
  if (length > kMaxNameBytes) throw PackError(PackErrorKind::Corrupt);
  return DecodeName(r.Bytes(length));
}

void CheckCodec(const BlockInfo& b) {
  if (b.codec != Codec::Lzma2 && b.codec != Codec::Zstd && b.codec != Codec::Installed) {
    throw PackError(PackErrorKind::UnsupportedCodec);
  }
  if (b.filter != Filter::None && b.filter != Filter::X86) throw PackError(PackErrorKind::UnsupportedCodec);
  if (b.codec == Codec::Installed) {
    if (b.filter != Filter::None || b.codecParameter != 0) throw PackError(PackErrorKind::Corrupt);
  } else if (b.codec == Codec::Lzma2) {
    if (b.codecParameter < kMinLzmaDictionary) throw PackError(PackErrorKind::Corrupt);
    if (b.codecParameter > kMaxLzmaDictionary) throw PackError(PackErrorKind::TooLarge);
  } else {
    if (b.filter != Filter::None) throw PackError(PackErrorKind::UnsupportedCodec);
    if (b.codecParameter < kMinZstdWindowLog) throw PackError(PackErrorKind::Corrupt);
    if (b.codecParameter > kMaxZstdWindowLog) throw PackError(PackErrorKind::TooLarge);
  }
  if (b.decodedSize == 0 || b.packedSize == 0) throw PackError(PackErrorKind::Corrupt);
  if (b.decodedSize > kMaxBlockDecodedSize) throw PackError(PackErrorKind::TooLarge);
}

// Walks the files through the blocks' decoded bytes; `place` either writes each file's place or
// compares it with the stated one.
template <typename Place>
void WalkFiles(std::vector<FileInfo>& files, const std::vector<BlockInfo>& blocks, Place place) {
  uint64_t block = 0, offset = 0;
  const auto skipFullBlocks = [&] {
    while (block < blocks.size() && offset == blocks[block].decodedSize) {
      ++block;
      offset = 0;
    }
  };
  for (FileInfo& file : files) {
    skipFullBlocks();
    place(file, block, offset);
    uint64_t left = file.size;
    while (left > 0) {
      skipFullBlocks();
      if (block == blocks.size()) throw PackError(PackErrorKind::Corrupt);
      const uint64_t take = std::min(left, blocks[block].decodedSize - offset);
      offset += take;
      left -= take;
    }
  }
  skipFullBlocks();
  // Every decoded byte belongs to a file.
  if (block != blocks.size()) throw PackError(PackErrorKind::Corrupt);
}

}  // namespace

bool StartsAsPack(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

std::vector<uint8_t> EncodeHeader(const PackHeader& header) {
  std::vector<uint8_t> out;
  Writer w(out);
  w.Bytes(kMagic);
  w.U32(kFormatVersion);
  w.U32(kHeaderSize);
  w.U64(header.tableSize);
  w.Bytes(header.tableSha256);
  w.U64(0);
  return out;
}

PackHeader DecodeHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    throw PackError(bytes.size() < sizeof kMagic ? PackErrorKind::Truncated : PackErrorKind::NotPack);
  }
  Reader r(bytes.subspan(sizeof kMagic));
  if (r.U32() != kFormatVersion || r.U32() != kHeaderSize) throw PackError(PackErrorKind::NotPack);
  PackHeader header;
  header.tableSize = r.U64();
  const auto digest = r.Bytes(32);
  std::memcpy(header.tableSha256.data(), digest.data(), 32);
  if (r.U64() != 0) throw PackError(PackErrorKind::NotPack);
  return header;
}

uint64_t EncodedTableSize(const PackTable& table) {
  uint64_t size = kCountsSize + table.blocks.size() * kBlockRecordSize;
  for (const auto& f : table.folders) size += kFolderRecordSize + NameBytes(f.name).size();
  for (const auto& f : table.files) size += kFileRecordSize + NameBytes(f.name).size();
  return size;
}

std::vector<uint8_t> EncodeTable(const PackTable& table) {
  std::vector<uint8_t> out;
  Writer w(out);
  w.U64(table.blocks.size());
  w.U64(table.folders.size());
  w.U64(table.files.size());
  for (const auto& b : table.blocks) {
    w.U8(uint8_t(b.codec));
    w.U8(uint8_t(b.filter));
    w.U16(0);
    w.U32(b.codecParameter);
    w.U64(b.packedSize);
    w.U64(b.decodedSize);
    w.U32(b.packedCrc32);
    w.U32(0);
  }
  for (const auto& f : table.folders) {
    const std::string name = NameBytes(f.name);
    w.U32(uint32_t(name.size()));
    w.U32(f.attributes);
    w.U64(f.modified);
    w.Bytes(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
  }
  for (const auto& f : table.files) {
    const std::string name = NameBytes(f.name);
    w.U32(uint32_t(name.size()));
    w.U32(f.attributes);
    w.U64(f.modified);
    w.U64(f.size);
    w.U64(f.block);
    w.U64(f.offset);
    w.Bytes(f.sha256);
    w.Bytes(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
  }
  return out;
}

PackTable DecodeTable(std::span<const uint8_t> bytes, uint64_t blockBytes) {
  Reader r(bytes);
  const uint64_t blockCount = r.U64();
  const uint64_t folderCount = r.U64();
  const uint64_t fileCount = r.U64();
  // Counts that the table's own bytes cannot hold are refused before anything is reserved.
  if (blockCount > r.Left() / kBlockRecordSize || folderCount > r.Left() / kFolderRecordSize ||
      fileCount > r.Left() / kFileRecordSize) {
    throw PackError(PackErrorKind::Truncated);
  }
  PackTable table;
  table.blocks.resize(blockCount);
  uint64_t packedOffset = 0;
  for (auto& b : table.blocks) {
    b.codec = Codec(r.U8());
    b.filter = Filter(r.U8());
    const uint16_t reserved = r.U16();
    b.codecParameter = r.U32();
    b.packedSize = r.U64();
    b.decodedSize = r.U64();
    b.packedCrc32 = r.U32();
    if (reserved != 0 || r.U32() != 0) throw PackError(PackErrorKind::Corrupt);
    CheckCodec(b);
    if (b.packedSize > blockBytes - packedOffset) throw PackError(PackErrorKind::Truncated);
    b.packedOffset = packedOffset;
    packedOffset += b.packedSize;
  }
  if (packedOffset != blockBytes) throw PackError(PackErrorKind::Corrupt);

  table.folders.resize(folderCount);
  for (auto& f : table.folders) {
    const uint32_t length = r.U32();
    f.attributes = r.U32();
    f.modified = r.U64();
    f.name = ReadName(r, length);
    if (f.attributes & ~kKeptAttributes) throw PackError(PackErrorKind::Corrupt);
  }
  table.files.resize(fileCount);
  for (auto& f : table.files) {
    const uint32_t length = r.U32();
    f.attributes = r.U32();
    f.modified = r.U64();
    f.size = r.U64();
    f.block = r.U64();
    f.offset = r.U64();
    const auto digest = r.Bytes(32);
    std::memcpy(f.sha256.data(), digest.data(), 32);
    f.name = ReadName(r, length);
    if (f.attributes & ~kKeptAttributes) throw PackError(PackErrorKind::Corrupt);
  }
  if (r.Left() != 0) throw PackError(PackErrorKind::Corrupt);
  WalkFiles(table.files, table.blocks, [](const FileInfo& f, uint64_t block, uint64_t offset) {
    if (f.block != block || f.offset != offset) throw PackError(PackErrorKind::Corrupt, f.name);
  });
  return table;
}

void PlaceFiles(PackTable& table) {
  WalkFiles(table.files, table.blocks, [](FileInfo& f, uint64_t block, uint64_t offset) {
    f.block = block;
    f.offset = offset;
  });
}

}  // namespace tvr::pack
