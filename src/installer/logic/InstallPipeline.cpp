#include "installer/logic/InstallPipeline.h"

#include <exception>
#include <functional>
#include <utility>

#include "installer/logic/AppInfo.h"
#include "installer/logic/StagedInstall.h"
#include "setup/logic/InstallerShared.h"
#include "system/ShellFolders.h"
#include "system/Text.h"

namespace installer {

std::u16string StagingFolder;

namespace {

void RunHook(const std::function<std::u16string()>& hook) {
  try {
    const std::u16string text = hook();
    if (!text.empty()) InstallError = u"CPI_" + text;
  } catch (...) {
    InstallError = u"CPI_EXEPT";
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

void Prepare(TInstallActions& actions) {
  // A payload that could never be extracted must not cost the previous installation anything.
  if (!Succeeds([&] { return actions.CheckPayload(); })) {
    InstallError = u"UNZIP_INSTALLDIR";
  } else if (!AppInfo.InstallPath.empty()) {
    const std::u16string& folder = AppInfo.InstallPath;
    // The previous installation is only looked at here (or put back where a dead run left it).
    if (!Succeeds([&] { return actions.RepairInterruptedRuns(folder) && actions.CheckInstallFolder(folder); })) {
      InstallError = u"CREATE_DIR";
    } else if (!Succeeds([&] { return actions.CheckFreeSpace(folder); })) {
      InstallError = u"DISK_SPACE";
    } else {
      try {
        StagingFolder = actions.CreateStaging(folder);
      } catch (...) {
        StagingFolder.clear();
      }
      if (StagingFolder.empty()) InstallError = u"CREATE_DIR";
    }
  }
  RunHook([&] { return actions.BeforeInstallHook(); });
}

void Export(TInstallActions& actions, TResourceMap resourceMap) {
  // The payload is extracted from the installer's own file: only mapped resources are saved.
  if (!Succeeds([&] { return actions.OpenPayload(); })) InstallError = u"SAVE_INSTALLDIR";
  for (const auto& [name, destination] : resourceMap) {
    const std::u16string resource(name);
    if (!Succeeds([&] { return actions.SaveResource(resource, TempFolder + resource); })) {
      InstallError = u"SAVE_RES_MAP";
    }
  }
}

void Extract(TInstallActions& actions, TResourceMap resourceMap) {
  if (StagingFolder.empty() || !Succeeds([&] { return actions.ExtractPayload(StagingFolder); })) {
    InstallError = u"UNZIP_INSTALLDIR";
  }
  for (const auto& [name, destination] : resourceMap) {
    // Files for the install folder go into the staging folder with the rest.
    const std::u16string target =
        StagedTarget(setup::ExpandInstallPath(destination), AppInfo.InstallPath, StagingFolder);
    const std::u16string folder = tvr::ExtractFileDir(target);
    const bool folderReady = Succeeds([&] { return actions.DirectoryExists(folder) || actions.CreateFolders(folder); });
    if (!folderReady) {
      InstallError = u"UNZIP_RES_MAP_DIR";
      return;
    }
    if (!Succeeds([&] { return actions.CopyToTarget(TempFolder + std::u16string(name), target); })) {
      InstallError = u"UNZIP_RES_MAP";
    }
  }
}

// The staged installation made whole: the uninstaller and the manifest that lists every file.
void Complete(TInstallActions& actions) {
  if (AppInfo.EnableUninstaller) {
    const std::u16string target =
        tvr::IncludeTrailingPathDelimiter(StagingFolder) + std::u16string(setup::kUninstallExe);
    if (!Succeeds([&] { return actions.WriteUninstaller(target); })) {
      // The staging folder is discarded; a manifest over the same damaged resource would fail
      // too and hide this code.
      InstallError = u"EXTRACT_UNINSTALLER";
      return;
    }
  }
  if (!Succeeds([&] { return actions.WriteManifest(StagingFolder); })) InstallError = u"CREATE_MANIFEST";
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
      InstallError = u"MODEL_ID_REG";
    }
  }

  if (AppInfo.EnableRegistry) {
    try {
      actions.WriteUninstallRecord();
    } catch (...) {
      InstallError = u"CREATE_REGISTRY";
    }
  }
}

void Write(TInstallActions& actions) {
  if (!StagingFolder.empty()) Complete(actions);
  // Only a complete installation is switched in; everything after it describes what is on disk.
  if (InstallError.empty() && !StagingFolder.empty()) {
    if (!Succeeds([&] { return actions.SwitchIn(AppInfo.InstallPath, StagingFolder); })) {
      InstallError = u"CREATE_DIR";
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
    InstallError = u"FINAL_NOT_FOUND";
  }
}

}  // namespace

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
