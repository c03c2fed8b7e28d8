#pragma once
// Encodes a block in slices, each read through a callback as it is compressed, with the settings
// its table entry will state.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "pack/PackFormat.h"

namespace tvr::pack {

struct CodecSettings {
  Codec codec = Codec::Lzma2;
  bool x86ForExecutables = false;  // the branch filter, on blocks of executables only
  int level = 9;                   // LZMA preset 0-9, zstd level 1-22
  uint32_t window = 0;             // the LZMA dictionary or zstd window at most, never above the block
                                   // (0: kDefaultLzmaDictionary, kDefaultZstdWindow)
  uint64_t slice = 0;              // LZMA2 without the filter: bytes per slice (0: kSliceDictionaries dictionaries)
};

// The LZMA2 dictionary an encoder of a block that size gets unless the settings give less: small
// enough that an encoder (about 11.5 times its dictionary at preset 9) leaves room for several
// in the packaging's memory budget (bench/README.md, "Packaging within a memory budget").
inline constexpr uint32_t kDefaultLzmaDictionary = 8u << 20;
inline constexpr uint32_t kSliceDictionaries = 4;
inline constexpr uint32_t kDefaultZstdWindow = 16u << 20;

// Reads `out.size()` bytes of the block's data from `offset` on.
using BlockReader = std::function<void(uint64_t offset, std::span<uint8_t> out)>;

// What an encoder of this block uses: the table entry's codec, filter and parameter
// (decodedSize set, sizes and CRC-32 left to the writer), and where its slices start.
struct BlockShape {
  BlockInfo info;
  std::vector<uint64_t> sliceStarts;  // the first is 0
  uint64_t sliceEnd(size_t i) const { return i + 1 < sliceStarts.size() ? sliceStarts[i + 1] : info.decodedSize; }
};

// A slice's packed bytes: the first kHeld in memory, the rest in a temporary file, so that a slice
// of data that does not compress holds no more memory than one that does.
class PackedSlice {
 public:
  static constexpr size_t kHeld = 4u << 20;
  void Append(std::span<const uint8_t> bytes);
  void DropLastByte();
  uint64_t Size() const { return held_.size() + spilled_; }
  uint8_t LastByte() const { return last_; }
  // Passes the bytes on in order, in pieces.
  void Read(const std::function<void(std::span<const uint8_t>)>& sink) const;

 private:
  std::vector<uint8_t> held_;
  std::unique_ptr<FILE, int (*)(FILE*)> spill_{nullptr, &std::fclose};
  uint64_t spilled_ = 0;
  uint8_t last_ = 0;
};

// Raises std::runtime_error when the library refuses the settings.
BlockShape ShapeBlock(const CodecSettings& settings, uint64_t size, bool executables);

// The memory one slice's encoding holds at most, its packed output included.
uint64_t SliceEncoderMemory(const BlockShape& shape, int level);

// Slice `index` of the block, compressed. LZMA2 slices after the first take the dictionary's worth
// of data before them as their preset dictionary and reset only the coder's state, and each but
// the last ends without LZMA2's end marker, so that the slices joined are the block's one LZMA2
// stream and the decoder needs nothing of them. One encoder keeps its library state from slice to
// slice, so that a thread allocates its match finder once. Raises std::runtime_error when encoding
// fails.
class SliceEncoder {
 public:
  SliceEncoder();
  ~SliceEncoder();
  SliceEncoder(const SliceEncoder&) = delete;
  SliceEncoder& operator=(const SliceEncoder&) = delete;
  PackedSlice Encode(const BlockShape& shape, const CodecSettings& settings, size_t index, const BlockReader& read);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tvr::pack
