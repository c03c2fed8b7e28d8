#include "installer/logic/PreviousInstallLogic.h"

#include "installer/logic/AppInfo.h"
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

  const std::u16string location = tvr::IncludeTrailingPathDelimiter(previous.InstallPath);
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

std::u16string NonEmptyInstallPathRefusal(bool silent, bool installPathGiven, bool previousExists, bool forced,
                                          const std::u16string& installPath,
                                          const std::function<bool(const std::u16string& folder)>& folderHasEntries) {
  if (!silent || !installPathGiven || previousExists || forced || installPath.empty()) return {};
  if (!folderHasEntries(installPath)) return {};
  return u"The provided installation folder is not empty: " + installPath +
         u" (its contents would be deleted; add --force to install there anyway)";
}

}  // namespace installer
