#include <windows.h>

#include <algorithm>

#include "pack/PackError.h"
#include "pack/PackFormat.h"
#include "pack/PackSink.h"
#include "pack/PackSinkFolders.h"
#include "system/Handle_win.h"
#include "system/WinText_win.h"

namespace tvr::pack {
namespace {

FILETIME ToFileTime(uint64_t modified) {
  return FILETIME{static_cast<DWORD>(modified), static_cast<DWORD>(modified >> 32)};
}

void SetAttributes(const std::u16string& path, uint32_t attributes) {
  if (attributes == 0) return;
  if (!SetFileAttributesW(W(path), attributes & kKeptAttributes)) throw PackError(PackErrorKind::WriteFailed, path);
}

class Win32OutputFile final : public PackOutputFile {
 public:
  explicit Win32OutputFile(const std::u16string& path)
      : path_(path),
        file_(CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (!file_) throw PackError(PackErrorKind::WriteFailed, path_);
  }
  void Write(std::span<const uint8_t> bytes) override {
    while (!bytes.empty()) {
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_.get(), bytes.data(), want, &written, nullptr) || written == 0) {
        throw PackError(PackErrorKind::WriteFailed, path_);
      }
      bytes = bytes.subspan(written);
    }
  }
  void Close(uint64_t modified, uint32_t attributes) override {
    // On the open handle: no second open per file. The close itself would not change the time.
    if (modified != 0) {
      const FILETIME time = ToFileTime(modified);
      if (!SetFileTime(file_.get(), nullptr, nullptr, &time)) throw PackError(PackErrorKind::WriteFailed, path_);
    }
    // CloseHandle can report a failed delayed write; the owner must not close it a second time.
    if (!CloseHandle(file_.release())) throw PackError(PackErrorKind::WriteFailed, path_);
    SetAttributes(path_, attributes);
  }

 private:
  std::u16string path_;
  UniqueFileHandle file_;
};

class Win32PackSink final : public PackSink {
 public:
  void CreateFolders(const std::u16string& path) override { CreateFoldersThroughZipSink(path); }
  void SetFolderInfo(const std::u16string& path, uint64_t modified, uint32_t attributes) override {
    if (modified != 0) {
      // A folder opens only with backup semantics; FILE_WRITE_ATTRIBUTES is all a time needs.
      UniqueFileHandle folder(CreateFileW(W(path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
      const FILETIME time = ToFileTime(modified);
      if (!folder || !SetFileTime(folder.get(), nullptr, nullptr, &time)) {
        throw PackError(PackErrorKind::WriteFailed, path);
      }
    }
    SetAttributes(path, attributes);
  }
  std::unique_ptr<PackOutputFile> OpenForWrite(const std::u16string& path) override {
    return std::make_unique<Win32OutputFile>(path);
  }
  void RemoveFile(const std::u16string& path) noexcept override {
    // A file that came after a failure may already carry its read-only attribute.
    SetFileAttributesW(W(path), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(W(path));
  }
};

}  // namespace

PackSink& PlatformPackSink() {
  static Win32PackSink sink;
  return sink;
}

}  // namespace tvr::pack
