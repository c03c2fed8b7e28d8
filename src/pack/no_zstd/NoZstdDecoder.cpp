#include "pack/PackError.h"
#include "pack/ZstdDecoder.h"

namespace tvr::pack {

std::unique_ptr<BlockDecoder> NewZstdDecoder(const BlockInfo&) { throw PackError(PackErrorKind::UnsupportedCodec); }

}  // namespace tvr::pack
