#pragma once
// Where extraction writes: a narrow seam so the Windows build writes through Win32 with UTF-16
// paths and the host (tests, benchmark) through the standard library. Failures raise
// ZipError(WriteFailed).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "zip/FileStamp.h"

namespace tvr::zip {

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  // Sets the stamp's time and attributes (those it holds; the read-only bit after everything
  // else), flushes and closes. A file destroyed without Close is closed without any promise.
  virtual void Close(const FileStamp& stamp) = 0;
};

class FileSink {
 public:
  virtual ~FileSink() = default;
  // Creates the folder and its missing parents; an existing folder is fine.
  virtual void CreateFolders(const std::u16string& path) = 0;
  // Creates the file, replacing an existing one.
  virtual std::unique_ptr<OutputFile> OpenForWrite(const std::u16string& path) = 0;
  // Best effort, also for a read-only file: removes a file that failed half-way or came after a failure.
  virtual void RemoveFile(const std::u16string& path) noexcept = 0;
  // Sets an existing folder's time and attributes as the stamp holds them.
  virtual void StampFolder(const std::u16string& path, const FileStamp& stamp) = 0;
};

// Paths use "\" between parts. On the host, "\" is turned into "/" at this edge; the hidden bit
// goes where Samba and Wine keep it, system and archive have no place there and are left out.
FileSink& PlatformFileSink();

}  // namespace tvr::zip
