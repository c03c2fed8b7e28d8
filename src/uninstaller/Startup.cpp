#include "uninstaller/Startup.h"

#include <windows.h>

#include <exception>
#include <vector>

#include "localization/AppLocalizationsGlobal.h"
#include "localization/LanguageStartup_win.h"
#include "setup/CloseApplications.h"
#include "setup/Console.h"
#include "setup/Relaunch.h"
#include "setup/RunLog.h"
#include "setup/UninstallRecord.h"
#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/CommandLine.h"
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
#include "uninstaller/logic/Switches.h"

namespace uninstaller {
namespace {

namespace config = installer::config;
using tvr::languages::Translate;

void ChooseLanguage() {
  try {
    tvr::languages::InitializeLanguage();
  } catch (const std::exception& e) {
    installer::FailStart(tvr::Utf8ToUtf16(e.what()), 12);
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
  // Unit initialisation: the user-interface language.
  ChooseLanguage();
  installer::LogLanguage();
  installer::SelectLanguageFont();

  vexa::FillDialogButtonLabels([](const std::u16string& key) { return Translate(key, u"DIALOGS"); });
  vexa::FatalErrorTitle = [] { return Translate(u"error", u"DIALOGS"); };
  IsAdmin = tvr::IsAdministrator();
  LoadAppInfo();
  NoteWaitingProgram();
  RelocateToTemp();
  HandleCommandLine();
  installer::LoadIconFont();
  return RunUninstallWindow();
}

void LoadAppInfo() {
  const installer::TPreviousInstall record =
      installer::ReadPreviousInstall(config::ProgramName, installer::TInstallSupport::Both);
  if (!record.Exists) installer::FailStart(Translate(u"noversioninstalled_text", u"DIALOGS"), 10);
  // In the one spelling the installer records ("C:/x" and "\\?\C:\x" are "C:\x\"); a location
  // that names no folder stays as it is, and the steps refuse it.
  const installer::TInstallPath normal = installer::NormalizeInstallPath(record.InstallPath);
  AppInfo.InstallPath = normal.ok() ? normal.path : record.InstallPath;
  AppInfo.AppDataPath = tvr::ExpandPathVariables(config::AppDataTemplate);
  AppInfo.UserInstall = record.UserInstall();
  AppInfo.RemoveProgramData = true;
  installer::Log(std::u16string(AppInfo.UserInstall ? u"Installation for this user" : u"Installation for all users") +
                 u" in \"" + AppInfo.InstallPath + u"\", data folder \"" + AppInfo.AppDataPath + u"\"");
}

void HandleCommandLine() {
  installer::NoteConsoleCalled();
  if (tvr::HasParameter(u"help")) installer::ShowHelpText(HelpText);
  ConsoleLog(u"");
  const UninstallMode mode = ApplyUninstallSwitches();
  RestartElevatedIfNeeded();
  if (mode == UninstallMode::Window) return;
  if (AppInfo.UserInstall && !IsAdmin) ConsoleLog(u"(!) User Install Type: " + tvr::BooleanToString(IsAdmin));
  if (mode == UninstallMode::Normal) {
    ConsoleLog(u"(!) Uninstall type: normal");
    StartPage = 3;
    return;
  }
  RunSilent();
}

void RestartElevatedIfNeeded() {
  if (!NeedsElevatedRestart(AppInfo.UserInstall, IsAdmin)) return;
  ConsoleLog(u"(!) Restarting as administrator");
  installer::RestartInstaller(u"--alluser", true);
}

}  // namespace uninstaller
