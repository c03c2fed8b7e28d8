#include "zip/AppendedPayload.h"

#include <algorithm>
#include <cstring>

#include "zip/LittleEndian.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kSecurityDirectory = 4;
// Zero bytes a signing tool may put between the trailer and its certificate table.
constexpr uint64_t kMostPadding = 7;

std::span<const uint8_t> ReadOrRefuse(const ZipSource& file, uint64_t offset, size_t length, const char* what) {
  if (offset > file.Size() || length > file.Size() - offset) throw AppendedPayloadError(what);
  return file.Read(offset, length);
}

class SliceSource final : public ZipSource {
 public:
  SliceSource(std::unique_ptr<ZipSource> base, uint64_t offset, uint64_t size)
      : base_(std::move(base)), offset_(offset), size_(size) {}
  uint64_t Size() const override { return size_; }
  std::span<const uint8_t> Read(uint64_t offset, size_t length) const override {
    if (offset > size_ || length > size_ - offset) throw ZipError(ZipErrorKind::Truncated);
    return base_->Read(offset_ + offset, length);
  }
  std::unique_ptr<ZipSource> NewReader() const override {
    return std::make_unique<SliceSource>(base_->NewReader(), offset_, size_);
  }

 private:
  std::unique_ptr<ZipSource> base_;
  uint64_t offset_;
  uint64_t size_;
};

}  // namespace

uint64_t SignedContentEnd(const ZipSource& file) {
  constexpr const char* kNotAProgram = "its file is not a 64-bit Windows program";
  const auto dos = ReadOrRefuse(file, 0, 64, kNotAProgram);
  if (dos[0] != 'M' || dos[1] != 'Z') throw AppendedPayloadError(kNotAProgram);
  const uint64_t pe = Get32(dos.data() + 0x3C);
  // Signature, file header (20 bytes), then the optional header's magic up to its directories.
  const auto headers = ReadOrRefuse(file, pe, 4 + 20 + 112 + 16 * 8, kNotAProgram);
  if (std::memcmp(headers.data(), "PE\0\0", 4) != 0) throw AppendedPayloadError(kNotAProgram);
  const uint8_t* optional = headers.data() + 24;
  if (Get16(optional) != kPe32PlusMagic) throw AppendedPayloadError(kNotAProgram);
  const uint32_t directories = Get32(optional + 108);
  if (directories <= kSecurityDirectory) return file.Size();
  // The security directory holds a file offset, not an address: the table is never mapped.
  const uint8_t* security = optional + 112 + kSecurityDirectory * 8;
  const uint64_t tableOffset = Get32(security);
  const uint64_t tableSize = Get32(security + 4);
  if (tableSize == 0) return file.Size();
  if (tableOffset > file.Size() || tableSize > file.Size() - tableOffset) {
    throw AppendedPayloadError("its certificate table lies outside its file");
  }
  return tableOffset;
}

AppendedPayload FindAppendedPayload(const ZipSource& file) {
  constexpr const char* kNoPayload = "it carries no payload (no payload trailer at the end of its file)";
  const uint64_t end = SignedContentEnd(file);
  if (end < kPayloadTrailerSize + kMostPadding) throw AppendedPayloadError(kNoPayload);
  // A trailer that ends on a multiple of 8 needs no padding; one a tool padded ends before zeros.
  const auto tail = ReadOrRefuse(file, end - kPayloadTrailerSize - kMostPadding, kPayloadTrailerSize + kMostPadding,
                                 kNoPayload);
  const std::string_view magic = kPayloadTrailerMagic;
  for (uint64_t padding = 0; padding <= kMostPadding; ++padding) {
    const uint8_t* trailer = tail.data() + (kMostPadding - padding);
    if (std::memcmp(trailer + kPayloadTrailerSize - magic.size(), magic.data(), magic.size()) != 0) {
      if (tail[tail.size() - 1 - padding] != 0) break;  // only zeros may follow a trailer
      continue;
    }
    AppendedPayload payload;
    payload.offset = Get64(trailer);
    payload.size = Get64(trailer + 8);
    std::copy_n(trailer + 16, payload.sha256.size(), payload.sha256.begin());
    const uint64_t trailerStart = end - padding - kPayloadTrailerSize;
    if (payload.offset > trailerStart || payload.size > trailerStart - payload.offset ||
        trailerStart - (payload.offset + payload.size) > kMostPadding) {
      throw AppendedPayloadError("its payload trailer names bytes outside its file");
    }
    return payload;
  }
  throw AppendedPayloadError(kNoPayload);
}

std::unique_ptr<ZipSource> SliceOf(std::unique_ptr<ZipSource> base, uint64_t offset, uint64_t size) {
  return std::make_unique<SliceSource>(std::move(base), offset, size);
}

ZipArchive OpenAppendedArchive(const std::u16string& path) {
  std::unique_ptr<ZipSource> file = OpenFileSource(path);
  const AppendedPayload payload = FindAppendedPayload(*file);
  return ZipArchive(SliceOf(std::move(file), payload.offset, payload.size));
}

}  // namespace tvr::zip
