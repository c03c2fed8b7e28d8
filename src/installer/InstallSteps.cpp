#include "installer/InstallSteps.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "installer/InstallRecord.h"
#include "installer/KeptInstaller.h"
#include "installer/Payload.h"
#include "installer/PayloadContents.h"
#include "installer/Staging.h"
#include "installer/UpdateBaseCheck.h"
#include "installer/UnchangedFiles.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/EmbeddedUninstaller.h"
#include "installer/logic/InstallHooks.h"
#include "installer/logic/InstallPipeline.h"
#include "installer/logic/StagedInstall.h"
#include "setup/Console.h"
#include "setup/InstallFolder.h"
#include "setup/RunLog.h"
#include "setup/logic/InstallManifest.h"
#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/AppRegistration_win.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/Fonts_win.h"
#include "system/Resources_win.h"
#include "system/ShellFolders_win.h"
#include "system/Shortcuts_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"
#include "ui/ThemeManager.h"
#include "zip/FileSink.h"
#include "zip/ZipArchive.h"
#include "zip/ZipError.h"
#include "zip/ZipExtract.h"

namespace installer {
namespace {

constexpr std::u16string_view kIconFontFamily = u"Segoe Fluent Icons";

std::u16string WhatOf(const std::exception& e) { return tvr::Utf8ToUtf16(e.what()); }

std::function<void(uint64_t, uint64_t)>& ExtractProgress() {
  static std::function<void(uint64_t, uint64_t)> progress;
  return progress;
}

// Every file the installation places in its folder: the payload's entries (as its directory or
// table describes them; extraction checked each against it), mapped resources that land in the
// folder, and the uninstaller.
std::vector<setup::TManifestFile> PlacedFiles() {
  std::vector<setup::TManifestFile> files;
  for (const TPayloadItem& item : PayloadItems()) {
    if (!item.folder) files.push_back({item.path, item.size, PayloadFileSha256(item)});
  }
  for (const auto& [path, bytes] : MappedFilesInFolder()) files.push_back({path, bytes.size(), tvr::Sha256::Of(bytes)});
  if (AppInfo.EnableUninstaller) {
    const TEmbeddedUninstaller uninstaller = EmbeddedUninstaller();
    files.push_back({std::u16string(setup::kUninstallExe), uninstaller.Size(), uninstaller.Sha256()});
    if (AppInfo.KeepInstaller) files.push_back(KeptInstallerLine());
  }
  return files;
}

// The folders of the payload's own entries: folders the installation makes though they may hold no
// file, which the manifest lists so that their removal is known to be ours.
std::vector<std::u16string> PlacedFolders() {
  std::vector<std::u16string> folders;
  for (const TPayloadItem& item : PayloadItems()) {
    if (item.folder) folders.push_back(item.path);
  }
  return folders;
}

// The folders above the data folder that are missing now, outermost last (the application makes
// them with its data folder, and the uninstall takes them away once empty), and those the
// previous installation recorded.
std::vector<std::u16string> DataParentsMissing(const std::optional<setup::TInstallManifest>& previous) {
  std::vector<std::u16string> missing = previous ? previous->dataParents : std::vector<std::u16string>{};
  const setup::TInstallPath data = setup::NormalizeInstallPath(AppInfo.AppDataPath);
  if (!data.ok()) return missing;
  for (std::u16string folder = tvr::ExtractFileDir(tvr::ExcludeTrailingPathDelimiter(data.path));
       folder.size() > 3 && !tvr::DirectoryExists(folder); folder = tvr::ExtractFileDir(folder)) {
    const std::u16string normal = setup::NormalizeInstallPath(folder).path;
    const auto same = [&](const std::u16string& known) { return tvr::FoldPathCase(known) == tvr::FoldPathCase(normal); };
    if (!normal.empty() && std::none_of(missing.begin(), missing.end(), same)) missing.push_back(normal);
  }
  return missing;
}

// The manifest of this installation, made for the install folder.
setup::TInstallManifest Manifest(bool withFiles) {
  setup::TInstallManifest manifest;
  manifest.product = setup::ProductIdentity();
  manifest.version = setup::config::AppVersion.ToString();
  manifest.kind =
      AppInfo.InstallPick == TInstallPick::AllUser ? setup::TInstallSupport::AllUser : setup::TInstallSupport::ThisUser;
  const setup::TInstallPath normal = setup::NormalizeInstallPath(AppInfo.InstallPath);
  manifest.folder = normal.ok() ? normal.path : AppInfo.InstallPath;
  if (withFiles) {
    manifest.files = PlacedFiles();
    manifest.folders = PlacedFolders();
    // Read while the previous installation is still in the folder, before the switch.
    const std::optional<setup::TInstallManifest> previous = setup::ReadInstallManifest(AppInfo.InstallPath);
    manifest.parents = ParentsThisInstallationMade(AppInfo.InstallPath, previous);
    manifest.dataParents = DataParentsMissing(previous);
  }
  return manifest;
}

class WindowsInstallActions final : public TInstallActions {
 public:
  bool CheckPayload() override {
    const std::u16string why = WhyPayloadRefused();
    if (why.empty()) return true;
    setup::ConsoleLog(u"(!) The payload cannot be installed: " + why);
    return false;
  }

  bool RepairInterruptedRuns(const std::u16string& folder) override {
    try {
      return installer::RepairInterruptedRuns(folder);
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) " + WhatOf(e));
      return false;
    }
  }

  bool CheckInstallFolder(const std::u16string& folder) override { return InstallFolderReplaceable(folder); }

  bool CheckUpdateBase(const std::u16string& folder) override {
    try {
      return InstalledIsUpdateBase(folder);
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) The update installer's payload cannot be read: " + WhatOf(e));
      return false;
    }
  }

  bool CheckFreeSpace(const std::u16string& folder) override {
    const TInstalledFilesLook look(folder);
    if (!look.Held()) return false;
    const TSpaceCheck space = CheckInstallSpace(folder);
    if (space.Enough()) return true;
    setup::ConsoleLog(DiskSpaceLine(space.needed, space.available));
    return false;
  }

  std::u16string CreateStaging(const std::u16string& folder) override {
    try {
      return CreateStagingFolder(folder, Manifest(false));
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) " + WhatOf(e));
      return {};
    }
  }

  bool OpenPayload() override {
    try {
      PayloadItems();
      return true;
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) " + WhatOf(e));
      return false;
    }
  }

  bool SaveResource(const std::u16string& name, const std::u16string& file) override {
    try {
      tvr::SaveResourceToFile(name, file);
      setup::Log(u"Written: " + file);
      return true;
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) " + WhatOf(e));
      return false;
    }
  }

  bool WriteUninstaller(const std::u16string& file) override {
    const TInstalledFilesLook look(AppInfo.InstallPath);
    if (!look.Held()) return false;
    try {
      // Taken over from the installed version when it is the same.
      TReusingSink sink(tvr::zip::PlatformFileSink(), AppInfo.InstallPath, tvr::ExtractFileDir(file));
      EmbeddedUninstaller().WriteTo(tvr::ExtendedPath(file), sink);
      setup::Log((sink.Counts().written ? u"Written: " : u"Taken over from the installed version: ") + file);
      return true;
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) " + DescribePayloadError(e));
      return false;
    }
  }

  bool KeepInstaller(const std::u16string& file) override {
    const TInstalledFilesLook look(AppInfo.InstallPath);
    if (!look.Held()) return false;
    try {
      return WriteKeptInstaller(file);
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) " + WhatOf(e));
      return false;
    }
  }

  bool ExtractPayload(const std::u16string& folder) override {
    const TInstalledFilesLook look(AppInfo.InstallPath);
    if (!look.Held()) return false;
    try {
      const std::function<void(uint64_t, uint64_t)>& report = ExtractProgress();
      uint64_t last = 0;
      const auto progress = [&](uint64_t done, uint64_t total) {
        // Often enough for a bar that moves, seldom enough to cost nothing.
        const uint64_t now = ::GetTickCount64();
        if (!report || (now - last < 50 && done < total)) return;
        last = now;
        report(done, total);
      };
      // The extended form: the staging folder's name is longer than the install folder's.
      TReusingSink sink(tvr::zip::PlatformFileSink(), AppInfo.InstallPath, folder);
      // A block payload's unchanged files are read and taken over first, so that the blocks that
      // hold nothing else need no decoding; a ZIP's are compared as they stream in.
      const std::vector<uint8_t> placed =
          PayloadIsBlockForm() ? PlaceUnchangedFiles(AppInfo.InstallPath, folder, sink) : std::vector<uint8_t>{};
      ExtractPayloadInto(tvr::ExtendedPath(folder) + u"\\", progress, sink, placed);
      uint64_t bytes = 0;
      long long files = 0;
      for (const TPayloadItem& item : PayloadItems()) {
        bytes += item.size;
        files += item.folder ? 0 : 1;
      }
      setup::Log(u"Extracted " + tvr::IntToText(files) + u" files (" + tvr::IntToText(static_cast<long long>(bytes)) +
                 u" bytes) into " + folder + u": " + ReuseLine(sink.Counts()));
      return true;
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) Extracting the payload failed: " + DescribePayloadError(e));
      return false;
    }
  }

  bool DirectoryExists(const std::u16string& folder) override { return tvr::DirectoryExists(folder); }

  bool CreateFolders(const std::u16string& folder) override {
    try {
      tvr::zip::PlatformFileSink().CreateFolders(folder);
      return true;
    } catch (const std::exception& e) {
      setup::Log(WhatOf(e));
      return false;
    }
  }

  bool CopyToTarget(const std::u16string& from, const std::u16string& to) override {
    const TInstalledFilesLook look(AppInfo.InstallPath);
    if (!look.Held()) return false;
    // Into the staging folder: the installed copy is taken over when it is the same.
    if (!StagingFolder.empty() && CopyIntoStaging(from, to, AppInfo.InstallPath, StagingFolder)) {
      setup::Log(u"Written or taken over: " + to);
      return true;
    }
    if (::CopyFileW(tvr::W(from), tvr::W(to), FALSE)) {
      setup::Log(u"Written: " + to);
      return true;
    }
    setup::Log(u"Cannot copy " + from + u" to " + to + u": " +
               tvr::Utf8ToUtf16(tvr::SystemErrorText(::GetLastError())));
    return false;
  }

  bool WriteManifest(const std::u16string& folder) override {
    const TInstalledFilesLook look(AppInfo.InstallPath);
    if (!look.Held()) return false;
    try {
      setup::WriteInstallManifest(folder, Manifest(true));
      return true;
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) " + WhatOf(e));
      return false;
    }
  }

  bool SwitchIn(const std::u16string& folder, const std::u16string& staging) override {
    try {
      const bool switched = SwitchStagedIn(folder, staging, PlacedFiles());
      if (switched) setup::Log(u"The staged installation is in place in " + folder);
      return switched;
    } catch (const std::exception& e) {
      installer::EndSwitch();
      setup::ConsoleLog(u"(!) " + WhatOf(e));
      return false;
    }
  }

  void EndSwitch() override { installer::EndSwitch(); }

  void DiscardStaging(const std::u16string& staging) override { DiscardStagingFolder(staging); }

  void InstallIconFont(bool allUsers) override {
    try {
      if (!vexa::FontInstalled(std::u16string(kIconFontFamily))) {
        tvr::InstallFont(u"font_segoe", u"SegoeIcons.ttf", u"Segoe Fluent Icons (TrueType)", allUsers);
      }
    } catch (const std::exception& e) {
      // The windows fall back to the font carried in the installer; not an install failure.
      setup::ConsoleLog(u"(!) The icon font was not installed: " + WhatOf(e));
    }
  }

  std::u16string UserShellFolder(int index) override { return tvr::GetUserShellFolder(index); }
  std::u16string CommonShellFolder(int index) override { return tvr::GetCommonShellFolder(index); }

  void CreateShortcutIn(const std::u16string& folder) override {
    if (folder.empty()) {
      // An unnamed shell folder would put the link at the root of the current drive.
      setup::ConsoleLog(u"(!) The shortcut was not created: the system names no folder for it.");
      return;
    }
    try {
      installer::CreateShortcutIn(folder);
      setup::Log(u"Shortcut created in " + folder);
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) The shortcut was not created: " + WhatOf(e));
    }
  }

  void RegisterAppModel(bool global) override {
    tvr::TAppRegistration registration;
    registration.SetAppUserModelID(std::u16string(setup::config::ModelID));
    registration.SetAppExecutable(AppInfo.Calculate_RunURI());
    registration.SetAppName(std::u16string(setup::config::ProgramName));
    registration.SetAppIconPath(AppInfo.Calculate_IconPathString_Model());
    registration.SetAppDescription(std::u16string(setup::config::ProgramDescription));
    registration.SetAppStartingDirectory(AppInfo.InstallPath);
    registration.SetAppLaunchArguments(u"");
    registration.SetAppShowInSettings(setup::config::AppShowInSettings ? tvr::TWinBoolean::WinTrue
                                                                       : tvr::TWinBoolean::WinFalse);
    registration.SetRegistrationOptions({tvr::TRegistrationOption::StartMenu, tvr::TRegistrationOption::Registry});
    setup::LogFailure([&] { registration.RegisterApp(global); });
    setup::Log(global ? u"App registered for all users" : u"App registered for this user");
  }

  void WriteUninstallRecord() override {
    setup::LogFailure([] { installer::WriteUninstallRecord(); });
    setup::Log(u"Uninstall record written");
  }

  std::u16string BeforeInstallHook() override { return hooks::BeforeInstallHook(); }
  std::u16string AfterInstallHook() override { return hooks::AfterInstallHook(); }
};

}  // namespace

std::vector<std::pair<std::u16string, std::span<const uint8_t>>> MappedFilesInFolder() {
  std::vector<std::pair<std::u16string, std::span<const uint8_t>>> files;
  const std::u16string folder = tvr::IncludeTrailingPathDelimiter(AppInfo.InstallPath);
  for (const auto& [name, destination] : setup::config::ResourceMap) {
    const std::u16string target = setup::ExpandInstallPath(destination);
    if (!tvr::StartsWith(tvr::FoldPathCase(target), tvr::FoldPathCase(folder))) continue;
    files.emplace_back(target.substr(folder.size()), tvr::ResourceBytes(std::u16string(name)));
  }
  return files;
}

void SetExtractProgress(std::function<void(uint64_t done, uint64_t total)> progress) {
  ExtractProgress() = std::move(progress);
}

std::u16string WhyPayloadRefused() {
  try {
    CheckPayloadEntries();
    return {};
  } catch (const std::exception& e) {
    return DescribePayloadError(e);
  }
}

bool VolumeHasHardLinks(const std::u16string& folder) {
  wchar_t volume[MAX_PATH + 1];
  DWORD flags = 0;
  return tvr::DirectoryExists(folder) &&
         ::GetVolumePathNameW(tvr::W(tvr::IncludeTrailingPathDelimiter(folder)), volume, MAX_PATH + 1) &&
         ::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_SUPPORTS_HARD_LINKS);
}

TSpaceCheck CheckInstallSpace(const std::u16string& installFolder) {
  std::vector<uint64_t> sizes;
  std::set<std::u16string> folders;
  // What an update takes over by hard link costs no room; on a volume without links it is copied.
  const std::set<std::u16string> kept = VolumeHasHardLinks(installFolder) ? FilesLikelyUnchanged(installFolder)
                                                                          : std::set<std::u16string>{};
  try {
    for (const TPayloadItem& item : PayloadItems()) {
      if (!item.folder && kept.count(tvr::FoldPathCase(item.path))) continue;
      sizes.push_back(item.size);
      folders.insert(tvr::FoldPathCase(item.folder ? item.path : tvr::ExtractFileDir(item.path)));
    }
  } catch (const std::exception&) {
    // The payload's own checks report it.
  }
  for (const auto& file : MappedFilesInFolder()) sizes.push_back(file.second.size());
  if (AppInfo.EnableUninstaller) {
    try {
      sizes.push_back(EmbeddedUninstaller().Size());
      if (AppInfo.KeepInstaller) sizes.push_back(KeptInstallerLine().size);
    } catch (const std::exception&) {
    }
  }
  // The volume is asked through the nearest folder that exists.
  std::u16string existing = tvr::ExcludeTrailingPathDelimiter(installFolder);
  while (!existing.empty() && !tvr::DirectoryExists(existing)) {
    const std::u16string parent = tvr::ExtractFileDir(existing);
    existing = parent == existing ? std::u16string() : parent;
  }
  TSpaceCheck check;
  ULARGE_INTEGER available{}, total{}, free{};
  const std::u16string probe = tvr::IncludeTrailingPathDelimiter(existing);
  check.known = !existing.empty() && ::GetDiskFreeSpaceExW(tvr::W(probe), &available, &total, &free);
  check.available = available.QuadPart;
  uint64_t cluster = 4096;
  wchar_t volume[MAX_PATH + 1];
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (check.known && ::GetVolumePathNameW(tvr::W(probe), volume, MAX_PATH + 1)) {
    check.volume = tvr::FromW(volume);
    if (::GetDiskFreeSpaceW(volume, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
        sectorsPerCluster * bytesPerSector > 0) {
      cluster = uint64_t{sectorsPerCluster} * bytesPerSector;
    }
  }
  check.needed = RequiredInstallBytes(sizes, folders.size(), cluster);
  return check;
}

TEmbeddedUninstaller EmbeddedUninstaller() {
  return TEmbeddedUninstaller(tvr::ResourceBytes(std::u16string(setup::config::UninstallerResource)));
}

bool PayloadCanBeInstalled() { return WindowsInstallActions().CheckPayload(); }

void CreateShortcutIn(const std::u16string& folder) {
  std::u16string iconPath;
  int32_t iconIndex = 0;
  tvr::SplitIconLocation(AppInfo.Calculate_IconPathString(), iconPath, iconIndex);
  const std::u16string link =
      tvr::IncludeTrailingPathDelimiter(folder) + std::u16string(setup::config::ProgramName) + u".lnk";
  tvr::CreateShortcut(AppInfo.Calculate_RunURI(), link, AppInfo.InstallPath,
                      std::u16string(setup::config::ProgramDescription), u"", iconPath, iconIndex);
}

size_t LongestInstalledFile() {
  static const size_t longest = [] {
    size_t n = std::max({setup::kUninstallExe.size(), kKeptInstallerExe.size(), setup::kInstallManifestName.size()});
    try {
      for (const TPayloadItem& item : PayloadItems()) n = std::max(n, item.path.size() + (item.folder ? 1 : 0));
    } catch (const std::exception&) {
      // A payload that cannot be read is step 1's to report.
    }
    return n;
  }();
  return longest;
}

void DoInstallStep(int step) {
  static constexpr const char16_t* kNames[] = {u"Prepare", u"Export", u"Extract", u"Write", u"Verify"};
  const bool named = step >= 1 && step <= 5;
  const std::u16string before = InstallError;
  if (named) {
    // Steps 1 to 4 do nothing once an error code is stored.
    setup::Log(u"Step " + tvr::IntToText(step) + u" (" + kNames[step - 1] + u")" +
               (before.empty() || step == 5 ? u" started" : u" skipped after " + before));
  }
  WindowsInstallActions actions;
  RunInstallStep(step, actions, TResourceMap(setup::config::ResourceMap.data(), setup::config::ResourceMap.size()));
  if (named && (before.empty() || step == 5)) {
    setup::Log(u"Step " + tvr::IntToText(step) +
               (InstallError != before ? u" failed: " + InstallError : std::u16string(u" done")));
  }
}

}  // namespace installer
