#pragma once
// Where the archive's bytes come from: a byte range already in memory (a resource) or a file.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tvr::zip {

class ZipSource {
 public:
  virtual ~ZipSource() = default;
  virtual uint64_t Size() const = 0;
  // Bytes [offset, offset + length): a view into memory when the source has one, otherwise read
  // into scratch (resized as needed). The view is valid until the next call with the same scratch.
  // Raises Truncated when the range is not wholly inside the source.
  virtual std::span<const uint8_t> Read(uint64_t offset, size_t length, std::vector<uint8_t>& scratch) const = 0;
};

// Over bytes the caller keeps alive (a resource mapped into the process).
class MemorySource final : public ZipSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  std::span<const uint8_t> Read(uint64_t offset, size_t length, std::vector<uint8_t>& scratch) const override;

 private:
  std::span<const uint8_t> bytes_;
};

// Over a file, read in pieces. Windows paths use "\"; raises OpenFailed when the file cannot be opened.
std::unique_ptr<ZipSource> OpenFileSource(const std::u16string& path);

}  // namespace tvr::zip
