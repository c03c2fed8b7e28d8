// Host file sink over std::filesystem and standard streams; the Windows build uses FileSink_win.cpp.
#ifndef _WIN32

#include "zip/FileSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include "system/Text.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

std::filesystem::path HostPath(const std::u16string& path) { return std::filesystem::path(ReplaceAll(path, u"\\", u"/")); }

// The time as the file system keeps it (to the nanosecond), the hidden bit where Samba and Wine
// keep MS-DOS attributes (best effort: not every file system has extended attributes), and
// read-only as a file without write permission, last.
void Stamp(const std::u16string& path, const FileStamp& stamp, bool folder) {
  const std::string native = HostPath(path).string();
  if (stamp.modified != 0) {
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(UnixSecondsOf(stamp.modified)),
                                static_cast<long>(UnixNanosecondsOf(stamp.modified))}};
    if (::utimensat(AT_FDCWD, native.c_str(), times, 0) != 0) throw ZipError(ZipErrorKind::WriteFailed, path);
  }
  if (stamp.attributes & kAttributeHidden) ::setxattr(native.c_str(), "user.DOSATTRIB", "0x2", 3, 0);
  struct stat info {};
  if (!folder && (stamp.attributes & kAttributeReadOnly) &&
      (::stat(native.c_str(), &info) != 0 || ::chmod(native.c_str(), info.st_mode & ~0222) != 0)) {
    throw ZipError(ZipErrorKind::WriteFailed, path);
  }
}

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
  void Close(const FileStamp& stamp) override {
    file_.close();
    if (!file_) throw ZipError(ZipErrorKind::WriteFailed, path_);
    if (!stamp.Empty()) Stamp(path_, stamp, false);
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
  void StampFolder(const std::u16string& path, const FileStamp& stamp) override { Stamp(path, stamp, true); }
};

}  // namespace

FileSink& PlatformFileSink() {
  static StdFileSink sink;
  return sink;
}

}  // namespace tvr::zip

#endif
