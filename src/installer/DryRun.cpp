#include "installer/DryRun.h"

#include <string>
#include <vector>

#include "installer/InstallSteps.h"
#include "installer/PreviousInstall.h"
#include "installer/Staging.h"
#include "installer/UpdateBaseCheck.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/InstallPipeline.h"
#include "installer/logic/InstallPlan.h"
#include "installer/logic/StagedInstall.h"
#include "setup/CloseApplications.h"
#include "setup/Console.h"
#include "setup/logic/ErrorCode.h"
#include "setup/logic/ExitCode.h"
#include "setup/logic/RunEnd.h"
#include "system/CommandLine.h"
#include "system/Files_win.h"
#include "system/Text.h"

namespace installer {
namespace {

// Step 1's checks as the install makes them, each passed one said on the console. What dead
// runs left beside the folder is repaired only by a real run.
class DryRunChecks final : public TInstallChecks {
 public:
  bool CheckPayload() override {
    if (!PayloadCanBeInstalled()) return false;
    setup::ConsoleLog(u"(!) Check: payload: can be installed");
    return true;
  }

  bool RepairInterruptedRuns(const std::u16string&) override { return true; }

  // Its refusal rules, whether it holds ours, and nothing in it held open.
  bool CheckInstallFolder(const std::u16string& folder) override {
    if (!InstallFolderReplaceable(folder)) return false;
    setup::ConsoleLog(u"(!) Check: install folder: " + folder + (tvr::DirectoryExists(folder) ? u" (exists)" : u" (is created)"));
    return true;
  }

  bool CheckFreeSpace(const std::u16string& folder) override {
    const TSpaceCheck space = CheckInstallSpace(folder);
    if (!space.Enough()) {
      setup::ConsoleLog(DiskSpaceLine(space.needed, space.available));
      return false;
    }
    setup::ConsoleLog(space.known ? u"(!) Check: disk space: " + tvr::IntToText(static_cast<long long>(space.needed)) +
                                 u" bytes needed, " + tvr::IntToText(static_cast<long long>(space.available)) +
                                 u" bytes free"
                           : std::u16string(u"(!) Check: disk space: the volume cannot be asked"));
    return true;
  }

  bool CheckUpdateBase(const std::u16string& folder) override {
    try {
      if (!InstalledIsUpdateBase(folder)) return false;
    } catch (const std::exception& e) {
      setup::ConsoleLog(u"(!) The update installer's payload cannot be read: " + tvr::Utf8ToUtf16(e.what()));
      return false;
    }
    if (!IsUpdateInstaller()) return true;
    setup::ConsoleLog(u"(!) Check: update: the installed version is the one it was made from");
    for (const std::u16string& path : FilesTheUpdateRemoves()) setup::ConsoleLog(u"(!) Plan: the update removes " + path);
    return true;
  }
};

}  // namespace

void RunDryRun() {
  setup::ConsoleLog(u"(!) Dry run: nothing is changed");
  // Reaching this far, the rights are right: an all-users run without them has restarted.
  setup::ConsoleLog(std::u16string(u"(!) Check: administrator rights: ") + (IsAdmin ? u"present" : u"not needed"));

  setup::ConsoleLog(PreviousInstall.Exists
                        ? u"(!) Check: previous installation: version " + PreviousInstall.Version.ToString() + u" in " +
                              PreviousInstall.InstallPath
                        : u"(!) Check: previous installation: none");

  const std::u16string running = setup::RunningApplicationText(AppInfo.TerminateProcesses);
  if (running.empty()) {
    setup::ConsoleLog(u"(!) Check: running application: none");
  } else {
    setup::ConsoleLog(u"(!) Check: running application: " + running +
                      (tvr::HasParameter(setup::kCloseApplicationsSwitch)
                           ? u" (asked to close, then ended)"
                           : u" (the install waits until it has ended)"));
  }

  DryRunChecks checks;
  const std::u16string error = RunInstallChecks(checks, AppInfo.InstallPath, TCheckRun::ReportAll);

  for (const std::u16string& line : InstallPlanLines(AppInfo, PreviousInstall)) setup::ConsoleLog(u"(!) Plan: " + line);

  if (!error.empty()) {
    setup::ConsoleLog(u"ERROR: " + error);
    setup::ConsoleLog(u"(!) Dry run: the installation would fail");
    throw setup::TRunEnd(InstallExitCode(error));
  }
  setup::ConsoleLog(u"(!) Dry run: the installation would go ahead");
  throw setup::TRunEnd(setup::TExitCode::Success);
}

}  // namespace installer
