#include "system/FolderHandle_win.h"

#include <winternl.h>

#include <algorithm>

#include "system/FileRemoval_win.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043L);

// Opens name relative to the folder root without following a link at name: the NT call, which
// alone takes a folder handle to open relative to. No creation unless disposition says so.
NTSTATUS OpenRelative(HANDLE root, std::u16string_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                      ULONG options, HANDLE& opened, ULONG attributes = FILE_ATTRIBUTE_NORMAL,
                      PSECURITY_DESCRIPTOR descriptor = nullptr) {
  UNICODE_STRING unicode;
  unicode.Buffer = const_cast<PWSTR>(W(name.data()));
  unicode.Length = unicode.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &unicode, OBJ_CASE_INSENSITIVE, root, descriptor);
  IO_STATUS_BLOCK status{};
  opened = nullptr;
  const NTSTATUS result =
      ::NtCreateFile(&opened, access | SYNCHRONIZE, &object, &status, nullptr, attributes, share, disposition,
                     options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT,
                     nullptr, 0);
  if (result < 0) opened = nullptr;
  return result;
}

bool Valid(std::u16string_view name) {
  return !name.empty() && name.size() < 32768 && name.find(u'\\') == std::u16string_view::npos &&
         name.find(u'/') == std::u16string_view::npos && name != u"." && name != u"..";
}

// The attributes of the opened object itself (a link opened as a link shows as one).
std::optional<DWORD> AttributesOf(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag))) return std::nullopt;
  return tag.FileAttributes;
}

// The opened object is the one the listing showed: same kind, not a link, same id where both
// have one.
bool IsListedObject(HANDLE handle, const TFolderEntry& entry, bool folder) {
  const std::optional<DWORD> attributes = AttributesOf(handle);
  if (!attributes || (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  if (((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) return false;
  const uint64_t id = FileIdOf(handle);
  return entry.fileId == 0 || id == 0 || id == entry.fileId;
}

void ClearReadOnly(HANDLE handle) {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof(info))) return;
  if (!(info.FileAttributes & FILE_ATTRIBUTE_READONLY)) return;
  FILE_BASIC_INFO change{};  // zero times: unchanged
  change.FileAttributes = info.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
  if (change.FileAttributes == 0) change.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(handle, FileBasicInfo, &change, sizeof(change));
}

bool Dispose(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition))) return true;
  if (::GetLastError() != ERROR_ACCESS_DENIED) return false;
  // A read-only file refuses deletion until its attribute is cleared.
  ClearReadOnly(handle);
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

// Folders are opened for listing, and for deleting themselves where nobody else keeps that from
// happening (another program that has one open without delete sharing).
UniqueFileHandle OpenFolderRelative(HANDLE root, std::u16string_view name, ULONG share) {
  HANDLE opened = nullptr;
  constexpr ACCESS_MASK kList = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE | READ_CONTROL;
  NTSTATUS status = OpenRelative(root, name, kList | DELETE, share, FILE_OPEN, FILE_DIRECTORY_FILE, opened);
  if (status == kSharingViolation) status = OpenRelative(root, name, kList, share, FILE_OPEN, FILE_DIRECTORY_FILE, opened);
  return UniqueFileHandle(status >= 0 ? opened : INVALID_HANDLE_VALUE);
}

// "C:\\a\\b" as "\\?\\C:\\" and {"a", "b"}; "\\\\server\\share\\a" as "\\?\\UNC\\server\\share\\" and {"a"}.
bool SplitRoot(const std::u16string& path, std::u16string& root, std::vector<std::u16string>& names) {
  std::u16string plain = path;
  if (StartsWith(plain, u"\\\\?\\UNC\\")) {
    plain = u"\\\\" + plain.substr(8);
  } else if (StartsWith(plain, u"\\\\?\\")) {
    plain = plain.substr(4);
  }
  std::vector<std::u16string> parts = Split(plain, u'\\');
  if (plain.size() >= 3 && plain[1] == u':' && plain[2] == u'\\') {
    root = u"\\\\?\\" + plain.substr(0, 3);
    parts.erase(parts.begin());
  } else if (StartsWith(plain, u"\\\\") && parts.size() >= 4 && !parts[2].empty() && !parts[3].empty()) {
    root = u"\\\\?\\UNC\\" + parts[2] + u"\\" + parts[3] + u"\\";
    parts.erase(parts.begin(), parts.begin() + 4);
  } else {
    return false;
  }
  names.clear();
  for (std::u16string& part : parts) {
    if (part.empty()) continue;
    if (!Valid(part)) return false;
    names.push_back(std::move(part));
  }
  return true;
}

}  // namespace

uint64_t FileIdOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return 0;
  return (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

TFolderHandle TFolderHandle::Open(const std::u16string& path, TOpen& result) {
  result = TOpen::Failed;
  std::u16string rootPath;
  std::vector<std::u16string> names;
  if (!SplitRoot(ExcludeTrailingPathDelimiter(path), rootPath, names) || names.empty()) return {};
  // A process with administrator rights opens every folder on the way relative to the one above
  // it, from the volume's root: a link anywhere above is refused, not followed. Others open the
  // parent by path, as the system resolves it (a profile moved by a junction stays usable).
  const bool fromRoot = IsAdministrator();
  std::u16string start = rootPath;
  size_t walked = 0;
  if (!fromRoot) {
    for (; walked + 1 < names.size(); ++walked) start += names[walked] + u"\\";
  }
  UniqueFileHandle first(::CreateFileW(W(start), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE, kShareAll,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!first) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) result = TOpen::Missing;
    return {};
  }
  TFolderHandle folder{std::move(first)};
  for (; walked < names.size(); ++walked) {
    const bool last = walked + 1 == names.size();
    const std::optional<TFolderEntry> entry = folder.Find(names[walked]);
    if (!entry) {
      result = TOpen::Missing;
      return {};
    }
    if (entry->IsLink()) {
      result = last ? TOpen::Link : TOpen::Redirected;
      return {};
    }
    if (!entry->IsFolder()) {
      result = last ? TOpen::NotAFolder : TOpen::Missing;
      return {};
    }
    TFolderHandle next = folder.OpenFolder(*entry);
    if (!next) {
      // Swapped for something else between the listing and the open.
      result = last ? TOpen::Link : TOpen::Redirected;
      return {};
    }
    folder = std::move(next);
  }
  result = TOpen::Opened;
  return folder;
}

TFolderHandle TFolderHandle::OpenFolder(const TFolderEntry& entry) const {
  if (!handle_ || !entry.IsFolder() || !Valid(entry.name)) return {};
  UniqueFileHandle child = OpenFolderRelative(handle_.get(), entry.name, kShareAll);
  if (!child || !IsListedObject(child.get(), entry, true)) return {};
  return TFolderHandle(std::move(child));
}

std::vector<TFolderEntry> TFolderHandle::List() const {
  std::vector<TFolderEntry> entries;
  if (!handle_) return entries;
  std::vector<uint64_t> buffer(64 * 1024 / sizeof(uint64_t));  // aligned for the records
  for (bool first = true;; first = false) {
    if (!::GetFileInformationByHandleEx(handle_.get(), first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo,
                                        buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(uint64_t)))) {
      break;  // ERROR_NO_MORE_FILES, or unreadable
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    for (size_t offset = 0;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
      std::u16string name = FromW(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != u"." && name != u"..") {
        entries.push_back({std::move(name), info->FileAttributes, static_cast<uint64_t>(info->FileId.QuadPart)});
      }
      if (info->NextEntryOffset == 0) break;
      offset += info->NextEntryOffset;
    }
  }
  return entries;
}

std::optional<TFolderEntry> TFolderHandle::Find(std::u16string_view name) const {
  const std::u16string wanted = FoldPathCase(name);
  for (TFolderEntry& entry : List()) {
    if (FoldPathCase(entry.name) == wanted) return std::move(entry);
  }
  return std::nullopt;
}

bool TFolderHandle::Delete(const TFolderEntry& entry) const {
  if (!handle_ || !Valid(entry.name)) return false;
  bool marked = false;
  if (entry.IsFolder()) {
    const TFolderHandle folder = OpenFolder(entry);
    marked = folder && folder.MarkForDeletion();
  } else {
    HANDLE opened = nullptr;
    if (OpenRelative(handle_.get(), entry.name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                     FILE_OPEN, 0, opened) < 0) {
      return false;
    }
    const UniqueFileHandle file(opened);
    const std::optional<DWORD> attributes = AttributesOf(file.get());
    // A link is deleted as the link (the open did not follow it); anything else must still be
    // the file the listing showed, never a folder or link swapped in since.
    const bool link = attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    marked = attributes && (link || IsListedObject(file.get(), entry, false)) && Dispose(file.get());
  }
  // The deletion happens as the handle closes; a file system may still keep the name (Wine does
  // when the name has come to lead elsewhere meanwhile).
  return marked && Gone(entry);
}

bool TFolderHandle::MarkForDeletion() const { return handle_ && Dispose(handle_.get()); }

bool TFolderHandle::Gone(const TFolderEntry& entry) const {
  HANDLE opened = nullptr;
  const NTSTATUS status =
      OpenRelative(handle_.get(), entry.name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, opened);
  if (status < 0) {
    const ULONG error = ::RtlNtStatusToDosError(status);
    // Not there, or only waiting for another program's handle to close.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED;
  }
  const UniqueFileHandle object(opened);
  const uint64_t id = FileIdOf(object.get());
  // Something else under the same name: the entry's object went.
  return entry.fileId != 0 && id != 0 && id != entry.fileId;
}

UniqueFileHandle TFolderHandle::OpenFileForReading(const TFolderEntry& entry) const {
  if (!handle_ || entry.IsLink() || entry.IsFolder() || !Valid(entry.name)) return {};
  HANDLE opened = nullptr;
  if (OpenRelative(handle_.get(), entry.name, FILE_READ_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, FILE_OPEN,
                   FILE_NON_DIRECTORY_FILE, opened) < 0) {
    return {};
  }
  UniqueFileHandle file(opened);
  if (!IsListedObject(file.get(), entry, false)) return {};
  return file;
}

bool TFolderHandle::WriteNewFile(std::u16string_view name, std::span<const uint8_t> bytes, DWORD& error) const {
  error = ERROR_INVALID_NAME;
  if (!handle_ || !Valid(name)) return false;
  HANDLE opened = nullptr;
  // FILE_CREATE fails on any existing name, a link included: nothing is written through one.
  const NTSTATUS status = OpenRelative(handle_.get(), name, FILE_WRITE_DATA | FILE_READ_ATTRIBUTES | DELETE, 0,
                                       FILE_CREATE, FILE_NON_DIRECTORY_FILE, opened);
  if (status < 0) {
    error = ::RtlNtStatusToDosError(status);
    return false;
  }
  const UniqueFileHandle file(opened);
  for (size_t at = 0; at < bytes.size();) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data() + at, want, &written, nullptr) || written == 0) {
      error = ::GetLastError();
      Dispose(file.get());  // never a half-written file
      return false;
    }
    at += written;
  }
  if (!::FlushFileBuffers(file.get())) {
    error = ::GetLastError();
    Dispose(file.get());
    return false;
  }
  error = ERROR_SUCCESS;
  return true;
}

TFolderHandle TFolderHandle::CreateFolder(std::u16string_view name, DWORD& error, PSECURITY_DESCRIPTOR descriptor) const {
  error = ERROR_INVALID_NAME;
  if (!handle_ || !Valid(name)) return {};
  HANDLE opened = nullptr;
  const NTSTATUS status = OpenRelative(
      handle_.get(), name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE | DELETE | READ_CONTROL,
      kShareAll, FILE_CREATE, FILE_DIRECTORY_FILE, opened, FILE_ATTRIBUTE_DIRECTORY, descriptor);
  if (status < 0) {
    error = ::RtlNtStatusToDosError(status);
    return {};
  }
  error = ERROR_SUCCESS;
  return TFolderHandle(UniqueFileHandle(opened));
}

bool DeleteFileSafely(const std::u16string& path) {
  TFolderHandle::TOpen opened;
  const TFolderHandle folder = TFolderHandle::Open(ExtractFileDir(ExcludeTrailingPathDelimiter(path)), opened);
  if (opened == TFolderHandle::TOpen::Missing) return true;
  if (!folder) return false;
  const std::optional<TFolderEntry> entry = folder.Find(ExtractFileName(path));
  return !entry || (!entry->IsFolder() && folder.Delete(*entry));
}

}  // namespace tvr
