// Host sink over std::filesystem and standard streams; the Windows build uses PackSink_win.cpp.
#ifndef _WIN32

#include "pack/PackSink.h"

#include <chrono>
#include <filesystem>

#include "pack/PackError.h"
#include "pack/PackFormat.h"
#include "system/Text.h"
#include "pack/PackSinkFolders.h"

namespace tvr::pack {
namespace {

namespace fs = std::filesystem;

fs::path HostPath(const std::u16string& path) { return fs::path(ReplaceAll(path, u"\\", u"/")); }

// From 100 ns units since 1601 to the file clock.
fs::file_time_type FileTime(uint64_t modified) {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
  constexpr int64_t kTicks1601To1970 = 116444736000000000;
  const std::chrono::sys_time<Ticks> since1970{Ticks(int64_t(modified) - kTicks1601To1970)};
  return fs::file_time_type::clock::from_sys(since1970);
}

void ApplyInfo(const fs::path& path, uint64_t modified, uint32_t attributes, const std::u16string& name) {
  std::error_code ec;
  if (modified != 0) fs::last_write_time(path, FileTime(modified), ec);
  if (!ec && (attributes & kAttributeReadOnly)) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
  }
  if (ec) throw PackError(PackErrorKind::WriteFailed, name);
}

// The ZIP sink's file, with the time and the read-only bit set once it is closed.
class HostOutputFile final : public PackOutputFile {
 public:
  explicit HostOutputFile(const std::u16string& path) : path_(path), file_(Translated([&] {
    return zip::PlatformFileSink().OpenForWrite(path);
  })) {}
  void Write(std::span<const uint8_t> bytes) override {
    Translated([&] { file_->Write(bytes); });
  }
  void Close(uint64_t modified, uint32_t attributes) override {
    // Time and attributes are set here, after the ZIP sink has closed the file with none.
    Translated([&] { file_->Close(zip::FileStamp{}); });
    ApplyInfo(HostPath(path_), modified, attributes, path_);
  }

 private:
  template <typename Action>
  auto Translated(Action action) -> decltype(action()) {
    try {
      return action();
    } catch (const zip::ZipError&) {
      throw PackError(PackErrorKind::WriteFailed, path_);
    }
  }

  std::u16string path_;
  std::unique_ptr<zip::OutputFile> file_;
};

class StdPackSink final : public PackSink {
 public:
  void CreateFolders(const std::u16string& path) override { CreateFoldersThroughZipSink(path); }
  void SetFolderInfo(const std::u16string& path, uint64_t modified, uint32_t attributes) override {
    ApplyInfo(HostPath(path), modified, attributes, path);
  }
  std::unique_ptr<PackOutputFile> OpenForWrite(const std::u16string& path) override {
    return std::make_unique<HostOutputFile>(path);
  }
  void RemoveFile(const std::u16string& path) noexcept override {
    std::error_code ec;
    fs::remove(HostPath(path), ec);
  }
};

}  // namespace

PackSink& PlatformPackSink() {
  static StdPackSink sink;
  return sink;
}

}  // namespace tvr::pack

#endif
