#include <windows.h>

#include <algorithm>
#include <memory>

#include "system/Handle_win.h"
#include "system/WinText_win.h"
#include "zip/ZipError.h"
#include "zip/ZipFileSource_win.h"
#include "zip/ZipSource.h"

namespace tvr::zip {
namespace {

class Win32FileSource final : public WindowedFileSource {
 public:
  Win32FileSource(std::shared_ptr<const UniqueFileHandle> file, uint64_t size)
      : WindowedFileSource(size), file_(std::move(file)) {}
  // Positioned reads keep no state in the handle, so readers on other threads share it.
  std::unique_ptr<ZipSource> NewReader() const override { return std::make_unique<Win32FileSource>(file_, Size()); }

 protected:
  void ReadAt(uint64_t offset, uint8_t* destination, size_t length) const override {
    size_t done = 0;
    while (done < length) {
      // Positioned reads: the handle keeps no shared file pointer state between calls.
      OVERLAPPED at{};
      const uint64_t position = offset + done;
      // The 64-bit position is split in halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB.
      const DWORD want = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 30));
      DWORD got = 0;
      // A short read just continues the loop; a failed call or zero bytes ends it, since the full
      // length cannot be delivered.
      if (!ReadFile(file_->get(), destination + done, want, &got, &at) || got == 0) {
        throw ZipError(ZipErrorKind::Truncated);
      }
      done += got;
    }
  }

 private:
  std::shared_ptr<const UniqueFileHandle> file_;
};

}  // namespace

std::unique_ptr<ZipSource> FileSourceOver(std::shared_ptr<const UniqueFileHandle> file) {
  LARGE_INTEGER size{};
  if (!file || !*file || !GetFileSizeEx(file->get(), &size)) throw ZipError(ZipErrorKind::OpenFailed);
  return std::make_unique<Win32FileSource>(std::move(file), static_cast<uint64_t>(size.QuadPart));
}

std::unique_ptr<ZipSource> OpenFileSource(const std::u16string& path) {
  // Nobody may write it while it is read; renaming or deleting it stays possible, as for a running
  // program's own file (the installer reads its payload from there and may move itself away).
  auto file = std::make_shared<const UniqueFileHandle>(
      CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!*file) throw ZipError(ZipErrorKind::OpenFailed, path);
  try {
    return FileSourceOver(std::move(file));
  } catch (const ZipError&) {
    throw ZipError(ZipErrorKind::OpenFailed, path);
  }
}

}  // namespace tvr::zip
