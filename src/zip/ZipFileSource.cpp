// Host file source over standard streams; the Windows build uses ZipFileSource_win.cpp.
#ifndef _WIN32

#include <fstream>
#include <filesystem>

#include "system/Text.h"
#include "zip/ZipError.h"
#include "zip/ZipSource.h"

namespace tvr::zip {
namespace {

class StreamFileSource final : public ZipSource {
 public:
  StreamFileSource(std::ifstream file, uint64_t size) : file_(std::move(file)), size_(size) {}
  uint64_t Size() const override { return size_; }
  std::span<const uint8_t> Read(uint64_t offset, size_t length, std::vector<uint8_t>& scratch) const override {
    if (offset > size_ || length > size_ - offset) throw ZipError(ZipErrorKind::Truncated);
    if (scratch.size() < length) scratch.resize(length);
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(reinterpret_cast<char*>(scratch.data()), static_cast<std::streamsize>(length));
    if (static_cast<size_t>(file_.gcount()) != length) throw ZipError(ZipErrorKind::Truncated);
    return {scratch.data(), length};
  }

 private:
  mutable std::ifstream file_;
  uint64_t size_;
};

}  // namespace

std::unique_ptr<ZipSource> OpenFileSource(const std::u16string& path) {
  const std::filesystem::path native(ReplaceAll(path, u"\\", u"/"));
  std::ifstream file(native, std::ios::binary);
  std::error_code ec;
  const auto size = std::filesystem::file_size(native, ec);
  if (!file || ec) throw ZipError(ZipErrorKind::OpenFailed, path);
  return std::make_unique<StreamFileSource>(std::move(file), size);
}

}  // namespace tvr::zip

#endif
