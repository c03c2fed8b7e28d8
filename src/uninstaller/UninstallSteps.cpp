#include "uninstaller/UninstallSteps.h"

#include <windows.h>

#include <stdexcept>

#include "setup/Console.h"
#include "setup/InstallFolder.h"
#include "setup/RunLog.h"
#include "setup/UninstallRecord.h"
#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/AppRegistration_win.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/FolderHandle_win.h"
#include "system/ShellFolders_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"
#include "uninstaller/SelfRemoval.h"
#include "uninstaller/logic/UninstallHooks.h"
#include "uninstaller/logic/UninstallPipeline.h"
#include "uninstaller/logic/UninstallRun.h"

namespace uninstaller {
namespace {

constexpr int kRemovalRetries = 4;

class WindowsUninstallActions final : public TUninstallActions {
 public:
  explicit WindowsUninstallActions(const TAppInfo& info) : userInstall_(info.UserInstall) {}

  std::u16string BeforeUninstallHook() override { return config::BeforeUninstallHook(); }
  std::u16string AfterUninstallHook() override { return config::AfterUninstallHook(); }

  std::u16string UserShellFolder(int index) override { return tvr::GetUserShellFolder(index); }
  std::u16string CommonShellFolder(int index) override { return tvr::GetCommonShellFolder(index); }
  void DeleteShortcutIn(const std::u16string& folder) override {
    setup::LogFailure([&] { uninstaller::DeleteShortcutIn(folder); });
  }

  void UnregisterAppModel(bool perUser) override {
    setup::LogFailure([&] {
      tvr::TAppRegistration registration;
      registration.SetAppUserModelID(std::u16string(setup::config::ModelID));
      registration.SetAppName(std::u16string(setup::config::ProgramName));
      if (perUser) {
        registration.UnRegisterApp(false);
      } else {
        registration.UnRegisterAll();
      }
    });
  }

  setup::TFolderVerdict JudgeInstallFolder(const std::u16string& folder) override {
    if (const std::u16string why = setup::WhyFolderRefused(folder); !why.empty()) {
      return {setup::TFolderHolds::SomethingElse, u"it is " + why};
    }
    return setup::CheckInstallFolder(folder, RecordKind());
  }

  std::optional<setup::TInstallManifest> ReadManifest(const std::u16string& folder) override {
    return setup::ReadInstallManifest(folder, RecordKind());
  }

  bool DirectoryExists(const std::u16string& folder) override { return tvr::DirectoryExists(folder); }

  TTreeRemovalResult RemoveTree(const std::u16string& folder, bool installation) override {
    const auto remove = [&] {
      return installation ? setup::RemoveInstallation(folder, folder, RecordKind(), setup::RemovalThreads())
                          : tvr::RemoveFolderTree(folder, setup::RefusedFolders());
    };
    if (installation) MoveWaitingProgramOutOf(folder);
    tvr::TRemovalResult result = remove();
    // The "Uninstall.exe" that started this copy may not have ended yet and still hold its file:
    // what is left is tried again a few times before it is left for good. The count is of all tries.
    size_t removed = result.removedFiles;
    for (int retry = 0; retry < kRemovalRetries && !result.refused && !result.failed.empty(); ++retry) {
      ::Sleep(1000);
      result = remove();
      removed += result.removedFiles;
    }
    result.removedFiles = removed;
    if (result.refused) return {TTreeRemoval::Refused, {}, result.reason};
    setup::Log(u"Removed " + tvr::IntToText(static_cast<long long>(result.removedFiles)) + u" files of " + folder +
               u"; left: " + tvr::IntToText(static_cast<long long>(result.failed.size())) + u"; kept: " +
               tvr::IntToText(static_cast<long long>(result.kept.size())));
    for (const std::u16string& left : result.failed) setup::Log(u"Left in place: " + left);
    if (!result.failed.empty()) return {TTreeRemoval::PartlyRemoved, result.failed.front(), {}, result.kept};
    return {TTreeRemoval::Removed, {}, {}, result.kept, result.heldEmpty};
  }

  void RemoveFolderIfEmpty(const std::u16string& folder) override {
    const setup::TInstallPath normal = setup::NormalizeInstallPath(folder);
    // A known folder stays, empty or not, though the installation made it (Wine makes
    // "...\Programs" for an install root straight in it), also where the system names none.
    if (!normal.ok() || !tvr::WhyFolderRemovalRefused(normal.path).empty()) return;
    tvr::RemoveEmptyFolder(normal.path);
  }

  void Log(const std::u16string& line) override { setup::ConsoleLog(line); }

  void RemoveUninstallRecord(bool perUser) override {
    setup::LogFailure([&] { setup::RemoveUninstallRecord(perUser); });
  }

 private:
  // The installation's manifest must be of the record's kind.
  setup::TInstallSupport RecordKind() const {
    return userInstall_ ? setup::TInstallSupport::ThisUser : setup::TInstallSupport::AllUser;
  }

  bool userInstall_;
};

}  // namespace

void DoUninstallStep(TUninstallRun& run, int step) {
  static constexpr const char16_t* kNames[] = {u"Prepare", u"Delete files", u"Remove config", u"Finishing up"};
  const bool named = step >= 1 && step <= 4;
  if (named) setup::Log(u"Step " + tvr::IntToText(step) + u" (" + kNames[step - 1] + u") started");
  const std::u16string before = run.UninstallError;
  WindowsUninstallActions actions(run.AppInfo);
  RunUninstallStep(run, step, actions);
  if (!named) return;
  setup::Log(u"Step " + tvr::IntToText(step) +
             (run.UninstallError != before ? u" failed: " + run.UninstallError : std::u16string(u" done")));
}

void RemoveEmptySharedFolders(TUninstallRun& run) {
  WindowsUninstallActions actions(run.AppInfo);
  RunUninstallStep(run, 4, actions);
}

void DeleteShortcutIn(const std::u16string& folder) {
  const std::u16string link =
      tvr::IncludeTrailingPathDelimiter(folder) + std::u16string(setup::config::ProgramName) + u".lnk";
  if (!tvr::DeleteFileSafely(link)) tvr::ThrowLastError("Cannot delete " + tvr::Utf16ToUtf8(link));
}

}  // namespace uninstaller
