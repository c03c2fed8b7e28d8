#include "installer/logic/StartSwitches.h"

#include "installer/logic/AppInfo.h"
#include "setup/logic/InstallPath.h"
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
  // A dry run decides as a silent run would, then stops before anything is written.
  if (HasParameter(u"silent") || HasParameter(u"dry-run")) result.mode = RunMode::Silent;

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
      const std::u16string given = tvr::GetParameter(u"installpath");
      const TInstallPath literal = NormalizeInstallPath(given, context.longestFile);
      const bool asGiven =
          given.find(u'%') != std::u16string::npos && literal.ok() && context.directoryExists(literal.path);
      const TInstallPath path = asGiven ? literal : NormalizeInstallPath(tvr::ExpandPathVariables(given), context.longestFile);
      const auto invalid = [&result, &given](std::u16string_view why) {
        result.verdict = SwitchVerdict::InvalidInstallPath;
        result.why = u"(!) The install path \"" + given + u"\" " + std::u16string(why) + u".";
        return result;
      };
      if (!path.ok()) return invalid(PathProblemText(path.problem));
      AppInfo.InstallPath = path.path;
      const std::u16string parent = tvr::ExtractFileDir(tvr::ExcludeTrailingPathDelimiter(path.path));
      if (parent.empty() || !context.directoryExists(tvr::IncludeTrailingPathDelimiter(parent))) {
        return invalid(u"is in a folder that does not exist: " + parent);
      }
      if (context.whyRefused) {
        if (const std::u16string why = context.whyRefused(path.path); !why.empty()) {
          return invalid(u"is no folder to install into: it is " + why);
        }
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
