#pragma once
// Streaming decoder of one block: LZMA2 (raw, optionally behind the x86 branch filter) or a zstd
// frame. Its memory is the block's dictionary or window, never the block.

#include <cstdint>
#include <memory>
#include <span>

#include "pack/PackFormat.h"

namespace tvr::pack {

class BlockDecoder {
 public:
  virtual ~BlockDecoder() = default;
  // Decodes from `in` into `out`, advancing both past what was used. Returns true once the
  // block's stream has ended. Raises PackError(BlockDamaged) for data that does not decode.
  virtual bool Decode(std::span<const uint8_t>& in, std::span<uint8_t>& out) = 0;
};

// For a block whose table entry DecodeTable accepted. Raises PackError(UnsupportedCodec) or
// (TooLarge) when the library refuses its settings.
std::unique_ptr<BlockDecoder> NewBlockDecoder(const BlockInfo& block);

}  // namespace tvr::pack
