#pragma once
// Encodes one block whole, with the settings its table entry will state.

#include <cstdint>
#include <span>
#include <vector>

#include "pack/PackFormat.h"

namespace tvr::pack {

struct CodecSettings {
  Codec codec = Codec::Lzma2;
  bool x86ForExecutables = false;  // the branch filter, on blocks of executables only
  int level = 9;                   // LZMA preset 0-9, zstd level 1-22
  uint32_t window = 16u << 20;     // the LZMA dictionary or zstd window at most (never above the block)
};

// The block's table entry (codec, filter, parameter, sizes, CRC-32) and its packed bytes.
struct EncodedBlock {
  BlockInfo info;
  std::vector<uint8_t> packed;
};

// Raises std::runtime_error when the library refuses the settings.
EncodedBlock EncodeBlock(std::span<const uint8_t> data, const CodecSettings& settings, bool executables);

}  // namespace tvr::pack
