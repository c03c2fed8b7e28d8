#pragma once
// Writes a block payload (PackFormat.h) from a folder's files, for the packaging tools (host only).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pack/PackFormat.h"
#include "pack/writer/BlockEncoder.h"

namespace tvr::pack {

struct SourceFile {
  std::u16string name;  // "/" between folders
  std::filesystem::path path;                          // read from here unless content is given
  std::shared_ptr<const std::vector<uint8_t>> content;  // for payloads made in memory
  uint64_t size = 0;
  uint64_t modified = 0;
  uint32_t attributes = 0;
  bool executable = false;  // PE or ELF by its first bytes
};

struct SourceTree {
  std::vector<SourceFile> files;
  std::vector<FolderInfo> emptyFolders;
};

// Whether the file is a program or library (PE or ELF by its first bytes): those share blocks.
bool IsExecutable(const std::filesystem::path& path);

// Every regular file and empty folder below root, with its time, and read-only where no one may
// write it. A symbolic link or any other kind of entry is refused (std::runtime_error naming it).
SourceTree CollectFolder(const std::filesystem::path& root);

// The packing order: executables and libraries together first, then by extension, then by name
// (letter case ignored, then exact), so that similar files share a block and a dictionary.
void OrderForPacking(std::vector<SourceFile>& files);

// The block size chosen for a payload of that many bytes (bench/README.md, "Block size"): an
// eighth of it in whole MiB, so that a typical machine's 4 to 8 cores all decode, but at least
// 16 MiB (smaller blocks cost ratio and bought no time under Wine) and at most 64 MiB (Wine's
// DLLs extract no faster in 40 MiB blocks than in 64 and are 1.1 % larger).
inline constexpr uint64_t kMinAutoBlockSize = 16u << 20;
inline constexpr uint64_t kMaxAutoBlockSize = 64u << 20;
uint64_t BlockSizeFor(uint64_t payloadBytes);

// What the encoders, the slices they hold and the slices waiting to be written may take together:
// fewer threads run where more would pass it (bench/README.md, "Packaging within a memory budget").
inline constexpr uint64_t kPackMemoryBudget = 448u << 20;

struct PackSettings {
  CodecSettings codec;
  uint64_t blockSize = 0;     // 0: BlockSizeFor the files' bytes
  unsigned threads = 0;       // 0: one per processor; fewer where the memory budget needs it
  uint64_t memoryBudget = 0;  // 0: kPackMemoryBudget
};

struct PackStats {
  uint64_t fileBytes = 0;
  uint64_t payloadBytes = 0;
  uint64_t tableBytes = 0;  // of payloadBytes
  size_t blocks = 0;
  unsigned threads = 0;  // the encoders that ran
};

// Cuts the files, in the order given, into blocks: a block holds executables or other files, not
// both; a file that fits in a block never runs across two; a larger one starts a block and runs on
// through as many as it needs. Blocks are encoded in slices (BlockEncoder.h) on threads, read from
// the files as they are compressed, and written in order to `out`, which
// must be seekable (the table goes before the blocks and is written last). Raises
// std::runtime_error for a file that cannot be read or changed its size, PackError for names the
// reader would refuse (before anything is compressed).
PackStats WritePack(const SourceTree& tree, const PackSettings& settings, std::ostream& out);

// The file named, through a ".new" file renamed over it once complete.
PackStats WritePackFile(const SourceTree& tree, const PackSettings& settings, const std::filesystem::path& output);

}  // namespace tvr::pack
