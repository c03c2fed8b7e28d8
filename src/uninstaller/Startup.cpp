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
#include "setup/logic/ExitCode.h"
#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/CommandLine.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/Fonts_win.h"
#include "system/PathTemplates.h"
#include "system/ProcessExit.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "ui/Dialogs.h"
#include "ui/ThemeManager.h"
#include "uninstaller/SelfRemoval.h"
#include "uninstaller/UIFormMain.h"
#include "uninstaller/UninstallSteps.h"
#include "uninstaller/logic/AppInfo.h"
#include "uninstaller/logic/HelpText.h"
#include "uninstaller/logic/RecordChoice.h"
#include "uninstaller/logic/Switches.h"
#include "uninstaller/logic/UninstallPages.h"

namespace uninstaller {
namespace {

namespace config = installer::config;
using tvr::languages::Translate;

void ChooseLanguage() {
  try {
    tvr::languages::InitializeLanguage();
  } catch (const std::exception& e) {
    installer::FailStart(tvr::Utf8ToUtf16(e.what()), installer::TExitCode::CannotStart);
  }
}

// The application must not run while its files are removed: closed with --close-applications,
// otherwise named, and then nothing is removed. False when it still runs.
bool ApplicationClosed() {
  const std::vector<std::u16string> names(config::AppProcessNames.begin(), config::AppProcessNames.end());
  if (tvr::HasParameter(installer::kCloseApplicationsSwitch)) return installer::CloseRunningApplication(names);
  const std::u16string running = installer::RunningApplicationText(names);
  if (running.empty()) return true;
  ConsoleLog(u"(!) The application is running: " + running);
  return false;
}

installer::TPreviousInstall Record(installer::TInstallSupport hive) {
  return installer::ReadPreviousInstall(config::ProgramName, hive);
}

TRecordSeen Seen(const installer::TPreviousInstall& record) { return {record.Exists, record.InstallPath}; }

// Where this run came from (the switches a hand-over gives first), both records, the rights and
// the folders of the user's.
TRecordQuestion RecordQuestion() {
  TRecordQuestion q;
  q.allUsers = Seen(Record(installer::TInstallSupport::AllUser));
  q.perUser = Seen(Record(installer::TInstallSupport::ThisUser));
  q.isAdmin = IsAdmin;
  q.userFolders = tvr::UserFolders();
  q.foldCase = tvr::FoldPathCase;
  const std::u16string ownFolder = tvr::ExtractFileDir(tvr::OwnExecutablePath());
  if (tvr::HasParameter(installer::kRecordSwitch)) {
    const std::u16string hive = tvr::GetParameter(installer::kRecordSwitch);
    q.origin = TOrigin::HandOver;
    q.hive = hive == u"allusers" ? installer::TInstallSupport::AllUser
             : hive == u"user"   ? installer::TInstallSupport::ThisUser
                                 : installer::TInstallSupport::Both;
  } else if (tvr::HasParameter(installer::kInstalledInSwitch)) {
    q.origin = TOrigin::Copy;
    q.installedIn = tvr::GetParameter(installer::kInstalledInSwitch);
  } else if (installer::HoldsOurInstallation(ownFolder)) {
    q.origin = TOrigin::Installed;
    q.installedIn = ownFolder;
  }
  AppInfo.InstalledIn = q.installedIn;
  AppInfo.RunsFromInstallFolder =
      !q.installedIn.empty() && installer::SameInstallFolder(ownFolder, q.installedIn, tvr::FoldPathCase);
  return q;
}

[[noreturn]] void RunSilent() {
  ConsoleLog(u"(!) Uninstall type: silent");
  installer::Log(AppInfo.RemoveProgramData ? u"The data folder is removed" : u"The data folder is kept");
  if (ApplicationClosed()) {
    for (int step = 1; step <= 4; ++step) DoUninstallStep(step);
  } else {
    UninstallError = u"DELETE_FILES";  // nothing removed; the record stays for another try
  }
  if (!UninstallError.empty()) ConsoleLog(u"ERROR: " + UninstallError);
  ConsoleLog(UninstallError.empty() ? u"(!) Successfully uninstalled!" : u"<!> Error: an error occured");
  CloseAfterFinish = true;
  ExitIfAutoClose();
  tvr::Halt(UninstallExitCode());  // not reached: no window exists yet
}

}  // namespace

void ConsoleLog(const std::u16string& text) { installer::ConsoleLog(text); }

int RunUninstaller() {
  installer::OpenRunLog(u"TavsUninstaller");
  // Once the log's path is resolved against it: started from a command prompt in the install
  // folder, this process would otherwise hold the very folder it removes.
  tvr::LeaveCurrentFolder();
  // Unit initialisation: the user-interface language.
  ChooseLanguage();
  installer::LogLanguage();
  installer::SelectLanguageFont();

  vexa::FillDialogButtonLabels([](const std::u16string& key) { return Translate(key, u"DIALOGS"); });
  vexa::FatalErrorTitle = [] { return Translate(u"error", u"DIALOGS"); };
  installer::RefuseUnopenedLog();
  IsAdmin = tvr::IsAdministrator();
  LoadAppInfo();
  NoteWaitingProgram();
  RelocateToTemp();
  HandleCommandLine();
  installer::LoadIconFont();
  return RunUninstallWindow();
}

void LoadAppInfo() {
  const TRecordChoice choice = ChooseRecord(RecordQuestion());
  if (!choice.found) {
    installer::FailStart(Translate(u"noversioninstalled_text", u"DIALOGS"), installer::TExitCode::NothingInstalled);
  }
  // In the one spelling the installer records ("C:/x" and "\\?\C:\x" are "C:\x\"); a location
  // that names no folder stays as it is, and the steps refuse it.
  const installer::TInstallPath normal = installer::NormalizeInstallPath(choice.location);
  AppInfo.InstallPath = normal.ok() ? normal.path : choice.location;
  AppInfo.AppDataPath = tvr::ExpandPathVariables(config::AppDataTemplate);
  AppInfo.UserInstall = choice.hive == installer::TInstallSupport::ThisUser;
  AppInfo.RemoveProgramData = true;
  AppInfo.RestartElevated = choice.restartElevated;
  AppInfo.Refusal = choice.refusal;
  installer::Log(std::u16string(AppInfo.UserInstall ? u"Installation for this user" : u"Installation for all users") +
                 u" in \"" + AppInfo.InstallPath + u"\", data folder \"" + AppInfo.AppDataPath + u"\"");
  if (!AppInfo.Refusal.empty()) installer::Log(u"The uninstall record is not used: " + AppInfo.Refusal);
}

void HandleCommandLine() {
  installer::NoteConsoleCalled();
  if (tvr::HasParameter(installer::kHelpSwitch)) installer::ShowHelpText(HelpText);
  ConsoleLog(u"");
  const UninstallMode mode = ApplyUninstallSwitches();
  RestartElevatedIfNeeded();
  if (mode == UninstallMode::Window) return;
  if (AppInfo.UserInstall && !IsAdmin) ConsoleLog(u"(!) User Install Type: " + tvr::BooleanToString(IsAdmin));
  if (mode == UninstallMode::Normal) {
    ConsoleLog(u"(!) Uninstall type: normal");
    StartPage = PageUninstall;
    return;
  }
  RunSilent();
}

void RestartElevatedIfNeeded() {
  if (!AppInfo.RestartElevated) return;
  // From its installed place, which only administrators can change (the record says so): the
  // elevated process makes the temporary copy itself.
  ConsoleLog(u"(!) Restarting as administrator");
  installer::RestartInstaller(installer::SwitchArgument(installer::kAllUserSwitch), true);
}

}  // namespace uninstaller
