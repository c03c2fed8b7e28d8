#pragma once
// The installer's run-time settings and the process-wide state of one run.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "setup/logic/InstallerShared.h"

namespace installer {

enum class TInstallPick : uint8_t { Unset = 0, AllUser = 1, User = 2 };

// The copy of the installer that the installation keeps beside the uninstaller: the record's
// repair command starts it, and its payload restores what is missing or damaged.
inline constexpr std::u16string_view kKeptInstallerExe = u"Repair.exe";

// Both -> Unset, AllUser -> AllUser, ThisUser -> User (by number).
TInstallPick PickOf(setup::TInstallSupport support);

struct TAppInfo {
  std::u16string AppDataPath;
  std::u16string InstallPath;
  std::u16string InstallPathAll;
  std::u16string InstallPathUser;
  setup::TInstallSupport InstallSupport = setup::TInstallSupport::Both;
  TInstallPick InstallPick = TInstallPick::Unset;
  std::vector<std::u16string> TerminateProcesses;
  bool CreateStartMenu = false;
  bool CreateDesktop = false;
  bool Option1 = false, Option2 = false, Option3 = false;
  bool Extension1 = false, Extension2 = false, Extension3 = false;
  bool HasEULA = false;
  bool AllowCreateShortcut = false;
  bool AllowCustomPath = false;
  bool EnableUninstaller = false;
  // An update installer carries only what changed: it cannot repair, so it keeps no copy of itself.
  bool KeepInstaller = true;
  bool EnableRegistry = false;

  void FetchInstallPath();
  std::u16string Calculate_IconPathString() const;
  std::u16string Calculate_IconPathString_Model() const;
  std::u16string Calculate_RunURI() const;
  std::u16string Calculate_UninstallString() const;
  // The kept installer's path; empty when the installation keeps none (it comes with the
  // uninstaller).
  std::u16string Calculate_KeptInstallerPath() const;
  bool HasAppModelID() const;
};

// Fills AppInfo from the configuration and the switches.
void InitAppInfo();

// What the installer does once the installation is over: Stay shows the result page, Exit ends
// the installer, StartApplication starts the installed application and then ends the installer.
enum class TFinishAction : uint8_t { Stay = 0, Exit = 1, StartApplication = 2 };

// Process-wide state, main thread only.
extern TAppInfo AppInfo;
extern std::u16string InstallError;
extern TFinishAction FinishAction;
extern bool AutoDelete;
extern bool Forced;
extern bool IsAdmin;
extern bool ExitStarted;
extern std::u16string TitleSuffix;
extern uint8_t StartPage;    // a TWizardPage (installer/logic/WizardPages.h)
extern uint8_t CurrentPage;  // a TWizardPage
extern std::u16string TempFolder;
extern std::map<std::u16string, std::u16string> AdditionalOptions;

}  // namespace installer
