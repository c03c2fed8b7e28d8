#pragma once
// A page file handed from a reader to a language manager: bytes in memory, positioned freely.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tvr::languages {

// Raised when a read asks for more bytes than remain, e.g. a page file cut inside a record.
class TStreamReadError : public std::runtime_error {
 public:
  TStreamReadError() : std::runtime_error("Stream read error") {}
};

class TPageStream {
 public:
  TPageStream() = default;
  explicit TPageStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  size_t Size() const { return bytes_.size(); }
  size_t Position() const { return position_; }
  void SetPosition(size_t position) { position_ = position; }
  size_t Remaining() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
  // Copies count bytes to out and advances; raises TStreamReadError when fewer remain.
  void ReadBuffer(void* out, size_t count);
  uint32_t ReadUInt32LE();

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace tvr::languages
