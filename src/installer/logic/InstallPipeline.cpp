#include "installer/logic/InstallPipeline.h"

#include <exception>
#include <functional>
#include <utility>

#include "installer/logic/AppInfo.h"
#include "installer/logic/StagedInstall.h"
#include "setup/logic/ErrorCode.h"
#include "setup/logic/InstallerShared.h"
#include "system/ShellFolders.h"
#include "system/Text.h"

namespace installer {

namespace errors = setup::errors;

std::u16string StagingFolder;

namespace {

void RunHook(const std::function<std::u16string()>& hook) {
  try {
    const std::u16string text = hook();
    if (!text.empty()) InstallError = std::u16string(errors::kHookPrefix) + text;
  } catch (...) {
    InstallError = errors::kHookRaised;
  }
}

// A failure that raises instead of answering false still counts as a failure.
template <typename Action>
bool Succeeds(Action action) {
  try {
    return action();
  } catch (...) {
    return false;
  }
}

// One of step 1's checks and the code its failure leaves.
struct TInstallCheck {
  const char16_t* error;
  bool ofFolder;  // looks at the install folder: needs one, and every earlier check of it passed
  bool (*passes)(TInstallChecks& checks, const std::u16string& folder);
};

constexpr TInstallCheck kInstallChecks[] = {
    // A payload that could never be extracted must not cost the previous installation anything.
    {errors::kUnzipInstallDir, false, [](TInstallChecks& c, const std::u16string&) { return c.CheckPayload(); }},
    // The previous installation is only looked at here (or put back where a dead run left it).
    {errors::kCreateDir, true, [](TInstallChecks& c, const std::u16string& f) { return c.RepairInterruptedRuns(f); }},
    // An update over another version (or none) is refused before the folder is judged further.
    {errors::kUpdateBase, true, [](TInstallChecks& c, const std::u16string& f) { return c.CheckUpdateBase(f); }},
    {errors::kCreateDir, true, [](TInstallChecks& c, const std::u16string& f) { return c.CheckInstallFolder(f); }},
    {errors::kDiskSpace, true, [](TInstallChecks& c, const std::u16string& f) { return c.CheckFreeSpace(f); }},
};

void Prepare(TInstallActions& actions) {
  const std::u16string& folder = AppInfo.InstallPath;
  InstallError = RunInstallChecks(actions, folder, TCheckRun::StopAtFirst);
  if (InstallError.empty() && !folder.empty()) {
    try {
      StagingFolder = actions.CreateStaging(folder);
    } catch (...) {
      StagingFolder.clear();
    }
    if (StagingFolder.empty()) InstallError = errors::kCreateDir;
  }
  RunHook([&] { return actions.BeforeInstallHook(); });
}

void Export(TInstallActions& actions, TResourceMap resourceMap) {
  // The payload is extracted from the installer's own file: only mapped resources are saved.
  if (!Succeeds([&] { return actions.OpenPayload(); })) InstallError = errors::kSaveInstallDir;
  for (const auto& [name, destination] : resourceMap) {
    const std::u16string resource(name);
    if (!Succeeds([&] { return actions.SaveResource(resource, TempFolder + resource); })) {
      InstallError = errors::kSaveResMap;
    }
  }
}

void Extract(TInstallActions& actions, TResourceMap resourceMap) {
  if (StagingFolder.empty() || !Succeeds([&] { return actions.ExtractPayload(StagingFolder); })) {
    InstallError = errors::kUnzipInstallDir;
  }
  for (const auto& [name, destination] : resourceMap) {
    // Files for the install folder go into the staging folder with the rest.
    const std::u16string target =
        StagedTarget(setup::ExpandInstallPath(destination), AppInfo.InstallPath, StagingFolder);
    const std::u16string folder = tvr::ExtractFileDir(target);
    const bool folderReady = Succeeds([&] { return actions.DirectoryExists(folder) || actions.CreateFolders(folder); });
    if (!folderReady) {
      InstallError = errors::kUnzipResMapDir;
      return;
    }
    if (!Succeeds([&] { return actions.CopyToTarget(TempFolder + std::u16string(name), target); })) {
      InstallError = errors::kUnzipResMap;
    }
  }
}

// The staged installation made whole: the uninstaller, the kept installer and the manifest that
// lists every file.
void Complete(TInstallActions& actions) {
  if (AppInfo.EnableUninstaller) {
    const std::u16string target =
        tvr::IncludeTrailingPathDelimiter(StagingFolder) + std::u16string(setup::kUninstallExe);
    if (!Succeeds([&] { return actions.WriteUninstaller(target); })) {
      // The staging folder is discarded; a manifest over the same damaged resource would fail
      // too and hide this code.
      InstallError = errors::kExtractUninstaller;
      return;
    }
    const std::u16string kept =
        tvr::IncludeTrailingPathDelimiter(StagingFolder) + std::u16string(kKeptInstallerExe);
    if (AppInfo.KeepInstaller && !Succeeds([&] { return actions.KeepInstaller(kept); })) {
      InstallError = errors::kExtractUninstaller;
      return;
    }
  }
  if (!Succeeds([&] { return actions.WriteManifest(StagingFolder); })) InstallError = errors::kCreateManifest;
}

// After the switch, under its lock: what points at the installation, the record last.
void Register(TInstallActions& actions) {
  actions.InstallIconFont(AppInfo.InstallPick == TInstallPick::AllUser);

  if (AppInfo.AllowCreateShortcut) {
    const bool user = AppInfo.InstallPick == TInstallPick::User;
    if (AppInfo.CreateStartMenu) {
      actions.CreateShortcutIn(user ? actions.UserShellFolder(tvr::kUserPrograms)
                                    : actions.CommonShellFolder(tvr::kCommonPrograms));
    }
    if (AppInfo.CreateDesktop) {
      actions.CreateShortcutIn(user ? actions.UserShellFolder(tvr::kUserDesktop)
                                    : actions.CommonShellFolder(tvr::kCommonDesktop));
    }
  }

  if (AppInfo.HasAppModelID()) {
    try {
      actions.RegisterAppModel(AppInfo.InstallPick == TInstallPick::AllUser);
    } catch (...) {
      InstallError = errors::kModelIdReg;
    }
  }

  if (AppInfo.EnableRegistry) {
    try {
      actions.WriteUninstallRecord();
    } catch (...) {
      InstallError = errors::kCreateRegistry;
    }
  }
}

void Write(TInstallActions& actions) {
  if (!StagingFolder.empty()) Complete(actions);
  // Only a complete installation is switched in; everything after it describes what is on disk.
  if (InstallError.empty() && !StagingFolder.empty()) {
    if (!Succeeds([&] { return actions.SwitchIn(AppInfo.InstallPath, StagingFolder); })) {
      InstallError = errors::kCreateDir;
    } else {
      StagingFolder.clear();
      struct EndSwitchOnExit {
        TInstallActions& actions;
        ~EndSwitchOnExit() { actions.EndSwitch(); }
      } endSwitch{actions};
      Register(actions);
    }
  }
  RunHook([&] { return actions.AfterInstallHook(); });
}

void Verify(TInstallActions& actions) {
  // After a failure the folder is missing because the failure was rolled back (a fresh install
  // leaves none): the earlier code says what went wrong and stays.
  if (InstallError.empty() && !AppInfo.InstallPath.empty() &&
      !Succeeds([&] { return actions.DirectoryExists(AppInfo.InstallPath); })) {
    InstallError = errors::kFinalNotFound;
  }
}

}  // namespace

std::u16string RunInstallChecks(TInstallChecks& checks, const std::u16string& folder, TCheckRun run) {
  std::u16string error;
  bool folderRefused = folder.empty();
  for (const TInstallCheck& check : kInstallChecks) {
    if (check.ofFolder && folderRefused) continue;
    if (Succeeds([&] { return check.passes(checks, folder); })) continue;
    if (error.empty()) error = check.error;
    if (run == TCheckRun::StopAtFirst) break;
    folderRefused = folderRefused || check.ofFolder;
  }
  return error;
}

setup::TExitCode InstallExitCode(std::u16string_view error) {
  if (error.empty()) return setup::TExitCode::Success;
  return error == errors::kUpdateBase ? setup::TExitCode::NotUpdateBase : setup::TExitCode::Failed;
}

void RunInstallStep(int step, TInstallActions& actions, TResourceMap resourceMap) {
  if (step == 5) {
    Verify(actions);
    return;
  }
  if (step < 1 || step > 4 || !InstallError.empty()) return;
  switch (step) {
    case 1: Prepare(actions); break;
    case 2: Export(actions, resourceMap); break;
    case 3: Extract(actions, resourceMap); break;
    case 4: Write(actions); break;
    default: break;
  }
  if (!InstallError.empty() && !StagingFolder.empty()) {
    const std::u16string staging = std::exchange(StagingFolder, std::u16string());
    try {
      actions.DiscardStaging(staging);
    } catch (...) {
      // What stays is a leftover of a run that ended: the next run removes it.
    }
  }
}

}  // namespace installer
