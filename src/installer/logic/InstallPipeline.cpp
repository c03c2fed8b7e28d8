#include "installer/logic/InstallPipeline.h"

#include <exception>
#include <functional>

#include "installer/logic/AppInfo.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/InstallerShared.h"
#include "system/ShellFolders.h"
#include "system/Text.h"

namespace installer {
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
  // A payload that could never be extracted must not cost the previous installation its files.
  if (!Succeeds([&] { return actions.CheckPayload(); })) {
    InstallError = u"UNZIP_INSTALLDIR";
  } else if (!AppInfo.InstallPath.empty() && !Succeeds([&] {
               return actions.PrepareFolder(AppInfo.InstallPath) && actions.WriteManifest(false);
             })) {
    InstallError = u"CREATE_DIR";
  }
  RunHook([&] { return actions.BeforeInstallHook(); });
}

void Export(TInstallActions& actions, TResourceMap resourceMap) {
  const std::u16string payload(config::PayloadResource);
  if (!Succeeds([&] { return actions.SaveResource(payload, TempFolder + payload); })) {
    InstallError = u"SAVE_INSTALLDIR";
  }
  for (const auto& [name, destination] : resourceMap) {
    const std::u16string resource(name);
    if (!Succeeds([&] { return actions.SaveResource(resource, TempFolder + resource); })) {
      InstallError = u"SAVE_RES_MAP";
    }
  }
}

void Extract(TInstallActions& actions, TResourceMap resourceMap) {
  const std::u16string payload = TempFolder + std::u16string(config::PayloadResource);
  if (!Succeeds([&] { return actions.ExtractZip(payload, AppInfo.InstallPath); })) {
    InstallError = u"UNZIP_INSTALLDIR";
  }
  for (const auto& [name, destination] : resourceMap) {
    const std::u16string target = ExpandInstallPath(destination);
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

void Write(TInstallActions& actions) {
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

  if (AppInfo.EnableUninstaller) {
    const std::u16string target = tvr::IncludeTrailingPathDelimiter(AppInfo.InstallPath) + std::u16string(kUninstallExe);
    if (!Succeeds([&] { return actions.SaveResource(std::u16string(config::UninstallerResource), target); })) {
      InstallError = u"EXTRACT_UNINSTALLER";
    }
  }

  // Before the record: an installation in the list of programs is one that knows itself.
  if (!AppInfo.InstallPath.empty() && !Succeeds([&] { return actions.WriteManifest(true); })) {
    InstallError = u"CREATE_MANIFEST";
  }

  if (AppInfo.EnableRegistry) {
    try {
      actions.WriteUninstallRecord();
    } catch (...) {
      InstallError = u"CREATE_REGISTRY";
    }
  }
  RunHook([&] { return actions.AfterInstallHook(); });
}

void Verify(TInstallActions& actions) {
  if (!AppInfo.InstallPath.empty() && !Succeeds([&] { return actions.DirectoryExists(AppInfo.InstallPath); })) {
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
}

}  // namespace installer
