#include "installer/logic/PreviousInstallLogic.h"

#include "installer/logic/AppInfo.h"
#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/Text.h"

namespace installer {

AdoptVerdict AdoptPreviousInstallInto(TPreviousInstall& previous, const AdoptContext& context) {
  if (!previous.Exists) return AdoptVerdict::Continue;

  if (previous.InstallPath.empty()) {
    // Without administrator rights the all-users record cannot be opened, so its location is
    // unknown here; the elevated process reads it.
    if (previous.Kind == TInstallSupport::AllUser && !IsAdmin) return AdoptVerdict::RestartElevated;
    // A lone separator would name the root of the drive, which step 1 would empty.
    if (context.consoleLog) {
      context.consoleLog(u"(!) The previous installation names no install location; installing as new.");
    }
    previous = TPreviousInstall{};
    return AdoptVerdict::Continue;
  }

  // The record's spelling may be any ("C:/x", "\\?\C:\x"); one that names no folder stays as
  // it is, and step 1 refuses it.
  const TInstallPath normal = NormalizeInstallPath(previous.InstallPath);
  const std::u16string location =
      normal.ok() ? normal.path : tvr::IncludeTrailingPathDelimiter(previous.InstallPath);
  AppInfo.InstallPath = location;
  AppInfo.InstallPathAll = location;
  AppInfo.InstallPathUser = location;
  if (context.directoryExists(location)) AppInfo.AllowCustomPath = false;

  if (previous.Version.NewerThan(config::AppVersion) && !Forced) {
    if (!context.confirmOlderVersion()) return AdoptVerdict::Declined;
  }

  TitleSuffix += u" - Update to new version";
  AppInfo.InstallSupport = previous.Kind;
  if (previous.Kind == TInstallSupport::AllUser && !IsAdmin) return AdoptVerdict::RestartElevated;
  AppInfo.InstallPick = previous.Kind == TInstallSupport::AllUser ? TInstallPick::AllUser : TInstallPick::User;
  if (AppInfo.CreateDesktop) AppInfo.CreateDesktop = false;
  return AdoptVerdict::Continue;
}

std::u16string InstallPathRefusal(bool asksNoQuestion, bool installPathGiven, bool previousExists, bool forced,
                                  const std::u16string& installPath,
                                  const std::function<TFolderVerdict(const std::u16string& folder)>& checkFolder) {
  if (!asksNoQuestion || !installPathGiven || previousExists || installPath.empty()) return {};
  const TFolderVerdict verdict = checkFolder(installPath);
  if (verdict.holds == TFolderHolds::SomethingElse) {
    return u"The provided installation folder is not empty and does not hold this application: " + installPath +
           u" (" + verdict.why + u"); choose an empty or a new folder";
  }
  if (verdict.holds == TFolderHolds::OurInstallation && !forced) {
    return u"The provided installation folder is not empty: " + installPath +
           u" (it holds an installation of this application, which would be replaced; add --force to replace it)";
  }
  return {};
}

}  // namespace installer
