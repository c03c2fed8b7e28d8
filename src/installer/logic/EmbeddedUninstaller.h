#pragma once
// The uninstaller travels inside the installer compressed, as a ZIP archive whose one entry is
// "Uninstall.exe" (the build makes it with tavs-zipwrite). Everything that needs the uninstaller
// goes through this: its size and CRC-32 from the central directory where they are enough, the
// file itself, inflated and CRC-checked, where it is written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zip/FileSink.h"
#include "zip/ZipArchive.h"

namespace installer {

class TEmbeddedUninstaller {
 public:
  // Over the resource's bytes, which the caller keeps alive. Raises ZipError when they are not
  // such an archive or hold no "Uninstall.exe".
  explicit TEmbeddedUninstaller(std::span<const uint8_t> resource);

  uint64_t Size() const { return Entry().uncompressedSize; }
  uint32_t Crc32() const { return Entry().crc32; }

  // Writes the uninstaller to file, replacing it. Raises ZipError when its data is damaged (the
  // file is removed then) or the file cannot be written: never leaves a bad file.
  void WriteTo(const std::u16string& file, tvr::zip::FileSink& sink = tvr::zip::PlatformFileSink()) const;
  // The uninstaller's bytes, inflated and CRC-checked in memory; raises ZipError as WriteTo does.
  std::vector<uint8_t> Bytes() const;

 private:
  const tvr::zip::ZipEntry& Entry() const { return archive_.Entries()[entry_]; }

  tvr::zip::ZipArchive archive_;
  size_t entry_ = 0;
};

}  // namespace installer
