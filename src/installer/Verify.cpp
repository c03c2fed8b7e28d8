#include "installer/Verify.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "installer/logic/AppInfo.h"
#include "setup/Console.h"
#include "setup/InstallFolder.h"
#include "setup/RunLog.h"
#include "setup/logic/ExitCode.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/RunEnd.h"
#include "system/FileRemoval_win.h"
#include "system/Handle_win.h"
#include "system/Parallel.h"
#include "system/Sha256.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

std::optional<TFileState> StateOf(const std::u16string& path, const setup::TManifestFile& file) {
  // A link in a file's place is not the file: opened as itself.
  tvr::UniqueFileHandle handle(::CreateFileW(tvr::W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING,
                                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TFileState::Missing : TFileState::Differs;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return TFileState::Differs;
  }
  if (((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) != file.size) return TFileState::Differs;
  tvr::Sha256 sha256;
  std::string crcBytes;  // version 1 only: its CRC-32 is over the whole file
  const bool hashed = std::any_of(file.sha256.begin(), file.sha256.end(), [](uint8_t b) { return b != 0; });
  std::vector<uint8_t> buffer(256 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return TFileState::Differs;
    }
    if (got == 0) break;
    if (hashed) {
      sha256.Update(std::span<const uint8_t>(buffer.data(), got));
    } else {
      crcBytes.append(reinterpret_cast<const char*>(buffer.data()), got);
    }
  }
  const bool same = hashed ? sha256.Finish() == file.sha256 : setup::Crc32Of(crcBytes) == file.crc32;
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

void RunVerify() {
  const setup::TInstallManifest manifest = *InstalledOrEnd();
  const std::vector<TFileProblem> problems = FilesNotAsInstalled(AppInfo.InstallPath, manifest);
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
  const setup::TInstallManifest manifest = *InstalledOrEnd();
  const std::u16string version = setup::config::AppVersion.ToString();
  if (manifest.version != version) {
    setup::ConsoleLog(u"(!) Cannot repair version " + manifest.version + u" with the installer of version " + version +
                      u": a repair needs the installer of the installed version");
    throw setup::TRunEnd(setup::TExitCode::BadArgument);
  }
  const std::vector<TFileProblem> problems = FilesNotAsInstalled(AppInfo.InstallPath, manifest);
  for (const TFileProblem& problem : problems) setup::ConsoleLog(ProblemLine(problem));
  setup::ConsoleLog(u"(!) Repair: " + tvr::IntToText(static_cast<long long>(problems.size())) + u" of " +
                    tvr::IntToText(static_cast<long long>(manifest.files.size())) + u" files to restore in " +
                    AppInfo.InstallPath + u"; the others are kept as they are");
}

}  // namespace installer
