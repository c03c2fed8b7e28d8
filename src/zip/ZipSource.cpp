#include "zip/ZipSource.h"

#include <algorithm>

#include "zip/ZipError.h"

namespace tvr::zip {

namespace {
// Large enough to hold many small entries, small enough not to matter for memory.
constexpr size_t kWindowSize = 128 * 1024;
}  // namespace

std::span<const uint8_t> MemorySource::Read(uint64_t offset, size_t length) const {
  if (offset > bytes_.size() || length > bytes_.size() - offset) throw ZipError(ZipErrorKind::Truncated);
  return bytes_.subspan(static_cast<size_t>(offset), length);
}

std::span<const uint8_t> WindowedFileSource::Read(uint64_t offset, size_t length) const {
  if (offset > size_ || length > size_ - offset) throw ZipError(ZipErrorKind::Truncated);
  if (offset < windowOffset_ || offset + length > windowOffset_ + window_.size()) {
    const size_t fill = static_cast<size_t>(std::min<uint64_t>(std::max(length, kWindowSize), size_ - offset));
    // After the central directory, go back to a small window rather than keep its size.
    if (window_.capacity() > 4 * fill) std::vector<uint8_t>().swap(window_);
    window_.resize(fill);
    windowOffset_ = offset;
    try {
      ReadAt(offset, window_.data(), fill);
    } catch (...) {
      window_.clear();
      throw;
    }
  }
  return {window_.data() + (offset - windowOffset_), length};
}

}  // namespace tvr::zip
