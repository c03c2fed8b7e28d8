// Host file source over standard streams; the Windows build uses ZipFileSource_win.cpp.
#ifndef _WIN32

#include <fstream>
#include <filesystem>

#include "system/Text.h"
#include "zip/ZipError.h"
#include "zip/ZipSource.h"

namespace tvr::zip {
namespace {

class StreamFileSource final : public WindowedFileSource {
 public:
  StreamFileSource(std::u16string path, std::ifstream file, uint64_t size)
      : WindowedFileSource(size), path_(std::move(path)), file_(std::move(file)) {}
  // Standard streams cannot share a file between threads: open it again.
  std::unique_ptr<ZipSource> NewReader() const override { return OpenFileSource(path_); }

 protected:
  void ReadAt(uint64_t offset, uint8_t* destination, size_t length) const override {
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(length));
    if (static_cast<size_t>(file_.gcount()) != length) throw ZipError(ZipErrorKind::Truncated);
  }

 private:
  std::u16string path_;
  mutable std::ifstream file_;
};

}  // namespace

std::unique_ptr<ZipSource> OpenFileSource(const std::u16string& path) {
  const std::filesystem::path native(ReplaceAll(path, u"\\", u"/"));
  std::ifstream file;
  file.rdbuf()->pubsetbuf(nullptr, 0);  // the window is our buffer; the stream's would add a copy
  file.open(native, std::ios::binary);
  std::error_code ec;
  const auto size = std::filesystem::file_size(native, ec);
  if (!file || ec) throw ZipError(ZipErrorKind::OpenFailed, path);
  return std::make_unique<StreamFileSource>(path, std::move(file), size);
}

}  // namespace tvr::zip

#endif
