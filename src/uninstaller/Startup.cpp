#include "uninstaller/Startup.h"

#include <windows.h>

#include <exception>
#include <vector>

#include "localization/AppLocalizationsGlobal.h"
#include "localization/LanguageStartup_win.h"
#include "setup/CloseApplications.h"
#include "setup/Console.h"
#include "setup/InstallFolder.h"
#include "setup/Relaunch.h"
#include "setup/RunLog.h"
#include "setup/UninstallRecord.h"
#include "setup/logic/ErrorCode.h"
#include "setup/logic/ExitCode.h"
#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/CommandLine.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/Fonts_win.h"
#include "system/PathTemplates.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "ui/Dialogs.h"
#include "ui/ThemeManager.h"
#include "uninstaller/SelfRemoval.h"
#include "uninstaller/UIFormMain.h"
#include "uninstaller/UninstallSteps.h"
#include "uninstaller/logic/HelpText.h"
#include "uninstaller/logic/RecordChoice.h"
#include "uninstaller/logic/Switches.h"
#include "uninstaller/logic/UninstallPages.h"
#include "uninstaller/logic/UninstallRun.h"

namespace uninstaller {
namespace {

namespace config = setup::config;
using tvr::languages::Translate;

void ChooseLanguage() {
  try {
    tvr::languages::InitializeLanguage();
  } catch (const std::exception& e) {
    setup::FailStart(tvr::Utf8ToUtf16(e.what()), setup::TExitCode::CannotStart);
  }
}

// The application must not run while its files are removed: closed with --close-applications,
// otherwise named, and then nothing is removed. False when it still runs.
bool ApplicationClosed() {
  const std::vector<std::u16string> names(config::AppProcessNames.begin(), config::AppProcessNames.end());
  if (tvr::HasParameter(setup::kCloseApplicationsSwitch)) return setup::CloseRunningApplication(names);
  const std::u16string running = setup::RunningApplicationText(names);
  if (running.empty()) return true;
  ConsoleLog(u"(!) The application is running: " + running);
  return false;
}

setup::TPreviousInstall Record(setup::TInstallSupport hive) {
  return setup::ReadPreviousInstall(config::ProgramName, hive);
}

TRecordSeen Seen(const setup::TPreviousInstall& record) { return {record.Exists, record.InstallPath}; }

// Where this run came from (the switches a hand-over gives first), both records, the rights and
// the folders of the user's.
TRecordQuestion RecordQuestion(TUninstallRun& run) {
  TRecordQuestion q;
  q.allUsers = Seen(Record(setup::TInstallSupport::AllUser));
  q.perUser = Seen(Record(setup::TInstallSupport::ThisUser));
  q.isAdmin = run.IsAdmin;
  q.userFolders = tvr::UserFolders();
  q.foldCase = tvr::FoldPathCase;
  const std::u16string ownFolder = tvr::ExtractFileDir(tvr::OwnExecutablePath());
  if (tvr::HasParameter(setup::kRecordSwitch)) {
    const std::u16string hive = tvr::GetParameter(setup::kRecordSwitch);
    q.origin = TOrigin::HandOver;
    q.hive = hive == u"allusers" ? setup::TInstallSupport::AllUser
             : hive == u"user"   ? setup::TInstallSupport::ThisUser
                                 : setup::TInstallSupport::Both;
  } else if (tvr::HasParameter(setup::kInstalledInSwitch)) {
    q.origin = TOrigin::Copy;
    q.installedIn = tvr::GetParameter(setup::kInstalledInSwitch);
  } else if (setup::HoldsOurInstallation(ownFolder)) {
    q.origin = TOrigin::Installed;
    q.installedIn = ownFolder;
  }
  run.AppInfo.InstalledIn = q.installedIn;
  run.AppInfo.RunsFromInstallFolder =
      !q.installedIn.empty() && setup::SameInstallFolder(ownFolder, q.installedIn, tvr::FoldPathCase);
  return q;
}

[[noreturn]] void RunSilent(TUninstallRun& run) {
  ConsoleLog(u"(!) Uninstall type: silent");
  setup::Log(run.AppInfo.RemoveProgramData ? u"The data folder is removed" : u"The data folder is kept");
  if (ApplicationClosed()) {
    for (int step = 1; step <= 4; ++step) DoUninstallStep(run, step);
  } else {
    run.UninstallError = setup::errors::kDeleteFiles;  // nothing removed; the record stays for another try
  }
  if (!run.UninstallError.empty()) ConsoleLog(u"ERROR: " + run.UninstallError);
  ConsoleLog(run.UninstallError.empty() ? u"(!) Successfully uninstalled!" : u"<!> Error: an error occured");
  run.CloseAfterFinish = true;
  ExitWithoutWindow(run);
}

}  // namespace

void ConsoleLog(const std::u16string& text) { setup::ConsoleLog(text); }

int RunUninstaller() {
  setup::OpenRunLog(u"TavsUninstaller");
  // Once the log's path is resolved against it: started from a command prompt in the install
  // folder, this process would otherwise hold the very folder it removes.
  tvr::LeaveCurrentFolder();
  // Unit initialisation: the user-interface language.
  ChooseLanguage();
  setup::LogLanguage();
  setup::SelectLanguageFont();

  vexa::FillDialogButtonLabels([](const std::u16string& key) { return Translate(key, u"DIALOGS"); });
  vexa::FatalErrorTitle = [] { return Translate(u"error", u"DIALOGS"); };
  setup::RefuseUnopenedLog();
  TUninstallRun run;
  run.IsAdmin = tvr::IsAdministrator();
  LoadAppInfo(run);
  NoteWaitingProgram();
  RelocateToTemp(run.AppInfo);
  HandleCommandLine(run);
  setup::LoadIconFont();
  return RunUninstallWindow(run);
}

void LoadAppInfo(TUninstallRun& run) {
  const TRecordChoice choice = ChooseRecord(RecordQuestion(run));
  if (!choice.found) {
    setup::FailStart(Translate(u"noversioninstalled_text", u"DIALOGS"), setup::TExitCode::NothingInstalled);
  }
  // In the one spelling the installer records ("C:/x" and "\\?\C:\x" are "C:\x\"); a location
  // that names no folder stays as it is, and the steps refuse it.
  const setup::TInstallPath normal = setup::NormalizeInstallPath(choice.location);
  TAppInfo& info = run.AppInfo;
  info.InstallPath = normal.ok() ? normal.path : choice.location;
  info.AppDataPath = tvr::ExpandPathVariables(config::AppDataTemplate);
  info.UserInstall = choice.hive == setup::TInstallSupport::ThisUser;
  info.RemoveProgramData = true;
  info.RestartElevated = choice.restartElevated;
  info.Refusal = choice.refusal;
  setup::Log(std::u16string(info.UserInstall ? u"Installation for this user" : u"Installation for all users") +
             u" in \"" + info.InstallPath + u"\", data folder \"" + info.AppDataPath + u"\"");
  if (!info.Refusal.empty()) setup::Log(u"The uninstall record is not used: " + info.Refusal);
}

void HandleCommandLine(TUninstallRun& run) {
  setup::NoteConsoleCalled();
  if (tvr::HasParameter(setup::kHelpSwitch)) setup::ShowHelpText(HelpText);
  ConsoleLog(u"");
  const UninstallMode mode = ApplyUninstallSwitches(run);
  RestartElevatedIfNeeded(run);
  if (mode == UninstallMode::Window) return;
  if (run.AppInfo.UserInstall && !run.IsAdmin) {
    ConsoleLog(u"(!) User Install Type: " + tvr::BooleanToString(run.IsAdmin));
  }
  if (mode == UninstallMode::Normal) {
    ConsoleLog(u"(!) Uninstall type: normal");
    run.StartPage = PageUninstall;
    return;
  }
  RunSilent(run);
}

void RestartElevatedIfNeeded(const TUninstallRun& run) {
  if (!run.AppInfo.RestartElevated) return;
  // From its installed place, which only administrators can change (the record says so): the
  // elevated process makes the temporary copy itself.
  ConsoleLog(u"(!) Restarting as administrator");
  setup::RestartInstaller(setup::SwitchArgument(setup::kAllUserSwitch), true);
}

}  // namespace uninstaller
