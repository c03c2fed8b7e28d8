#include <windows.h>

#include <algorithm>

#include "system/Handle_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"
#include "zip/FileSink.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

constexpr DWORD kShownAttributes = kAttributeHidden | kAttributeSystem | kAttributeArchive;

// Sets what the stamp holds through an open handle: the time with the hidden, system and archive
// bits first, the read-only bit last (zero fields of FILE_BASIC_INFO leave a value as it is). A
// file keeps the archive bit the system gives every new one.
bool StampHandle(HANDLE handle, const FileStamp& stamp, bool file) {
  const DWORD shown = stamp.attributes & kShownAttributes;
  const DWORD base = file ? FILE_ATTRIBUTE_ARCHIVE : 0;
  FILE_BASIC_INFO info{};
  info.LastWriteTime.QuadPart = static_cast<LONGLONG>(stamp.modified);
  info.FileAttributes = shown ? shown | base : 0;
  if ((info.LastWriteTime.QuadPart != 0 || info.FileAttributes != 0) &&
      !::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof(info))) {
    return false;
  }
  if (!file || !(stamp.attributes & kAttributeReadOnly)) return true;
  FILE_BASIC_INFO readOnly{};
  readOnly.FileAttributes = shown | base | FILE_ATTRIBUTE_READONLY;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &readOnly, sizeof(readOnly)) != FALSE;
}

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
  void Close(const FileStamp& stamp) override {
    if (!stamp.Empty() && !StampHandle(file_.get(), stamp, true)) {
      throw ZipError(ZipErrorKind::WriteFailed, path_);
    }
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
  void RemoveFile(const std::u16string& path) noexcept override {
    // A file written after a failure may already carry its read-only attribute.
    SetFileAttributesW(W(path), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(W(path));
  }
  // A folder keeps its time and hidden, system and archive bits; read-only means something else for a folder (the
  // shell's "customised") and is not set. A link in its place is opened as itself, never followed.
  void StampFolder(const std::u16string& path, const FileStamp& stamp) override {
    if (stamp.modified == 0 && !(stamp.attributes & kShownAttributes)) return;
    const UniqueFileHandle folder(CreateFileW(W(ExcludeTrailingPathDelimiter(path)), FILE_WRITE_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                              nullptr));
    if (!folder || !StampHandle(folder.get(), stamp, false)) throw ZipError(ZipErrorKind::WriteFailed, path);
  }
};

}  // namespace

FileSink& PlatformFileSink() {
  static Win32FileSink sink;
  return sink;
}

}  // namespace tvr::zip
