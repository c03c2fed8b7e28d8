#pragma once
// Where extraction of a block payload writes: files with their modification time and kept
// attributes. The Windows build writes through Win32 with UTF-16 paths, the host through the
// standard library. Failures raise PackError(WriteFailed). Calls come from several threads.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tvr::pack {

class PackOutputFile {
 public:
  virtual ~PackOutputFile() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  // Sets the modification time (100 ns units since 1601, UTC; 0 leaves the sink's own), closes,
  // then sets the attributes (the kept ones, PackFormat.h; read-only last, so writing comes first).
  virtual void Close(uint64_t modified, uint32_t attributes) = 0;
};

class PackSink {
 public:
  virtual ~PackSink() = default;
  // Creates the folder and its missing parents; an existing folder is fine.
  virtual void CreateFolders(const std::u16string& path) = 0;
  // Sets an existing folder's modification time (0 leaves it) and attributes.
  virtual void SetFolderInfo(const std::u16string& path, uint64_t modified, uint32_t attributes) = 0;
  // Creates the file, replacing an existing one.
  virtual std::unique_ptr<PackOutputFile> OpenForWrite(const std::u16string& path) = 0;
  // Best effort, also for a read-only file: removes a file that failed or came after a failure.
  virtual void RemoveFile(const std::u16string& path) noexcept = 0;
};

// Paths use "\" between parts; on the host "\" becomes "/" at this edge. On the host the hidden,
// system and archive attributes have no meaning and are left; read-only clears the write bits.
PackSink& PlatformPackSink();

}  // namespace tvr::pack
