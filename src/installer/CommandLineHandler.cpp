#include <windows.h>

#include <optional>

#include "installer/DryRun.h"
#include "installer/Finish.h"
#include "installer/InstallSteps.h"
#include "installer/KeptInstaller.h"
#include "installer/PreviousInstall.h"
#include "installer/Startup.h"
#include "installer/Verify.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/HelpText.h"
#include "installer/logic/InstallPlan.h"
#include "installer/logic/StartSwitches.h"
#include "installer/logic/WizardPages.h"
#include "localization/AppLocalizationsGlobal.h"
#include "setup/CloseApplications.h"
#include "setup/Console.h"
#include "setup/InstallFolder.h"
#include "setup/Relaunch.h"
#include "setup/RunLog.h"
#include "setup/TemporaryCopy.h"
#include "setup/logic/ExitCode.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/RunEnd.h"
#include "system/CommandLine.h"
#include "system/Console_win.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/PathTemplates.h"
#include "system/Random_win.h"
#include "system/RunningInstances_win.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "ui/Dialogs.h"

namespace installer {
namespace {

// A silent hand-over waits for the uninstall and ends with its exit code.
[[noreturn]] void HandOverToUninstaller(bool silent) {
  if (!AppInfo.EnableUninstaller) {
    setup::ConsoleLog(u"(!) Uninstaller is not configured correctly.");
    throw setup::TRunEnd(setup::TExitCode::Success);
  }
  std::optional<TEmbeddedUninstaller> uninstaller;
  try {
    uninstaller.emplace(EmbeddedUninstaller());
  } catch (const std::exception&) {
    setup::ConsoleLog(u"(!) Invalid configuration.");
    throw setup::TRunEnd(setup::TExitCode::CannotStart);
  }
  setup::TTemporaryCopy copy;
  try {
    copy = setup::WriteTemporaryCopy(uninstaller->Bytes(), u"uninstaller_temp_i_");
  } catch (const std::exception& e) {
    setup::FailStart(tvr::languages::Translate(u"tempwrite_text", u"DIALOGS") + u" " + tvr::Utf8ToUtf16(e.what()),
                     setup::TExitCode::CannotStart);
  }
  // The copy has no installed folder to go by: it uses the record of the hive the installation
  // was found in, and that alone.
  std::u16string record;
  if (PreviousInstall.Exists) {
    record = setup::SwitchArgument(setup::kRecordSwitch) +
             (PreviousInstall.Kind == setup::TInstallSupport::AllUser ? u" allusers" : u" user");
  }
  setup::HandOverToTemporaryCopy(copy.file, copy.folder,
                                 silent ? setup::THandOver::WaitForEnd : setup::THandOver::Detached, record);
}

std::vector<std::u16string> WatchedProcesses() { return AppInfo.TerminateProcesses; }

[[noreturn]] void RunSilent() {
  setup::ConsoleLog(u"(!) Installation type: silent");
  // Closes what it can; whatever could not be closed is waited for, as without the switch.
  if (tvr::HasParameter(setup::kCloseApplicationsSwitch)) setup::CloseRunningApplication(WatchedProcesses());
  for (int n = 1; tvr::AppIsRunning(WatchedProcesses()); ++n) {
    setup::ConsoleLog(u"Waiting for program to quit (" + tvr::IntToText(n) + u")...");
    ::Sleep(1000);
  }
  for (int step = 1; step <= 5; ++step) DoInstallStep(step);
  if (!InstallError.empty()) {
    setup::ConsoleLog(u"ERROR: " + InstallError);
    setup::ConsoleLog(u"(!) Installation has failed");
  } else {
    setup::ConsoleLog(u"(!) Installation successfull");
  }
  ExitWithoutWindow();
}

}  // namespace

void HandleCommandLine() {
  setup::NoteConsoleCalled();
  if (tvr::HasParameter(setup::kHelpSwitch)) setup::ShowHelpText(HelpText);

  SwitchContext context;
  context.previousInstallExists = PreviousInstall.Exists;
  context.directoryExists = [](const std::u16string& folder) { return tvr::DirectoryExists(folder); };
  context.consoleLog = setup::ConsoleLog;
  context.whyRefused = setup::WhyFolderRefused;
  context.longestFile = LongestInstalledFile();
  context.foldCase = tvr::FoldPathCase;
  const SwitchResult result = ApplyStartSwitches(context);
  if (result.verdict == SwitchVerdict::InvalidInstallPath) {
    setup::ConsoleLog(result.why);
    setup::FailStart(tvr::languages::Translate(u"invalidpath_text", u"DIALOGS"), setup::TExitCode::BadArgument);
  }
  // Before any restart: the restarted process carries --force. The wizard asks about an
  // existing folder itself; the silent run and --start ask nothing.
  const std::u16string refusal = InstallPathRefusal(
      result.mode != RunMode::Window, tvr::HasParameter(kInstallPathSwitch), PreviousInstall.Exists, Forced,
      AppInfo.InstallPath, [](const std::u16string& folder) { return setup::CheckInstallFolder(folder); });
  if (!refusal.empty()) setup::FailStart(refusal, setup::TExitCode::BadArgument);
  if (result.verdict == SwitchVerdict::RestartElevated)
    setup::RestartInstaller(setup::SwitchArgument(setup::kAllUserSwitch), true);

  const bool dryRun = tvr::HasParameter(setup::kDryRunSwitch);
  if (tvr::HasParameter(kUninstallSwitch)) {
    if (dryRun) {
      setup::ConsoleLog(u"(!) Dry run: the uninstaller would be started; nothing is changed");
      throw setup::TRunEnd(setup::TExitCode::Success);
    }
    HandOverToUninstaller(result.mode == RunMode::Silent);
  }

  if (AppInfo.InstallPath.empty()) AppInfo.FetchInstallPath();
  if (tvr::HasParameter(kVerifySwitch)) RunVerify();
  // The kept installer (the record's repair command) must not hold the folder its switch renames.
  if (!dryRun) LeaveInstallFolder();
  // A repair is a silent install of the same version: only what differs is written.
  const bool repair = tvr::HasParameter(kRepairSwitch);
  if (repair && !dryRun) PrepareRepair();
  if (dryRun) RunDryRun();
  for (const std::u16string& line : InstallPlanLines(AppInfo, PreviousInstall)) setup::Log(line);

  if (result.mode == RunMode::Normal && !repair) {
    setup::ConsoleLog(u"(!) Installation type: normal");
    StartPage = PageInstalling;
    return;
  }
  if (result.mode == RunMode::Silent || repair) RunSilent();
}

}  // namespace installer
