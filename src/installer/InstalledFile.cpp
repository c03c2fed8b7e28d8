#include "installer/InstalledFile.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "system/FileRemoval_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

struct TReading {
  uint64_t size = 0;
  uint64_t modified = 0;
  tvr::Sha256Digest sha256{};
};

// What this run read, by folded path: --repair reads the installation once, for its plan, and the
// take-over of the unchanged files goes by that.
class TReadings {
 public:
  std::optional<tvr::Sha256Digest> Find(const std::u16string& path, uint64_t size, uint64_t modified) {
    std::lock_guard lock(mutex_);
    const auto found = readings_.find(tvr::FoldPathCase(path));
    if (found == readings_.end() || found->second.size != size || found->second.modified != modified) {
      return std::nullopt;
    }
    return found->second.sha256;
  }
  void Note(const std::u16string& path, const TReading& reading) {
    std::lock_guard lock(mutex_);
    readings_[tvr::FoldPathCase(path)] = reading;
  }

 private:
  std::mutex mutex_;
  std::map<std::u16string, TReading> readings_;
};

TReadings& Readings() {
  static TReadings readings;
  return readings;
}

}  // namespace

bool Digested(const tvr::Sha256Digest& digest) {
  return std::any_of(digest.begin(), digest.end(), [](uint8_t b) { return b != 0; });
}

std::optional<TInstalledFile> OpenInstalled(const std::u16string& path, DWORD* error) {
  TInstalledFile file;
  file.path = path;
  file.handle.reset(::CreateFileW(tvr::W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.handle) {
    if (error) *error = ::GetLastError();
    return std::nullopt;
  }
  // The basic information and the size are all that is needed (the whole information names the
  // file too, at a cost).
  FILE_BASIC_INFO info{};
  LARGE_INTEGER size{};
  if (!::GetFileInformationByHandleEx(file.handle.get(), FileBasicInfo, &info, sizeof(info)) ||
      (info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      !::GetFileSizeEx(file.handle.get(), &size)) {
    if (error) *error = ERROR_SUCCESS;
    return std::nullopt;
  }
  file.attributes = static_cast<uint32_t>(info.FileAttributes);
  file.size = static_cast<uint64_t>(size.QuadPart);
  file.modified = static_cast<uint64_t>(info.LastWriteTime.QuadPart);
  return file;
}

std::optional<TFileDigest> DigestOf(TInstalledFile& file, bool withCrc32) {
  TFileDigest digest;
  if (!withCrc32) {
    if (const auto known = Readings().Find(file.path, file.size, file.modified)) {
      digest.size = file.size;
      digest.sha256 = *known;
      return digest;
    }
  }
  tvr::Sha256 sha256;
  uLong crc = crc32(0, nullptr, 0);
  std::vector<uint8_t> buffer(256 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return std::nullopt;
    }
    if (got == 0) break;
    sha256.Update(std::span<const uint8_t>(buffer.data(), got));
    if (withCrc32) crc = crc32(crc, buffer.data(), got);
    digest.size += got;
  }
  digest.sha256 = sha256.Finish();
  digest.crc32 = static_cast<uint32_t>(crc);
  // Only what was read whole as it stood when opened.
  if (digest.size == file.size) Readings().Note(file.path, {file.size, file.modified, digest.sha256});
  return digest;
}

}  // namespace installer
