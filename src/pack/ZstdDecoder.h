#pragma once
// The zstd block decoder, kept apart so that a program whose payloads are all LZMA2 (every
// installer: the product tool writes no other codec) links without libzstd. Each program links
// one of pack/zstd (the decoder) and pack/no_zstd (which refuses such a block); cmake/Product.cmake
// chooses through the target property TAVS_NO_ZSTD, src/CMakeLists.txt says how.

#include <memory>

#include "pack/BlockDecoder.h"

namespace tvr::pack {

// Raises PackError(UnsupportedCodec) in a program built without the decoder, or when the library
// refuses the block's window; (TooLarge) when the decoder's memory cannot be had.
std::unique_ptr<BlockDecoder> NewZstdDecoder(const BlockInfo& block);

}  // namespace tvr::pack
