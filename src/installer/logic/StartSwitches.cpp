#include "installer/logic/StartSwitches.h"

#include "installer/logic/AppInfo.h"
#include "setup/logic/InstallManifest.h"
#include "setup/logic/InstallPath.h"
#include "system/CommandLine.h"
#include "system/PathTemplates.h"
#include "system/Text.h"

namespace installer {
namespace {

// The folder of a normal path up to the name that holds its last '%' ("C:\x\%TEMP%\" for
// "C:\x\%TEMP%\App\"), or empty text when it holds none.
std::u16string FolderOfLastPercent(const std::u16string& normalPath) {
  const size_t percent = normalPath.rfind(u'%');
  if (percent == std::u16string::npos) return {};
  return normalPath.substr(0, normalPath.find(u'\\', percent) + 1);
}

// The --installpath value in its normal form: taken as written when the folder whose name holds
// the last %NAME% exists as written, with its %NAME% references expanded otherwise.
setup::TInstallPath GivenInstallPath(const std::u16string& given, const SwitchContext& context) {
  const setup::TInstallPath literal = setup::NormalizeInstallPath(given, context.longestFile);
  const std::u16string percentFolder = literal.ok() ? FolderOfLastPercent(literal.path) : std::u16string();
  if (!percentFolder.empty() && context.directoryExists(percentFolder)) return literal;
  return setup::NormalizeInstallPath(tvr::ExpandPathVariables(given), context.longestFile);
}

}  // namespace

SwitchResult ApplyStartSwitches(const SwitchContext& context) {
  using tvr::HasParameter;
  SwitchResult result;
  context.consoleLog(u"");
  AutoDelete = HasParameter(setup::kAutoDeleteSwitch) || HasParameter(setup::kAutoDeleteShortSwitch);
  if (HasParameter(setup::kAutoCloseSwitch) || HasParameter(setup::kCloseAfterFinishSwitch))
    FinishAction = TFinishAction::Exit;
  if (HasParameter(kAutoExecuteSwitch) || HasParameter(kStartAfterFinishSwitch))
    FinishAction = TFinishAction::StartApplication;
  if (HasParameter(setup::kStartSwitch)) result.mode = RunMode::Normal;
  // A dry run decides as a silent run would, then stops before anything is written.
  if (HasParameter(setup::kSilentSwitch) || HasParameter(setup::kDryRunSwitch)) result.mode = RunMode::Silent;

  if (!context.previousInstallExists) {
    TInstallPick pick = TInstallPick::Unset;
    if (HasParameter(kUserSwitch)) pick = TInstallPick::User;
    if (HasParameter(setup::kAllUserSwitch)) pick = TInstallPick::AllUser;
    if (pick != TInstallPick::Unset) {
      if (AppInfo.InstallSupport != setup::TInstallSupport::Both) {
        context.consoleLog(u"(!) Installation does not allow changing install type.");
      } else {
        AppInfo.InstallPick = pick;
      }
    }
    if (HasParameter(kInstallPathSwitch)) {
      const std::u16string given = tvr::GetParameter(kInstallPathSwitch);
      const setup::TInstallPath path = GivenInstallPath(given, context);
      const auto invalid = [&result, &given](std::u16string_view why) {
        result.verdict = SwitchVerdict::InvalidInstallPath;
        result.why = u"(!) The install path \"" + given + u"\" " + std::u16string(why) + u".";
        return result;
      };
      if (!path.ok()) return invalid(setup::PathProblemText(path.problem));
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
  } else if (HasParameter(kInstallPathSwitch)) {
    // An update stays where the installed version is; a folder given for it is not used, and
    // the run says so (moving an installation is an uninstall and a new install).
    const std::u16string given = tvr::GetParameter(kInstallPathSwitch);
    const setup::TInstallPath path = GivenInstallPath(given, context);
    if (!path.ok() || !setup::SameInstallFolder(path.path, AppInfo.InstallPath, context.foldCase)) {
      context.consoleLog(u"(!) The install path \"" + given + u"\" is not used: an update goes into the folder of the "
                         u"installed version, " + AppInfo.InstallPath);
    }
  }

  bool* options[] = {&AppInfo.Option1, &AppInfo.Option2, &AppInfo.Option3};
  for (int n = 1; n <= 3; ++n) {
    const std::u16string name = std::u16string(kOptionSwitchPrefix) + tvr::IntToText(n);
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
