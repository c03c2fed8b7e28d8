#pragma once
// The solid block payload: a header, a file table, then independent compressed blocks.
//
//   header (64 bytes): "TAVSPACK", version, header size, table size, SHA-256 of the table
//   table:             counts; per block its codec, filter, codec parameter, packed and decoded
//                      sizes and the CRC-32 of its packed bytes; per empty folder its name, time and
//                      attributes; per file its name, size, time, attributes, the block and offset
//                      where it starts and its SHA-256
//   blocks:            back to back, in table order, ending where the payload ends
//
// Files lie in the blocks' decoded bytes one after another, in table order, so a file's place
// follows from the sizes before it; the table still states it, and the reader refuses a table
// where the two differ. All numbers are little-endian. Names are UTF-8 with "/" between folders.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "system/Sha256.h"
#include "zip/FileStamp.h"

namespace tvr::pack {

inline constexpr size_t kHeaderSize = 64;
inline constexpr uint32_t kFormatVersion = 1;

// Installed: an update payload's block whose files are not carried. They come from the installed
// version the update was made from, which its packed bytes name (pack/UpdateBase.h); nothing
// decodes it.
enum class Codec : uint8_t { Lzma2 = 1, Zstd = 2, Installed = 3 };
enum class Filter : uint8_t { None = 0, X86 = 1 };

// What the reader accepts at most: every decoder's memory stays bounded whatever the payload says.
inline constexpr uint64_t kMaxBlockDecodedSize = uint64_t(1) << 30;
inline constexpr uint32_t kMinLzmaDictionary = 4096;
inline constexpr uint32_t kMaxLzmaDictionary = 64u << 20;
inline constexpr uint32_t kMinZstdWindowLog = 10;
inline constexpr uint32_t kMaxZstdWindowLog = 27;
inline constexpr uint64_t kMaxTableSize = uint64_t(1) << 30;
inline constexpr uint32_t kMaxNameBytes = 32767 * 3;

// The attributes kept, as Windows numbers them: all that a file stamp carries.
using zip::kAttributeArchive;
using zip::kAttributeHidden;
using zip::kAttributeReadOnly;
using zip::kAttributeSystem;
inline constexpr uint32_t kKeptAttributes = zip::kStampAttributes;

struct BlockInfo {
  Codec codec = Codec::Lzma2;
  Filter filter = Filter::None;
  uint32_t codecParameter = 0;  // LZMA2: dictionary size in bytes; zstd: window log; Installed: 0
  uint64_t packedSize = 0;
  uint64_t decodedSize = 0;
  uint32_t packedCrc32 = 0;
  uint64_t packedOffset = 0;  // not stored: from the start of the payload, filled in by DecodeTable
};

struct FolderInfo {
  std::u16string name;
  uint64_t modified = 0;  // 100 ns units since 1601 (UTC), as Windows counts; 0: not kept
  uint32_t attributes = 0;
};

struct FileInfo {
  std::u16string name;
  uint64_t size = 0;
  uint64_t modified = 0;
  uint32_t attributes = 0;
  uint64_t block = 0;   // where its first byte is (for an empty file: where it would be)
  uint64_t offset = 0;  // in that block's decoded bytes
  Sha256Digest sha256{};
};

struct PackTable {
  std::vector<BlockInfo> blocks;
  std::vector<FolderInfo> folders;  // empty folders; the others follow from the files' names
  std::vector<FileInfo> files;      // in the order their bytes lie in the blocks
};

struct PackHeader {
  uint64_t tableSize = 0;
  Sha256Digest tableSha256{};
};

// Whether bytes begin as a block payload does (its first 8 bytes), for telling it from a ZIP archive.
inline constexpr size_t kMagicSize = 8;
bool StartsAsPack(std::span<const uint8_t> bytes);

std::vector<uint8_t> EncodeHeader(const PackHeader& header);
// Raises NotPack for another form or version, Truncated for fewer than kHeaderSize bytes.
PackHeader DecodeHeader(std::span<const uint8_t> bytes);

// The table's encoded size depends on its names and counts only, so a writer can place the
// blocks before it knows their sizes.
uint64_t EncodedTableSize(const PackTable& table);
std::vector<uint8_t> EncodeTable(const PackTable& table);

// Parses the table and checks that it agrees with itself and with blockBytes, the bytes that
// follow it: known codecs and filters, limits, every block's bytes inside the payload and all of
// them used, files placed where the sizes before them put them. Names are not judged here.
// Raises PackError (Truncated, Corrupt, UnsupportedCodec, TooLarge).
PackTable DecodeTable(std::span<const uint8_t> bytes, uint64_t blockBytes);

// Fills in block and offset of every file from the sizes, as a writer does.
void PlaceFiles(PackTable& table);

}  // namespace tvr::pack
