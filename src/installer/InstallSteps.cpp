#include "installer/InstallSteps.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>

#include "installer/InstallRecord.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/InstallHooks.h"
#include "installer/logic/InstallPipeline.h"
#include "setup/Console.h"
#include "setup/InstallFolder.h"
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
#include "system/WinText_win.h"
#include "ui/ThemeManager.h"
#include "zip/FileSink.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtract.h"

namespace installer {
namespace {

constexpr std::u16string_view kIconFontFamily = u"Segoe Fluent Icons";

std::u16string WhatOf(const std::exception& e) { return tvr::Utf8ToUtf16(e.what()); }

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Every file the installation places in its folder: the payload's entries (as its central
// directory describes them; extraction checked each against it), mapped resources that land in
// the folder, and the uninstaller.
std::vector<TManifestFile> PlacedFiles() {
  std::vector<TManifestFile> files;
  const tvr::zip::ZipArchive payload =
      tvr::zip::ZipArchive::OpenMemory(tvr::ResourceBytes(std::u16string(config::PayloadResource)));
  for (const tvr::zip::ZipEntry& entry : payload.Entries()) {
    if (entry.IsFolder()) continue;
    files.push_back({tvr::ReplaceAll(entry.name, u"/", u"\\"), entry.uncompressedSize, entry.crc32});
  }
  const std::u16string folder = tvr::IncludeTrailingPathDelimiter(AppInfo.InstallPath);
  for (const auto& [name, destination] : config::ResourceMap) {
    const std::u16string target = ExpandInstallPath(destination);
    if (!tvr::StartsWith(tvr::UpperAscii(target), tvr::UpperAscii(folder))) continue;
    const std::span<const uint8_t> bytes = tvr::ResourceBytes(std::u16string(name));
    files.push_back({target.substr(folder.size()), bytes.size(), Crc32Of(AsText(bytes))});
  }
  if (AppInfo.EnableUninstaller) {
    const std::span<const uint8_t> bytes = tvr::ResourceBytes(std::u16string(config::UninstallerResource));
    files.push_back({std::u16string(kUninstallExe), bytes.size(), Crc32Of(AsText(bytes))});
  }
  return files;
}

class WindowsInstallActions final : public TInstallActions {
 public:
  bool CheckPayload() override {
    std::span<const uint8_t> bytes;
    try {
      bytes = tvr::ResourceBytes(std::u16string(config::PayloadResource));
    } catch (const std::exception&) {
      return true;  // a missing payload is step 2's to report
    }
    try {
      tvr::zip::ValidateArchive(tvr::zip::ZipArchive::OpenMemory(bytes));
      return true;
    } catch (const std::exception& e) {
      ConsoleLog(u"(!) The payload cannot be installed: " + WhatOf(e));
      return false;
    }
  }

  bool PrepareFolder(const std::u16string& folder) override {
    if (const std::u16string why = WhyFolderRefused(folder); !why.empty()) {
      ConsoleLog(u"(!) The install folder is not emptied: " + why);
      return false;
    }
    const TFolderVerdict verdict = CheckInstallFolder(folder);
    if (verdict.holds == TFolderHolds::SomethingElse) {
      ConsoleLog(u"(!) The install folder is not emptied: " + folder + u" does not hold this application (" +
                 verdict.why + u")");
      return false;
    }
    if (verdict.holds == TFolderHolds::OurInstallation) {
      const tvr::TRemovalResult removal = RemoveInstallation(folder);
      if (removal.refused) {
        ConsoleLog(u"(!) The install folder is not emptied: " + removal.reason);
        return false;
      }
      if (!removal.failed.empty()) {
        ConsoleLog(u"(!) Cannot delete " + removal.failed.front());
        return false;
      }
    }
    return CreateFolders(folder);
  }

  bool WriteManifest(bool withFiles) override {
    try {
      TInstallManifest manifest;
      manifest.product = ProductIdentity();
      manifest.version = config::AppVersion.ToString();
      manifest.kind = AppInfo.InstallPick == TInstallPick::AllUser ? TInstallSupport::AllUser : TInstallSupport::ThisUser;
      const TInstallPath normal = NormalizeInstallPath(AppInfo.InstallPath);
      manifest.folder = normal.ok() ? normal.path : AppInfo.InstallPath;
      if (withFiles) manifest.files = PlacedFiles();
      WriteInstallManifest(AppInfo.InstallPath, manifest);
      return true;
    } catch (const std::exception& e) {
      ConsoleLog(u"(!) " + WhatOf(e));
      return false;
    }
  }

  bool SaveResource(const std::u16string& name, const std::u16string& file) override {
    try {
      tvr::SaveResourceToFile(name, file);
      return true;
    } catch (const std::exception& e) {
      ConsoleLog(u"(!) " + WhatOf(e));
      return false;
    }
  }

  bool ExtractZip(const std::u16string& zip, const std::u16string& folder) override {
    std::u16string why;
    if (ExtractZipFile(zip, folder, &why)) return true;
    ConsoleLog(u"(!) " + why);
    return false;
  }

  bool DirectoryExists(const std::u16string& folder) override { return tvr::DirectoryExists(folder); }

  bool CreateFolders(const std::u16string& folder) override {
    try {
      tvr::zip::PlatformFileSink().CreateFolders(folder);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  bool CopyToTarget(const std::u16string& from, const std::u16string& to) override {
    return ::CopyFileW(tvr::W(from), tvr::W(to), FALSE) != 0;
  }

  void InstallIconFont(bool allUsers) override {
    try {
      if (!vexa::FontInstalled(std::u16string(kIconFontFamily))) {
        tvr::InstallFont(u"font_segoe", u"SegoeIcons.ttf", u"Segoe Fluent Icons (TrueType)", allUsers);
      }
    } catch (const std::exception& e) {
      // The windows fall back to the font carried in the installer; not an install failure.
      ConsoleLog(u"(!) The icon font was not installed: " + WhatOf(e));
    }
  }

  std::u16string UserShellFolder(int index) override { return tvr::GetUserShellFolder(index); }
  std::u16string CommonShellFolder(int index) override { return tvr::GetCommonShellFolder(index); }

  void CreateShortcutIn(const std::u16string& folder) override {
    if (folder.empty()) {
      // An unnamed shell folder would put the link at the root of the current drive.
      ConsoleLog(u"(!) The shortcut was not created: the system names no folder for it.");
      return;
    }
    try {
      installer::CreateShortcutIn(folder);
    } catch (const std::exception& e) {
      ConsoleLog(u"(!) The shortcut was not created: " + WhatOf(e));
    }
  }

  void RegisterAppModel(bool global) override {
    tvr::TAppRegistration registration;
    registration.SetAppUserModelID(std::u16string(config::ModelID));
    registration.SetAppExecutable(AppInfo.Calculate_RunURI());
    registration.SetAppName(std::u16string(config::ProgramName));
    registration.SetAppIconPath(AppInfo.Calculate_IconPathString_Model());
    registration.SetAppDescription(std::u16string(config::ProgramDescription));
    registration.SetAppStartingDirectory(AppInfo.InstallPath);
    registration.SetAppLaunchArguments(u"");
    registration.SetAppShowInSettings(config::AppShowInSettings ? tvr::TWinBoolean::WinTrue : tvr::TWinBoolean::WinFalse);
    registration.SetRegistrationOptions({tvr::TRegistrationOption::StartMenu, tvr::TRegistrationOption::Registry});
    registration.RegisterApp(global);
  }

  void WriteUninstallRecord() override { installer::WriteUninstallRecord(); }

  std::u16string BeforeInstallHook() override { return config::BeforeInstallHook(); }
  std::u16string AfterInstallHook() override { return config::AfterInstallHook(); }
};

}  // namespace

bool SaveResourceToFile(const std::u16string& name, const std::u16string& file) {
  try {
    tvr::SaveResourceToFile(name, file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ExtractZipFile(const std::u16string& zip, const std::u16string& destination, std::u16string* why) {
  if (!tvr::FileExists(zip)) {
    if (why) *why = u"The payload copy is missing: " + zip;
    return false;
  }
  bool extracted = false;
  if (destination.empty()) {
    // An empty destination would extract into the root of the current drive.
    if (why) *why = u"No install folder to extract into.";
  } else {
    try {
      const tvr::zip::ZipArchive archive = tvr::zip::ZipArchive::OpenFile(zip);
      tvr::zip::ValidateArchive(archive);
      tvr::zip::ExtractAll(archive, tvr::IncludeTrailingPathDelimiter(destination));
      extracted = true;
    } catch (const std::exception& e) {
      if (why) *why = u"Extracting the payload failed: " + WhatOf(e);
    }
  }
  // The archive is closed by now: its copy goes whatever the outcome.
  if (!::DeleteFileW(tvr::W(zip)) && tvr::FileExists(zip)) {
    if (extracted && why) *why = u"Cannot delete the payload copy " + zip;
    return false;
  }
  return extracted;
}

void CreateShortcutIn(const std::u16string& folder) {
  std::u16string iconPath;
  int32_t iconIndex = 0;
  tvr::SplitIconLocation(AppInfo.Calculate_IconPathString(), iconPath, iconIndex);
  const std::u16string link = tvr::IncludeTrailingPathDelimiter(folder) + std::u16string(config::ProgramName) + u".lnk";
  tvr::CreateShortcut(AppInfo.Calculate_RunURI(), link, AppInfo.InstallPath, std::u16string(config::ProgramDescription),
                      u"", iconPath, iconIndex);
}

size_t LongestInstalledFile() {
  static const size_t longest = [] {
    size_t n = std::max(kUninstallExe.size(), kInstallManifestName.size());
    try {
      const tvr::zip::ZipArchive payload =
          tvr::zip::ZipArchive::OpenMemory(tvr::ResourceBytes(std::u16string(config::PayloadResource)));
      for (const tvr::zip::ZipEntry& entry : payload.Entries()) n = std::max(n, entry.name.size());
    } catch (const std::exception&) {
      // A payload that cannot be read is step 1's to report.
    }
    return n;
  }();
  return longest;
}

void DoInstallStep(int step) {
  WindowsInstallActions actions;
  RunInstallStep(step, actions, TResourceMap(config::ResourceMap.data(), config::ResourceMap.size()));
}

}  // namespace installer
