#include "localization/PageStream.h"

#include <cstring>

namespace tvr::languages {

void TPageStream::ReadBuffer(void* out, size_t count) {
  if (count > Remaining()) throw TStreamReadError();
  if (count > 0) std::memcpy(out, bytes_.data() + position_, count);
  position_ += count;
}

uint32_t TPageStream::ReadUInt32LE() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace tvr::languages
