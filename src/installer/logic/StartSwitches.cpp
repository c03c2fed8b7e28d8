#include "installer/logic/StartSwitches.h"

#include "installer/logic/AppInfo.h"
#include "system/CommandLine.h"
#include "system/PathTemplates.h"
#include "system/Text.h"

namespace installer {

SwitchResult ApplyStartSwitches(const SwitchContext& context) {
  using tvr::HasParameter;
  SwitchResult result;
  context.consoleLog(u"");
  AutoDelete = HasParameter(u"auto-delete") || HasParameter(u"ad");
  if (HasParameter(u"auto-close") || HasParameter(u"closeafterfinish")) FinishAction = 1;
  if (HasParameter(u"auto-execute") || HasParameter(u"startafterfinish")) FinishAction = 2;
  if (HasParameter(u"start")) result.mode = RunMode::Normal;
  if (HasParameter(u"silent")) result.mode = RunMode::Silent;

  if (!context.previousInstallExists) {
    TInstallPick pick = TInstallPick::Unset;
    if (HasParameter(u"user")) pick = TInstallPick::User;
    if (HasParameter(u"alluser")) pick = TInstallPick::AllUser;
    if (pick != TInstallPick::Unset) {
      if (AppInfo.InstallSupport != TInstallSupport::Both) {
        context.consoleLog(u"(!) Installation does not allow changing install type.");
      } else {
        AppInfo.InstallPick = pick;
      }
    }
    if (HasParameter(u"installpath")) {
      AppInfo.InstallPath =
          tvr::IncludeTrailingPathDelimiter(tvr::ExpandPathVariables(tvr::GetParameter(u"installpath")));
      const std::u16string parent = tvr::ExtractFileDir(tvr::ExcludeTrailingPathDelimiter(AppInfo.InstallPath));
      if (parent.empty() || !context.directoryExists(parent)) {
        result.verdict = SwitchVerdict::InvalidInstallPath;
        return result;
      }
    }
  }

  bool* options[] = {&AppInfo.Option1, &AppInfo.Option2, &AppInfo.Option3};
  for (int n = 1; n <= 3; ++n) {
    const std::u16string name = u"option-" + tvr::IntToText(n);
    if (!HasParameter(name)) continue;
    *options[n - 1] = tvr::StringToBoolean(tvr::GetParameter(name));
    context.consoleLog(u"(!) Set option " + tvr::IntToText(n) + u" to " + tvr::BooleanToString(*options[n - 1]));
  }

  if ((result.mode == RunMode::Normal || result.mode == RunMode::Silent) &&
      AppInfo.InstallPick == TInstallPick::Unset) {
    AppInfo.InstallPick = PickOf(AppInfo.InstallSupport);
    if (AppInfo.InstallPick == TInstallPick::Unset) {
      AppInfo.InstallPick = IsAdmin ? TInstallPick::AllUser : TInstallPick::User;
    }
  }

  if (AppInfo.InstallPick == TInstallPick::AllUser && !IsAdmin) {
    context.consoleLog(u"(!) Restarting as administrator");
    result.verdict = SwitchVerdict::RestartElevated;
  }
  return result;
}

}  // namespace installer
