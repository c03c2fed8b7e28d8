#include "installer/UpdateBaseCheck.h"

#include <windows.h>

#include <atomic>
#include <optional>
#include <set>
#include <vector>

#include "installer/InstallSteps.h"
#include "installer/Payload.h"
#include "installer/Staging.h"
#include "installer/logic/AppInfo.h"
#include "pack/PackError.h"
#include "pack/UpdateBase.h"
#include "setup/Console.h"
#include "setup/InstallFolder.h"
#include "setup/RunLog.h"
#include "setup/logic/InstallManifest.h"
#include "system/Handle_win.h"
#include "system/Parallel.h"
#include "system/Sha256.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

// The base the payload's first Installed block names, its bytes checked against its CRC-32.
tvr::pack::UpdateBase PayloadBase() {
  const tvr::pack::PackArchive& pack = PayloadPack();
  for (const tvr::pack::BlockInfo& block : pack.Table().blocks) {
    if (block.codec != tvr::pack::Codec::Installed) continue;
    const std::span<const uint8_t> bytes =
        pack.Source().Read(pack.BlocksOffset() + block.packedOffset, static_cast<size_t>(block.packedSize));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (setup::Crc32Of(text) != block.packedCrc32) throw tvr::pack::PackError(tvr::pack::PackErrorKind::BlockDamaged);
    return tvr::pack::DecodeUpdateBase(bytes);
  }
  throw tvr::pack::PackError(tvr::pack::PackErrorKind::Corrupt);
}

enum class TFileState : uint8_t { Same, Missing, Differs };

// The installed file read whole: its size and SHA-256 against its manifest line.
TFileState StateOf(const std::u16string& path, const setup::TManifestFile& listed, std::vector<uint8_t>& buffer) {
  tvr::UniqueFileHandle file(::CreateFileW(tvr::W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                           nullptr));
  FILE_BASIC_INFO info{};
  if (!file || !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof(info)) ||
      (info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return TFileState::Missing;
  }
  tvr::Sha256 hash;
  uint64_t size = 0;
  for (DWORD got = 0;; size += got) {
    if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return TFileState::Differs;
    if (got == 0) break;
    hash.Update(std::span<const uint8_t>(buffer.data(), got));
  }
  return listed.hasSha256 && size == listed.size && hash.Finish() == listed.sha256 ? TFileState::Same
                                                                                    : TFileState::Differs;
}

}  // namespace

bool IsUpdateInstaller() { return PayloadIsBlockForm() && tvr::pack::IsUpdateTable(PayloadPack().Table()); }

bool InstalledIsUpdateBase(const std::u16string& folder) {
  if (!IsUpdateInstaller()) return true;
  const tvr::pack::UpdateBase base = PayloadBase();
  const std::u16string refusal = u"(!) This update installer applies only over " +
                                 (base.version.empty() ? std::u16string(u"the version") : u"version " + base.version) +
                                 u" it was made from: ";
  const TInstalledFilesLook look(folder);
  if (!look.Held()) return false;
  const std::optional<setup::TInstallManifest> installed = setup::ReadInstallManifest(folder);
  if (!installed || installed->product != setup::ProductIdentity()) {
    setup::ConsoleLog(refusal + u"there is no installation of it in " + folder);
    return false;
  }

  // The version by its payload's files: not the uninstaller, the kept installer, nor what the
  // resource map placed.
  std::set<std::u16string> notPayload{tvr::FoldPathCase(std::u16string(setup::kUninstallExe)),
                                      tvr::FoldPathCase(std::u16string(kKeptInstallerExe))};
  for (const auto& mapped : MappedFilesInFolder()) notPayload.insert(tvr::FoldPathCase(mapped.first));
  std::vector<tvr::pack::VersionFile> files;
  for (const setup::TManifestFile& file : installed->files) {
    if (!notPayload.count(tvr::FoldPathCase(file.path))) files.push_back({file.path, file.size, file.sha256});
  }
  const bool hashed = std::all_of(installed->files.begin(), installed->files.end(),
                                  [](const setup::TManifestFile& f) { return f.hasSha256; });
  if (!hashed || tvr::pack::VersionIdentity(files) != base.identity) {
    setup::ConsoleLog(refusal + folder + u" holds version " + installed->version + u", another one");
    return false;
  }

  // Every file as the manifest says, read on up to eight threads; the first that is not, in
  // manifest order, is named.
  const std::u16string root = tvr::ExtendedPath(tvr::ExcludeTrailingPathDelimiter(folder)) + u"\\";
  std::vector<TFileState> states(installed->files.size(), TFileState::Same);
  std::atomic<size_t> next{0};
  tvr::RunOnThreads(8, [&] {
    std::vector<uint8_t> buffer(256 * 1024);
    for (size_t n = next++; n < states.size(); n = next++) {
      states[n] = StateOf(root + installed->files[n].path, installed->files[n], buffer);
    }
  });
  for (size_t n = 0; n < states.size(); ++n) {
    if (states[n] == TFileState::Same) continue;
    setup::ConsoleLog(refusal + u"the installed file " + installed->files[n].path +
                      (states[n] == TFileState::Missing ? u" is missing" : u" differs from the installation's manifest"));
    return false;
  }
  setup::Log(u"The installed version " + installed->version + u" is the one this update was made from; it removes " +
             tvr::IntToText(static_cast<long long>(base.removed.size())) + u" files");
  return true;
}

std::vector<std::u16string> FilesTheUpdateRemoves() {
  if (!IsUpdateInstaller()) return {};
  std::vector<std::u16string> removed;
  for (const std::u16string& name : PayloadBase().removed) removed.push_back(tvr::ReplaceAll(name, u"/", u"\\"));
  return removed;
}

}  // namespace installer
