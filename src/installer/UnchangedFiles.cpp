#include "installer/UnchangedFiles.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "installer/InstallSteps.h"
#include "installer/InstalledFile.h"
#include "installer/Payload.h"
#include "installer/PayloadContents.h"
#include "setup/InstallFolder.h"
#include "setup/logic/InstallManifest.h"
#include "system/FileRemoval_win.h"
#include "system/Handle_win.h"
#include "system/Parallel.h"
#include "system/Sha256.h"
#include "system/Text.h"
#include "system/WinText_win.h"
#include "zip/ZipError.h"

namespace installer {

namespace {

constexpr uint32_t kComparedBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

std::u16string Slashed(const std::u16string& folder) {
  return tvr::ExtendedPath(tvr::ExcludeTrailingPathDelimiter(folder)) + u"\\";
}

[[noreturn]] void WriteFailed(const std::u16string& path) {
  throw tvr::zip::ZipError(tvr::zip::ZipErrorKind::WriteFailed, path);
}

}  // namespace

namespace {

// Puts the installed file at target by a hard link, or a copy. A link shares the file's
// attributes too: the removal of the previous version clears a read-only bit before it deletes,
// which would clear it in the new version; such a file is copied.
bool TakeOver(const std::u16string& installed, const std::u16string& target, uint32_t attributes, TReusingSink& sink) {
  if (!(attributes & FILE_ATTRIBUTE_READONLY) && ::CreateHardLinkW(tvr::W(target), tvr::W(installed), nullptr)) {
    sink.Count(&TReusingSink::TCounts::linked);
    return true;
  }
  if (::CopyFileW(tvr::W(installed), tvr::W(target), TRUE)) {
    sink.Count(&TReusingSink::TCounts::copied);
    return true;
  }
  return false;
}

}  // namespace

std::set<std::u16string> FilesLikelyUnchanged(const std::u16string& installFolder) {
  std::set<std::u16string> likely;
  const std::optional<setup::TInstallManifest> previous = setup::ReadInstallManifest(installFolder);
  if (!previous || previous->product != setup::ProductIdentity()) return likely;
  std::map<std::u16string, const setup::TManifestFile*> listed;
  for (const setup::TManifestFile& file : previous->files) listed[tvr::FoldPathCase(file.path)] = &file;
  const auto add = [&](const std::u16string& path, uint64_t size, const tvr::Sha256Digest* sha256) {
    const std::u16string key = tvr::FoldPathCase(path);
    const auto found = listed.find(key);
    if (found == listed.end() || found->second->size != size) return;
    // A version 1 manifest carries no SHA-256: the comparison of the bytes decides alone.
    if (sha256 && Digested(found->second->sha256) && found->second->sha256 != *sha256) return;
    likely.insert(key);
  };
  const bool hashed = PayloadIsBlockForm();
  for (const TPayloadItem& item : PayloadItems()) {
    if (!item.folder) add(item.path, item.size, hashed ? &item.sha256 : nullptr);
  }
  try {
    add(std::u16string(setup::kUninstallExe), EmbeddedUninstaller().Size(), nullptr);
  } catch (const std::exception&) {
    // The uninstaller's own step reports it.
  }
  return likely;
}

// Compares the bytes that come with the installed file's; on the first difference it writes the
// file through the inner sink after all, the installed bytes that matched first.
class TComparingFile final : public tvr::zip::OutputFile {
 public:
  TComparingFile(TReusingSink& sink, std::u16string target, std::u16string installed, tvr::UniqueFileHandle source,
                 uint32_t attributes)
      : sink_(sink), target_(std::move(target)), installed_(std::move(installed)), source_(std::move(source)),
        attributes_(attributes) {}

  void Write(std::span<const uint8_t> bytes) override {
    if (!out_ && !Same(bytes)) Diverge();
    if (out_) out_->Write(bytes);
  }

  void Close(const tvr::zip::FileStamp& stamp) override {
    if (!out_ && (!AtEnd() || (attributes_ & kComparedBits) != (stamp.attributes & kComparedBits))) Diverge();
    if (out_) {
      out_->Close(stamp);
      sink_.Count(&TReusingSink::TCounts::written);
      return;
    }
    source_.reset();
    if (!TakeOver(installed_, target_, attributes_, sink_)) WriteFailed(target_);
  }

 private:
  bool Read(uint8_t* into, size_t count) {
    while (count > 0) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(count, 1u << 20));
      if (!::ReadFile(source_.get(), into, want, &got, nullptr) || got == 0) return false;
      into += got;
      count -= got;
    }
    return true;
  }

  bool Same(std::span<const uint8_t> bytes) {
    buffer_.resize(bytes.size());
    if (!Read(buffer_.data(), bytes.size()) || std::memcmp(buffer_.data(), bytes.data(), bytes.size()) != 0) {
      return false;
    }
    matched_ += bytes.size();
    return true;
  }

  bool AtEnd() {
    uint8_t byte = 0;
    DWORD got = 0;
    return ::ReadFile(source_.get(), &byte, 1, &got, nullptr) && got == 0;
  }

  void Diverge() {
    out_ = sink_.inner_.OpenForWrite(target_);
    LARGE_INTEGER start{};
    if (matched_ > 0 && !::SetFilePointerEx(source_.get(), start, nullptr, FILE_BEGIN)) WriteFailed(target_);
    buffer_.resize(static_cast<size_t>(std::min<uint64_t>(matched_, 256 * 1024)));
    for (uint64_t left = matched_; left > 0;) {
      const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, buffer_.size()));
      if (!Read(buffer_.data(), chunk)) WriteFailed(target_);
      out_->Write(std::span<const uint8_t>(buffer_.data(), chunk));
      left -= chunk;
    }
    source_.reset();
    buffer_.clear();
    buffer_.shrink_to_fit();
  }

  TReusingSink& sink_;
  std::u16string target_, installed_;
  tvr::UniqueFileHandle source_;
  uint32_t attributes_;
  uint64_t matched_ = 0;
  std::vector<uint8_t> buffer_;
  std::unique_ptr<tvr::zip::OutputFile> out_;
};

TReusingSink::TReusingSink(tvr::zip::FileSink& inner, const std::u16string& installFolder, const std::u16string& staging)
    : inner_(inner),
      installFolder_(Slashed(installFolder)),
      staging_(tvr::FoldPathCase(Slashed(staging))),
      candidates_(FilesLikelyUnchanged(installFolder)) {}

TReusingSink::TReusingSink(tvr::zip::FileSink& inner, const std::u16string& installFolder, const std::u16string& staging,
                           std::set<std::u16string> candidates)
    : inner_(inner),
      installFolder_(Slashed(installFolder)),
      staging_(tvr::FoldPathCase(Slashed(staging))),
      candidates_(std::move(candidates)) {}

namespace {

// The folded paths the installed manifest in installFolder lists, when it is ours; read once a
// run (the installed version does not change before the switch).
const std::set<std::u16string>& InstalledPaths(const std::u16string& installFolder) {
  static std::map<std::u16string, std::set<std::u16string>> read;
  const std::u16string key = tvr::FoldPathCase(Slashed(installFolder));
  if (const auto found = read.find(key); found != read.end()) return found->second;
  std::set<std::u16string>& paths = read[key];
  const std::optional<setup::TInstallManifest> previous = setup::ReadInstallManifest(installFolder);
  if (previous && previous->product == setup::ProductIdentity()) {
    for (const setup::TManifestFile& file : previous->files) paths.insert(tvr::FoldPathCase(file.path));
  }
  return paths;
}

}  // namespace

bool CopyIntoStaging(const std::u16string& from, const std::u16string& to, const std::u16string& installFolder,
                     const std::u16string& staging) {
  const std::u16string target = tvr::ExtendedPath(to);
  const std::u16string prefix = Slashed(staging);
  if (!tvr::StartsWith(tvr::FoldPathCase(target), tvr::FoldPathCase(prefix))) return false;
  const std::u16string relative = target.substr(prefix.size());
  std::set<std::u16string> candidates;
  if (InstalledPaths(installFolder).count(tvr::FoldPathCase(relative))) candidates.insert(tvr::FoldPathCase(relative));
  try {
    tvr::UniqueFileHandle source(::CreateFileW(tvr::W(from), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    FILETIME modified{};
    if (!source || !::GetFileTime(source.get(), nullptr, nullptr, &modified)) return false;
    TReusingSink sink(tvr::zip::PlatformFileSink(), installFolder, staging, std::move(candidates));
    std::unique_ptr<tvr::zip::OutputFile> out = sink.OpenForWrite(target);
    std::vector<uint8_t> buffer(256 * 1024);
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(source.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
      if (got == 0) break;
      out->Write(std::span<const uint8_t>(buffer.data(), got));
    }
    tvr::zip::FileStamp stamp;
    stamp.modified = (static_cast<uint64_t>(modified.dwHighDateTime) << 32) | modified.dwLowDateTime;
    out->Close(stamp);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::unique_ptr<tvr::zip::OutputFile> TReusingSink::OpenForWrite(const std::u16string& path) {
  const std::u16string folded = tvr::FoldPathCase(path);
  if (tvr::StartsWith(folded, staging_) && candidates_.count(folded.substr(staging_.size()))) {
    const std::u16string installed = installFolder_ + path.substr(staging_.size());
    if (std::optional<TInstalledFile> opened = OpenInstalled(installed)) {
      return std::make_unique<TComparingFile>(*this, path, installed, std::move(opened->handle), opened->attributes);
    }
  }
  Count(&TCounts::written);
  return inner_.OpenForWrite(path);
}

void TReusingSink::Count(long long TCounts::*which) {
  std::lock_guard lock(mutex_);
  ++(counts_.*which);
}

TReusingSink::TCounts TReusingSink::Counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

std::vector<uint8_t> PlaceUnchangedFiles(const std::u16string& installFolder, const std::u16string& staging,
                                         TReusingSink& sink) {
  const std::vector<tvr::pack::FileInfo>& files = PayloadPack().Table().files;
  std::vector<uint8_t> placed(files.size(), 0);
  const std::set<std::u16string> likely = FilesLikelyUnchanged(installFolder);
  std::vector<size_t> wanted;
  std::set<std::u16string> parents;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::u16string relative = tvr::ReplaceAll(files[i].name, u"/", u"\\");
    if (!likely.count(tvr::FoldPathCase(relative))) continue;
    wanted.push_back(i);
    if (relative.find(u'\\') != std::u16string::npos) parents.insert(tvr::ExtractFileDir(relative));
  }
  if (wanted.empty()) return placed;
  const std::u16string from = Slashed(installFolder), to = Slashed(staging);
  for (const std::u16string& parent : parents) sink.CreateFolders(to + parent);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t n = next++; n < wanted.size(); n = next++) {
      const tvr::pack::FileInfo& file = files[wanted[n]];
      const std::u16string relative = tvr::ReplaceAll(file.name, u"/", u"\\");
      std::optional<TInstalledFile> opened = OpenInstalled(from + relative);
      if (!opened || (opened->attributes & kComparedBits) != (file.attributes & kComparedBits)) continue;
      const std::optional<TFileDigest> digest = DigestOf(*opened);
      opened->handle.reset();
      if (!digest || digest->size != file.size || digest->sha256 != file.sha256) continue;
      placed[wanted[n]] = TakeOver(from + relative, to + relative, opened->attributes, sink) ? 1 : 0;
    }
  };
  tvr::RunOnThreads(8, work);
  return placed;
}

std::u16string ReuseLine(const TReusingSink::TCounts& counts) {
  return tvr::IntToText(counts.written) + u" files written, " + tvr::IntToText(counts.linked) +
         u" unchanged files of the installed version taken over by hard link, " + tvr::IntToText(counts.copied) +
         u" by copy";
}

}  // namespace installer
