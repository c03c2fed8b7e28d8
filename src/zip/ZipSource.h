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
  // Bytes [offset, offset + length), valid until the next Read on this source (so a source serves
  // one reader at a time). Raises Truncated when the range is not wholly inside the source.
  virtual std::span<const uint8_t> Read(uint64_t offset, size_t length) const = 0;
  // Another reader over the same bytes with state of its own, for another thread.
  virtual std::unique_ptr<ZipSource> NewReader() const = 0;
};

// Over bytes the caller keeps alive (a resource mapped into the process).
class MemorySource final : public ZipSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  std::span<const uint8_t> Read(uint64_t offset, size_t length) const override;
  std::unique_ptr<ZipSource> NewReader() const override { return std::make_unique<MemorySource>(bytes_); }

 private:
  std::span<const uint8_t> bytes_;
};

// A file read through a window: many small entries sit in one window, so reading a local header and
// the data after it costs one read of the file, not two seeks and two reads.
class WindowedFileSource : public ZipSource {
 public:
  explicit WindowedFileSource(uint64_t size) : size_(size) {}
  uint64_t Size() const override { return size_; }
  std::span<const uint8_t> Read(uint64_t offset, size_t length) const override;

 protected:
  // Reads exactly length bytes at offset or raises Truncated.
  virtual void ReadAt(uint64_t offset, uint8_t* destination, size_t length) const = 0;

 private:
  uint64_t size_;
  mutable std::vector<uint8_t> window_;
  mutable uint64_t windowOffset_ = 0;
};

// Over a file, read in pieces. Windows paths use "\"; raises OpenFailed when the file cannot be opened.
std::unique_ptr<ZipSource> OpenFileSource(const std::u16string& path);

}  // namespace tvr::zip
