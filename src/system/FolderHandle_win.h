#pragma once
// A folder held open, and what it holds opened, created and deleted by name relative to that
// handle: once a folder is open, renaming it or swapping it (or anything above it) for a link
// changes nothing of what the handle reaches. Every recursive removal and every file an elevated
// run writes outside the install folder go through it.
//
// A name is never followed when it is a link: the entry is opened as the link itself (Windows)
// and is accepted as a folder only when the opened object is a real folder and is the very
// object the folder's listing showed under that name (its file id). The second check is what
// holds where opening a link follows it anyway (Wine follows host symbolic links).

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/Handle_win.h"

namespace tvr {

// One entry of a folder's listing.
struct TFolderEntry {
  std::u16string name;
  DWORD attributes = 0;
  uint64_t fileId = 0;  // 0 where the file system gives none
  bool IsLink() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
  bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsLink(); }
};

class TFolderHandle {
 public:
  // What opening by path found. Redirected: a link above the folder leads to it from elsewhere.
  enum class TOpen : uint8_t { Opened, Missing, Link, Redirected, NotAFolder, Failed };

  TFolderHandle() = default;

  // Opens the folder at path (a full path; its own name may not be a link). The parent is opened
  // first and the folder relative to it, checked against the parent's listing. A process with
  // administrator rights follows no link above it either: it opens every folder on the way so,
  // from the volume's root, and a link among them makes the folder Redirected.
  static TFolderHandle Open(const std::u16string& path, TOpen& result);
  // The folder entry names in this one, checked as above; empty when that fails.
  TFolderHandle OpenFolder(const TFolderEntry& entry) const;

  explicit operator bool() const { return static_cast<bool>(handle_); }
  HANDLE get() const { return handle_.get(); }

  // Every entry but "." and "..", in the file system's order. Empty when the folder cannot be read.
  std::vector<TFolderEntry> List() const;
  // The entry of that name (letter case ignored as the file system does), when there is one.
  std::optional<TFolderEntry> Find(std::u16string_view name) const;

  // Deletes the entry: a file, or a link as a link (never what it leads to). A read-only file is
  // made writable first. A folder entry is deleted only when it is empty. True only when the
  // entry is gone afterwards (asked again, not assumed).
  bool Delete(const TFolderEntry& entry) const;
  // Marks this folder itself for deletion when it is empty; it goes when the handle is closed.
  bool MarkForDeletion() const;
  // Whether the object the entry named is no longer there under its name.
  bool Gone(const TFolderEntry& entry) const;

  // Opens the file entry for reading; empty when it is no plain file of that identity.
  UniqueFileHandle OpenFileForReading(const TFolderEntry& entry) const;
  // Creates a new file of that name here (never an existing one, nor through a link) and writes
  // bytes into it; false, with the system's error code in error, when it cannot.
  bool WriteNewFile(std::u16string_view name, std::span<const uint8_t> bytes, DWORD& error) const;
  // Creates a new folder of that name here (never an existing one), opened; with a descriptor,
  // that is its security (else what it inherits).
  TFolderHandle CreateFolder(std::u16string_view name, DWORD& error, PSECURITY_DESCRIPTOR descriptor = nullptr) const;

 private:
  explicit TFolderHandle(UniqueFileHandle handle) : handle_(std::move(handle)) {}
  UniqueFileHandle handle_;
};

// The file id that the system gives an opened file or folder; 0 when it gives none.
uint64_t FileIdOf(HANDLE handle);

// Deletes the file (or a link, as a link) at path through its folder's handle, opened as Open
// does. True when it is gone or was never there.
bool DeleteFileSafely(const std::u16string& path);

}  // namespace tvr
