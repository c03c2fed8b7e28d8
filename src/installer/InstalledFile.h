#pragma once
// An installed file as this installer reads it: opened as itself (a link in its place is not the
// file, nor is a folder), never shared for writing (a file another program writes is not the same
// for long), and read to its end for its size and SHA-256. --verify, --repair and the take-over
// of unchanged files all read through it; a file read once in a run is not read again while its
// size and modification time are those it had then.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "system/Handle_win.h"
#include "system/Sha256.h"

namespace installer {

struct TInstalledFile {
  std::u16string path;  // as opened
  tvr::UniqueFileHandle handle;
  uint32_t attributes = 0;
  uint64_t size = 0;
  uint64_t modified = 0;
};

// The file at path (in its extended form), opened for reading at its start. Nothing when it
// cannot be opened (error, when given, gets the system's code), is a folder or a link.
std::optional<TInstalledFile> OpenInstalled(const std::u16string& path, DWORD* error = nullptr);

struct TFileDigest {
  uint64_t size = 0;
  tvr::Sha256Digest sha256{};
  uint32_t crc32 = 0;  // only when asked for
};

// The bytes of file from its start to its end; nothing when a read fails. withCrc32 (a version 1
// manifest's check) reads the file whatever was read before.
std::optional<TFileDigest> DigestOf(TInstalledFile& file, bool withCrc32 = false);

// Whether a manifest line or a payload entry carries a SHA-256 (a version 1 manifest has none).
bool Digested(const tvr::Sha256Digest& digest);

}  // namespace installer
