#include "installer/logic/PreviousInstallLogic.h"

#include "installer/logic/AppInfo.h"
#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/Text.h"

namespace installer {

AdoptVerdict AdoptPreviousInstallInto(setup::TPreviousInstall& previous, const AdoptContext& context) {
  if (!previous.Exists) return AdoptVerdict::Continue;

  if (previous.InstallPath.empty()) {
    // Without administrator rights the all-users record cannot be opened, so its location is
    // unknown here; the elevated process reads it.
    if (previous.Kind == setup::TInstallSupport::AllUser && !IsAdmin) return AdoptVerdict::RestartElevated;
    // A lone separator would name the root of the drive, which step 1 would empty.
    if (context.consoleLog) {
      context.consoleLog(u"(!) The previous installation names no install location; installing as new.");
    }
    previous = setup::TPreviousInstall{};
    return AdoptVerdict::Continue;
  }

  // The record's spelling may be any ("C:/x", "\\?\C:\x"); one that names no folder stays as
  // it is, and step 1 refuses it.
  const setup::TInstallPath normal = setup::NormalizeInstallPath(previous.InstallPath);
  const std::u16string location =
      normal.ok() ? normal.path : tvr::IncludeTrailingPathDelimiter(previous.InstallPath);
  AppInfo.InstallPath = location;
  AppInfo.InstallPathAll = location;
  AppInfo.InstallPathUser = location;
  if (context.directoryExists(location)) AppInfo.AllowCustomPath = false;

  if (previous.Version.NewerThan(setup::config::AppVersion) && !Forced) {
    if (!context.confirmOlderVersion()) return AdoptVerdict::Declined;
  }

  TitleSuffix += u" - Update to new version";
  AppInfo.InstallSupport = previous.Kind;
  if (previous.Kind == setup::TInstallSupport::AllUser && !IsAdmin) return AdoptVerdict::RestartElevated;
  AppInfo.InstallPick = previous.Kind == setup::TInstallSupport::AllUser ? TInstallPick::AllUser : TInstallPick::User;
  if (AppInfo.CreateDesktop) AppInfo.CreateDesktop = false;
  return AdoptVerdict::Continue;
}

std::u16string InstallPathRefusal(
    bool asksNoQuestion, bool installPathGiven, bool previousExists, bool forced, const std::u16string& installPath,
    const std::function<setup::TFolderVerdict(const std::u16string& folder)>& checkFolder) {
  if (!asksNoQuestion || !installPathGiven || previousExists || installPath.empty()) return {};
  const setup::TFolderVerdict verdict = checkFolder(installPath);
  if (verdict.holds == setup::TFolderHolds::SomethingElse) {
    return u"The provided installation folder is not empty and does not hold this application: " + installPath +
           u" (" + verdict.why + u"); choose an empty or a new folder";
  }
  if (verdict.holds == setup::TFolderHolds::OurInstallation && !forced) {
    return u"The provided installation folder is not empty: " + installPath +
           u" (it holds an installation of this application, which would be replaced; add --force to replace it)";
  }
  return {};
}

}  // namespace installer
