#include "uninstaller/logic/UninstallPipeline.h"

#include <functional>

#include "setup/logic/ErrorCode.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/InstallerShared.h"
#include "system/PathTemplates.h"
#include "system/ShellFolders.h"
#include "system/Text.h"
#include "uninstaller/logic/UninstallRun.h"

namespace uninstaller {

namespace {

namespace config = setup::config;
namespace errors = setup::errors;

void RunHook(TUninstallRun& run, const std::function<std::u16string()>& hook) {
  try {
    const std::u16string text = hook();
    if (!text.empty()) run.UninstallError = std::u16string(errors::kHookPrefix) + text;
  } catch (...) {
    run.UninstallError = errors::kHookRaised;
  }
}

// Runs action; any error it raises leaves code.
template <typename Action>
bool Recording(TUninstallRun& run, std::u16string_view code, Action action) {
  try {
    action();
    return true;
  } catch (...) {
    run.UninstallError = code;
    return false;
  }
}

void Left(TUninstallRun& run, TUninstallActions& actions, std::u16string_view code, const std::u16string& path) {
  run.UninstallError = code;
  run.UninstallOutcome.left.push_back({false, path});
  actions.Log(u"(!) Not deleted: " + path);
}

// The link "Pelinor.lnk" in the desktop or Start-menu folder of the installation's type.
void DeleteShortcut(TUninstallRun& run, TUninstallActions& actions, int userFolder, int commonFolder) {
  std::u16string folder;
  const bool deleted = Recording(run, errors::kDeleteShortcut, [&] {
    folder = run.AppInfo.UserInstall ? actions.UserShellFolder(userFolder) : actions.CommonShellFolder(commonFolder);
    // An unnamed shell folder would point at "\Pelinor.lnk" in the root of the current drive.
    if (!folder.empty()) actions.DeleteShortcutIn(folder);
  });
  if (!deleted && !folder.empty()) {
    Left(run, actions, errors::kDeleteShortcut,
         tvr::IncludeTrailingPathDelimiter(folder) + std::u16string(config::ProgramName) + u".lnk");
  }
}

// Hands off a folder that is not ours: nothing is touched and the record stays.
bool InstallFolderIsOurs(TUninstallRun& run, TUninstallActions& actions) {
  setup::TFolderVerdict verdict{setup::TFolderHolds::SomethingElse, u"the uninstall record names none"};
  if (!run.AppInfo.Refusal.empty()) {
    verdict.why = run.AppInfo.Refusal;
  } else if (!run.AppInfo.InstallPath.empty()) {
    if (!Recording(run, errors::kDeleteFiles, [&] { verdict = actions.JudgeInstallFolder(run.AppInfo.InstallPath); })) {
      verdict = {setup::TFolderHolds::SomethingElse, u"it cannot be read"};
    }
  }
  if (verdict.holds != setup::TFolderHolds::SomethingElse) return true;
  run.UninstallError = errors::kDeleteFiles;
  run.UninstallOutcome.refused = true;
  run.UninstallOutcome.left.push_back({true, run.AppInfo.InstallPath});
  actions.Log(u"(!) The recorded folder does not hold this application: " + run.AppInfo.InstallPath + u" (" +
              verdict.why + u")");
  actions.Log(u"(!) Nothing was removed and the uninstall record is kept; install the application again to repair it.");
  return false;
}

void Prepare(TUninstallRun& run, TUninstallActions& actions) {
  run.UninstallOutcome = {};
  if (!InstallFolderIsOurs(run, actions)) return;
  // Read before the removal, which takes the manifest away. A manifest that cannot be read
  // proves no folder above was made: none is removed, and the uninstall goes on.
  try {
    if (const auto manifest = actions.ReadManifest(run.AppInfo.InstallPath)) {
      run.UninstallOutcome.madeParents = setup::MadeParentsToRemove(*manifest, run.AppInfo.AppDataPath);
    }
  } catch (...) {
  }
  RunHook(run, [&] { return actions.BeforeUninstallHook(); });
  if (!run.AppInfo.HasAppModelID()) {
    DeleteShortcut(run, actions, tvr::kUserPrograms, tvr::kCommonPrograms);
  }
  DeleteShortcut(run, actions, tvr::kUserDesktop, tvr::kCommonDesktop);
  // The registration's own removal deletes the Start-menu link that bears its name.
  if (run.AppInfo.HasAppModelID()) {
    Recording(run, errors::kModelIdUnreg, [&] { actions.UnregisterAppModel(run.AppInfo.UserInstall); });
  }
}

// Whether the folder is gone afterwards; what stays is a failure with code.
bool RemoveTree(TUninstallRun& run, TUninstallActions& actions, const std::u16string& folder, bool installation,
                std::u16string_view code) {
  TTreeRemovalResult result;
  if (!Recording(run, code, [&] {
        if (actions.DirectoryExists(folder)) result = actions.RemoveTree(folder, installation);
      })) {
    return false;
  }
  for (const std::u16string& path : result.kept) {
    run.UninstallOutcome.kept.push_back(path);
    actions.Log(u"(!) Kept, not installed by " + std::u16string(config::CompleteName) + u": " + path);
  }
  if (installation && !result.emptyFolderStays.empty()) {
    run.UninstallOutcome.emptyFolderStays = result.emptyFolderStays;
    actions.Log(EmptyFolderStaysLine(result.emptyFolderStays));
  }
  if (result.outcome == TTreeRemoval::PartlyRemoved) Left(run, actions, code, result.firstLeft);
  if (result.outcome == TTreeRemoval::Refused) {
    run.UninstallError = code;
    run.UninstallOutcome.left.push_back({installation, folder});
    actions.Log(u"(!) Not removed: " + result.reason);
  }
  return result.outcome == TTreeRemoval::Removed;
}

void DeleteFiles(TUninstallRun& run, TUninstallActions& actions) {
  if (run.UninstallOutcome.refused) return;
  run.UninstallOutcome.filesGone = RemoveTree(run, actions, run.AppInfo.InstallPath, true, errors::kDeleteFiles);
  if (run.AppInfo.RemoveProgramData && !run.AppInfo.AppDataPath.empty()) {
    RemoveTree(run, actions, run.AppInfo.AppDataPath, false, errors::kDeleteData);
  }
}

void RemoveConfig(TUninstallRun& run, TUninstallActions& actions) {
  if (run.UninstallOutcome.refused) return;
  // The record describes the install folder: while any of it stays, so does the record, and a
  // second run can finish the job.
  if (run.UninstallOutcome.filesGone) {
    Recording(run, errors::kRemoveRegistry, [&] { actions.RemoveUninstallRecord(run.AppInfo.UserInstall); });
  } else {
    actions.Log(u"(!) The uninstall record is kept; close what uses the files left and run the uninstaller again.");
  }
  RunHook(run, [&] { return actions.AfterUninstallHook(); });
}

// The folders above the install and data folders that the installation made (the publisher's,
// when it made that), and the installers' temporary root, when nothing else is in them. A folder
// that was there before the installation stays, empty or not.
void FinishUp(TUninstallRun& run, TUninstallActions& actions) {
  if (run.UninstallOutcome.refused) return;
  for (const std::u16string& folder : run.UninstallOutcome.madeParents) actions.RemoveFolderIfEmpty(folder);
  // Only runs without administrator rights make that root (elevated ones work in folders of their
  // own), and an elevated run touches no name in the user's temporary folder.
  if (run.IsAdmin) return;
  const std::u16string root =
      tvr::ExcludeTrailingPathDelimiter(tvr::IncludeTrailingPathDelimiter(tvr::ExpandPathVariables(u"%TEMP%")) +
                                        std::u16string(setup::InstallerTempRoot));
  actions.RemoveFolderIfEmpty(root);
  actions.RemoveFolderIfEmpty(tvr::ExtractFileDir(root));
}

}  // namespace

std::u16string EmptyFolderStaysLine(const std::u16string& folder) {
  return u"(!) The empty install folder stays until the program that uses it (a command prompt open in it) lets it "
         u"go: " + folder;
}

void RunUninstallStep(TUninstallRun& run, int step, TUninstallActions& actions) {
  switch (step) {
    case 1: Prepare(run, actions); break;
    case 2: DeleteFiles(run, actions); break;
    case 3: RemoveConfig(run, actions); break;
    case 4: FinishUp(run, actions); break;
    default: break;
  }
}

}  // namespace uninstaller
