// Host file sink over std::filesystem and standard streams; the Windows build uses FileSink_win.cpp.
#ifndef _WIN32

#include "zip/FileSink.h"

#include <filesystem>
#include <fstream>

#include "system/Text.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

std::filesystem::path HostPath(const std::u16string& path) { return std::filesystem::path(ReplaceAll(path, u"\\", u"/")); }

class StreamOutputFile final : public OutputFile {
 public:
  StreamOutputFile(const std::u16string& path) : path_(path) {
    // Our writes are large pieces already; a stream buffer would only add a copy.
    file_.rdbuf()->pubsetbuf(nullptr, 0);
    file_.open(HostPath(path), std::ios::binary | std::ios::trunc);
    if (!file_) throw ZipError(ZipErrorKind::WriteFailed, path_);
  }
  void Write(std::span<const uint8_t> bytes) override {
    file_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file_) throw ZipError(ZipErrorKind::WriteFailed, path_);
  }
  void Close() override {
    file_.close();
    if (!file_) throw ZipError(ZipErrorKind::WriteFailed, path_);
  }

 private:
  std::u16string path_;
  std::ofstream file_;
};

class StdFileSink final : public FileSink {
 public:
  void CreateFolders(const std::u16string& path) override {
    std::error_code ec;
    const auto native = HostPath(path);
    std::filesystem::create_directories(native, ec);
    if (ec || !std::filesystem::is_directory(native, ec)) throw ZipError(ZipErrorKind::WriteFailed, path);
  }
  std::unique_ptr<OutputFile> OpenForWrite(const std::u16string& path) override {
    return std::make_unique<StreamOutputFile>(path);
  }
  void RemoveFile(const std::u16string& path) noexcept override {
    std::error_code ec;
    std::filesystem::remove(HostPath(path), ec);
  }
};

}  // namespace

FileSink& PlatformFileSink() {
  static StdFileSink sink;
  return sink;
}

}  // namespace tvr::zip

#endif
