#pragma once
// The uninstaller travels inside the installer compressed, as a block payload whose one file is
// "Uninstall.exe" (LZMA2 behind the x86 filter; the build makes it with `tavs-pack file`).
// Everything that needs the uninstaller goes through this: its size and SHA-256 from the table
// (itself checked against the header's SHA-256) where they are enough, the file itself, decoded
// and checked against that SHA-256 as it is written, where it is written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pack/PackArchive.h"
#include "system/Sha256.h"
#include "zip/FileSink.h"

namespace installer {

class TEmbeddedUninstaller {
 public:
  // Over the resource's bytes, which the caller keeps alive. Raises PackError when they are not
  // such a payload or hold anything but one file "Uninstall.exe".
  explicit TEmbeddedUninstaller(std::span<const uint8_t> resource);

  uint64_t Size() const { return File().size; }
  const tvr::Sha256Digest& Sha256() const { return File().sha256; }

  // Writes the uninstaller to file, replacing it. Raises PackError when its data is damaged or
  // the file cannot be written (the file is removed then): never leaves a bad file.
  void WriteTo(const std::u16string& file, tvr::zip::FileSink& sink = tvr::zip::PlatformFileSink()) const;
  // The uninstaller's bytes, decoded and checked in memory; raises PackError as WriteTo does.
  std::vector<uint8_t> Bytes() const;

 private:
  const tvr::pack::FileInfo& File() const { return archive_.Table().files.front(); }

  tvr::pack::PackArchive archive_;
};

}  // namespace installer
