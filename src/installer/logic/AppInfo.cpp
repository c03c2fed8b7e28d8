#include "installer/logic/AppInfo.h"

#include "installer/logic/StartSwitches.h"
#include "installer/logic/WizardPages.h"
#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/CommandLine.h"
#include "system/PathTemplates.h"
#include "system/Text.h"

namespace installer {

TAppInfo AppInfo;
std::u16string InstallError;
TFinishAction FinishAction = TFinishAction::Stay;
bool AutoDelete = false;
bool Forced = false;
bool IsAdmin = false;
bool ExitStarted = false;
std::u16string TitleSuffix;
uint8_t StartPage = PageWelcome;
uint8_t CurrentPage = PageNone;
std::u16string TempFolder;
std::map<std::u16string, std::u16string> AdditionalOptions;

namespace {

// The default folders in the one spelling that is recorded; an environment that makes no folder
// of them leaves them as they are, for step 1 to refuse.
std::u16string NormalOrAsIs(const std::u16string& path) {
  const setup::TInstallPath normal = setup::NormalizeInstallPath(path);
  return normal.ok() ? normal.path : tvr::IncludeTrailingPathDelimiter(path);
}

}  // namespace

TInstallPick PickOf(setup::TInstallSupport support) { return static_cast<TInstallPick>(static_cast<uint8_t>(support)); }

void TAppInfo::FetchInstallPath() {
  if (InstallPick == TInstallPick::AllUser) InstallPath = InstallPathAll;
  if (InstallPick == TInstallPick::User) InstallPath = InstallPathUser;
}

std::u16string TAppInfo::Calculate_IconPathString() const {
  return setup::ExpandInstallPath(setup::config::IconReference);
}
std::u16string TAppInfo::Calculate_IconPathString_Model() const {
  return setup::ExpandInstallPath(setup::config::ModelIcon);
}
std::u16string TAppInfo::Calculate_RunURI() const {
  return setup::ExpandInstallPath(setup::config::ExecutableTemplate);
}

std::u16string TAppInfo::Calculate_UninstallString() const {
  if (!EnableUninstaller) return InstallPath;
  return tvr::IncludeTrailingPathDelimiter(InstallPath) + std::u16string(setup::kUninstallExe);
}

std::u16string TAppInfo::Calculate_KeptInstallerPath() const {
  if (!EnableUninstaller || !KeepInstaller) return {};
  return tvr::IncludeTrailingPathDelimiter(InstallPath) + std::u16string(kKeptInstallerExe);
}

bool TAppInfo::HasAppModelID() const { return setup::config::AppModelIdPresent; }

void InitAppInfo() {
  TAppInfo& a = AppInfo;
  a.AppDataPath = tvr::ExpandPathVariables(setup::config::AppDataTemplate);
  a.InstallPathAll = NormalOrAsIs(tvr::ExpandPathVariables(setup::config::InstallRootAll));
  a.InstallPathUser = NormalOrAsIs(tvr::ExpandPathVariables(setup::config::InstallRootUser));
  a.TerminateProcesses.assign(setup::config::AppProcessNames.begin(), setup::config::AppProcessNames.end());
  a.InstallSupport = setup::TInstallSupport::Both;
  a.AllowCreateShortcut = !tvr::HasParameter(kNoShortcutsSwitch);
  a.AllowCustomPath = setup::config::CustomPathAllowed;
  a.EnableUninstaller = !tvr::HasParameter(kBypassUninstallerSwitch);
  a.EnableRegistry = !tvr::HasParameter(kBypassRegistrySwitch);
  a.HasEULA = setup::config::HasLicence;
  if (a.AllowCreateShortcut) {
    a.CreateDesktop = !tvr::HasParameter(kNoDesktopShortcutSwitch);
    a.CreateStartMenu = !a.HasAppModelID() && !tvr::HasParameter(kNoStartMenuShortcutSwitch);
  }
  a.InstallPick = PickOf(a.InstallSupport);
}

}  // namespace installer
