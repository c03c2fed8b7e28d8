#include "installer/UpdateBaseCheck.h"

#include <windows.h>

#include <optional>
#include <set>
#include <vector>

#include "installer/InstallSteps.h"
#include "installer/Payload.h"
#include "installer/Staging.h"
#include "installer/Verify.h"
#include "installer/logic/AppInfo.h"
#include "pack/PackError.h"
#include "pack/UpdateBase.h"
#include "setup/Console.h"
#include "setup/InstallFolder.h"
#include "setup/RunLog.h"
#include "setup/logic/InstallManifest.h"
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

  // Every file as the manifest says; the first that is not, in manifest order, is named.
  const std::vector<TFileProblem> problems = FilesNotAsInstalled(folder, *installed);
  if (!problems.empty()) {
    setup::ConsoleLog(refusal + u"the installed file " + problems.front().path +
                      (problems.front().state == TFileState::Missing ? u" is missing"
                                                                     : u" differs from the installation's manifest"));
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
