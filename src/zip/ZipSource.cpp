#include "zip/ZipSource.h"

#include "zip/ZipError.h"

namespace tvr::zip {

std::span<const uint8_t> MemorySource::Read(uint64_t offset, size_t length, std::vector<uint8_t>&) const {
  if (offset > bytes_.size() || length > bytes_.size() - offset) throw ZipError(ZipErrorKind::Truncated);
  return bytes_.subspan(static_cast<size_t>(offset), length);
}

}  // namespace tvr::zip
