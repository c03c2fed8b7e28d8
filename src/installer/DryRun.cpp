#include "installer/DryRun.h"

#include <string>
#include <vector>

#include "installer/InstallSteps.h"
#include "installer/PreviousInstall.h"
#include "installer/Staging.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/InstallPlan.h"
#include "installer/logic/StagedInstall.h"
#include "setup/CloseApplications.h"
#include "setup/Console.h"
#include "setup/logic/ExitCode.h"
#include "system/CommandLine.h"
#include "system/Files_win.h"
#include "system/ProcessExit.h"
#include "system/Text.h"

namespace installer {

void RunDryRun() {
  setup::ConsoleLog(u"(!) Dry run: nothing is changed");
  // The code the install would end with; the first failing check decides, as step 1 would.
  std::u16string error;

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

  if (!PayloadCanBeInstalled()) {
    error = u"UNZIP_INSTALLDIR";
  } else {
    setup::ConsoleLog(u"(!) Check: payload: can be installed");
  }

  // The install folder: its refusal rules, whether it holds ours, and nothing in it held open;
  // then the room its volume has. What dead runs left beside it is repaired only by a real run.
  if (!InstallFolderReplaceable(AppInfo.InstallPath)) {
    if (error.empty()) error = u"CREATE_DIR";
  } else {
    setup::ConsoleLog(u"(!) Check: install folder: " + AppInfo.InstallPath +
                      (tvr::DirectoryExists(AppInfo.InstallPath) ? u" (exists)" : u" (is created)"));
    const TSpaceCheck space = CheckInstallSpace(AppInfo.InstallPath);
    if (!space.Enough()) {
      setup::ConsoleLog(DiskSpaceLine(space.needed, space.available));
      if (error.empty()) error = u"DISK_SPACE";
    } else {
      setup::ConsoleLog(space.known ? u"(!) Check: disk space: " +
                                          tvr::IntToText(static_cast<long long>(space.needed)) + u" bytes needed, " +
                                          tvr::IntToText(static_cast<long long>(space.available)) + u" bytes free"
                                    : std::u16string(u"(!) Check: disk space: the volume cannot be asked"));
    }
  }

  for (const std::u16string& line : InstallPlanLines(AppInfo, PreviousInstall)) setup::ConsoleLog(u"(!) Plan: " + line);

  if (!error.empty()) {
    setup::ConsoleLog(u"ERROR: " + error);
    setup::ConsoleLog(u"(!) Dry run: the installation would fail");
    tvr::Halt(setup::Code(setup::TExitCode::Failed));
  }
  setup::ConsoleLog(u"(!) Dry run: the installation would go ahead");
  tvr::Halt(setup::Code(setup::TExitCode::Success));
}

}  // namespace installer
