#include <windows.h>

#include <algorithm>

#include "system/Handle_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"
#include "zip/FileSink.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

class Win32OutputFile final : public OutputFile {
 public:
  explicit Win32OutputFile(const std::u16string& path)
      : path_(path),
        file_(CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (!file_) throw ZipError(ZipErrorKind::WriteFailed, path_);
  }
  void Write(std::span<const uint8_t> bytes) override {
    while (!bytes.empty()) {
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_.get(), bytes.data(), want, &written, nullptr) || written == 0) {
        throw ZipError(ZipErrorKind::WriteFailed, path_);
      }
      bytes = bytes.subspan(written);
    }
  }
  void Close() override {
    // CloseHandle can report a failed delayed write; the owner must not close it a second time.
    if (!CloseHandle(file_.release())) throw ZipError(ZipErrorKind::WriteFailed, path_);
  }

 private:
  std::u16string path_;
  UniqueFileHandle file_;
};

class Win32FileSink final : public FileSink {
 public:
  void CreateFolders(const std::u16string& path) override {
    const std::u16string folder = ExcludeTrailingPathDelimiter(path);
    if (CreateDirectoryW(W(folder), nullptr)) return;
    if (GetLastError() == ERROR_PATH_NOT_FOUND) {
      const std::u16string parent = ExtractFileDir(folder);
      if (!parent.empty() && parent != folder) {
        CreateFolders(parent);
        if (CreateDirectoryW(W(folder), nullptr)) return;
      }
    }
    // Already there (or a drive root): fine as long as it is a folder.
    const DWORD attributes = GetFileAttributesW(W(folder));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      throw ZipError(ZipErrorKind::WriteFailed, path);
    }
  }
  std::unique_ptr<OutputFile> OpenForWrite(const std::u16string& path) override {
    return std::make_unique<Win32OutputFile>(path);
  }
  void RemoveFile(const std::u16string& path) noexcept override { DeleteFileW(W(path)); }
};

}  // namespace

FileSink& PlatformFileSink() {
  static Win32FileSink sink;
  return sink;
}

}  // namespace tvr::zip
