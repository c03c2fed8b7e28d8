#include "installer/Verify.h"

#include <windows.h>

#include <atomic>
#include <optional>
#include <vector>

#include "installer/InstalledFile.h"
#include "installer/Staging.h"
#include "installer/logic/AppInfo.h"
#include "setup/Console.h"
#include "setup/InstallFolder.h"
#include "setup/RunLog.h"
#include "setup/logic/ExitCode.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/RunEnd.h"
#include "system/FileRemoval_win.h"
#include "system/Parallel.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

std::optional<TFileState> StateOf(const std::u16string& path, const setup::TManifestFile& file) {
  DWORD error = ERROR_SUCCESS;
  std::optional<TInstalledFile> opened = OpenInstalled(path, &error);
  if (!opened) return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TFileState::Missing : TFileState::Differs;
  if (opened->size != file.size) return TFileState::Differs;
  // A version 1 manifest carries a CRC-32 of the whole file instead.
  const bool hashed = Digested(file.sha256);
  const std::optional<TFileDigest> digest = DigestOf(*opened, !hashed);
  const bool same = digest && digest->size == file.size &&
                    (hashed ? digest->sha256 == file.sha256 : digest->crc32 == file.crc32);
  return same ? std::nullopt : std::optional<TFileState>(TFileState::Differs);
}

// The installation this installer's run is about, when the folder holds ours.
std::optional<setup::TInstallManifest> InstalledManifest() {
  if (AppInfo.InstallPath.empty()) return std::nullopt;
  return setup::ReadInstallManifest(AppInfo.InstallPath);
}

std::optional<setup::TInstallManifest> InstalledOrEnd() {
  std::optional<setup::TInstallManifest> manifest = InstalledManifest();
  if (!manifest) {
    setup::ConsoleLog(u"(!) No installation of " + std::u16string(setup::config::ProgramName) + u" was found" +
                      (AppInfo.InstallPath.empty() ? u"" : u" in " + AppInfo.InstallPath));
    throw setup::TRunEnd(setup::TExitCode::NothingInstalled);
  }
  return manifest;
}

}  // namespace

std::vector<TFileProblem> FilesNotAsInstalled(const std::u16string& folder, const setup::TInstallManifest& manifest) {
  const std::u16string root = tvr::ExtendedPath(tvr::ExcludeTrailingPathDelimiter(folder)) + u"\\";
  std::vector<std::optional<TFileState>> states(manifest.files.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < states.size(); i = next++) states[i] = StateOf(root + manifest.files[i].path, manifest.files[i]);
  };
  tvr::RunOnThreads(8, work);
  std::vector<TFileProblem> problems;
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i]) problems.push_back({manifest.files[i].path, *states[i]});
  }
  return problems;
}

std::u16string ProblemLine(const TFileProblem& problem) {
  return (problem.state == TFileState::Missing ? u"(!) Missing: " : u"(!) Differs: ") + problem.path;
}

namespace {

// The installation's manifest and its files as they are, read under the install folder's lock,
// so never during another run's switch; ends the run (Failed) when the lock cannot be had. A
// repair ends before any file is read when the installation is of another version.
std::pair<setup::TInstallManifest, std::vector<TFileProblem>> ReadInstallation(bool forRepair) {
  if (AppInfo.InstallPath.empty()) InstalledOrEnd();  // no folder to lock: nothing installed
  const TInstalledFilesLook look(AppInfo.InstallPath);
  if (!look.Held()) throw setup::TRunEnd(setup::TExitCode::Failed);
  setup::TInstallManifest manifest = *InstalledOrEnd();
  const std::u16string version = setup::config::AppVersion.ToString();
  if (forRepair && manifest.version != version) {
    setup::ConsoleLog(u"(!) Cannot repair version " + manifest.version + u" with the installer of version " + version +
                      u": a repair needs the installer of the installed version");
    throw setup::TRunEnd(setup::TExitCode::BadArgument);
  }
  std::vector<TFileProblem> problems = FilesNotAsInstalled(AppInfo.InstallPath, manifest);
  return {std::move(manifest), std::move(problems)};
}

}  // namespace

void RunVerify() {
  const auto [manifest, problems] = ReadInstallation(false);
  for (const TFileProblem& problem : problems) setup::ConsoleLog(ProblemLine(problem));
  const std::u16string files = tvr::IntToText(static_cast<long long>(manifest.files.size()));
  if (problems.empty()) {
    setup::ConsoleLog(u"(!) Verified: all " + files + u" files of version " + manifest.version + u" in " +
                      AppInfo.InstallPath + u" are as installed");
    throw setup::TRunEnd(setup::TExitCode::Success);
  }
  setup::ConsoleLog(u"(!) Verified: " + tvr::IntToText(static_cast<long long>(problems.size())) + u" of " + files +
                    u" files in " + AppInfo.InstallPath + u" are missing or differ (--repair restores them)");
  throw setup::TRunEnd(setup::TExitCode::InstallationDiffers);
}

void PrepareRepair() {
  // What it reads is remembered (installer/InstalledFile.h): the take-over of the files that are
  // as installed does not read them again.
  const auto [manifest, problems] = ReadInstallation(true);
  for (const TFileProblem& problem : problems) setup::ConsoleLog(ProblemLine(problem));
  setup::ConsoleLog(u"(!) Repair: " + tvr::IntToText(static_cast<long long>(problems.size())) + u" of " +
                    tvr::IntToText(static_cast<long long>(manifest.files.size())) + u" files to restore in " +
                    AppInfo.InstallPath + u"; the others are kept as they are");
}

}  // namespace installer
