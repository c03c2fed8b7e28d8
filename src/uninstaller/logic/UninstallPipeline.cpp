#include "uninstaller/logic/UninstallPipeline.h"

#include <functional>

#include "system/ShellFolders.h"
#include "uninstaller/logic/AppInfo.h"

namespace uninstaller {
namespace {

void RunHook(const std::function<std::u16string()>& hook) {
  try {
    const std::u16string text = hook();
    if (!text.empty()) UninstallError = u"CPI_" + text;
  } catch (...) {
    UninstallError = u"CPI_EXEPT";
  }
}

// Runs action; any error it raises leaves code.
template <typename Action>
void Recording(const char16_t* code, Action action) {
  try {
    action();
  } catch (...) {
    UninstallError = code;
  }
}

// The link "Pelinor.lnk" in the desktop or Start-menu folder of the installation's type.
void DeleteShortcut(TUninstallActions& actions, int userFolder, int commonFolder) {
  Recording(u"DELETE_SHORTCUT", [&] {
    const std::u16string folder =
        AppInfo.UserInstall ? actions.UserShellFolder(userFolder) : actions.CommonShellFolder(commonFolder);
    // An unnamed shell folder would point at "\Pelinor.lnk" in the root of the current drive.
    if (!folder.empty()) actions.DeleteShortcutIn(folder);
  });
}

// A refused folder counts as a failure; files left in use do not.
void RemoveTree(TUninstallActions& actions, const std::u16string& folder, const char16_t* code) {
  if (folder.empty()) return;
  Recording(code, [&] {
    if (actions.DirectoryExists(folder) && actions.RemoveTree(folder) == TTreeRemoval::Refused) {
      throw TTreeRemoval::Refused;
    }
  });
}

void Prepare(TUninstallActions& actions) {
  RunHook([&] { return actions.BeforeUninstallHook(); });
  if (!AppInfo.HasAppModelID()) {
    DeleteShortcut(actions, tvr::kUserPrograms, tvr::kCommonPrograms);
  }
  DeleteShortcut(actions, tvr::kUserDesktop, tvr::kCommonDesktop);
  // The registration's own removal deletes the Start-menu link that bears its name.
  if (AppInfo.HasAppModelID()) {
    Recording(u"MODEL_ID_UNREG", [&] { actions.UnregisterAppModel(AppInfo.UserInstall); });
  }
}

void DeleteFiles(TUninstallActions& actions) {
  RemoveTree(actions, AppInfo.InstallPath, u"DELETE_FILES");
  if (AppInfo.RemoveProgramData) RemoveTree(actions, AppInfo.AppDataPath, u"DELETE_DATA");
}

void RemoveConfig(TUninstallActions& actions) {
  Recording(u"REMOVE_REGISTRY", [&] { actions.RemoveUninstallRecord(AppInfo.UserInstall); });
  RunHook([&] { return actions.AfterUninstallHook(); });
}

}  // namespace

void RunUninstallStep(int step, TUninstallActions& actions) {
  switch (step) {
    case 1: Prepare(actions); break;
    case 2: DeleteFiles(actions); break;
    case 3: RemoveConfig(actions); break;
    default: break;
  }
}

}  // namespace uninstaller
