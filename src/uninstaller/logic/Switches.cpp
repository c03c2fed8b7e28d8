#include "uninstaller/logic/Switches.h"

#include "system/CommandLine.h"
#include "uninstaller/logic/UninstallRun.h"

namespace uninstaller {

UninstallMode ApplyUninstallSwitches(TUninstallRun& run) {
  if (tvr::HasParameter(setup::kAutoDeleteSwitch) || tvr::HasParameter(setup::kAutoDeleteShortSwitch))
    run.AutoDelete = true;
  if (tvr::HasParameter(setup::kAutoCloseSwitch) || tvr::HasParameter(setup::kCloseAfterFinishSwitch))
    run.CloseAfterFinish = true;
  UninstallMode mode = UninstallMode::Window;
  if (tvr::HasParameter(setup::kStartSwitch)) mode = UninstallMode::Normal;
  if (tvr::HasParameter(setup::kSilentSwitch)) mode = UninstallMode::Silent;
  run.AppInfo.RemoveProgramData = !tvr::HasParameter(kKeepAppDataSwitch);
  return mode;
}

}  // namespace uninstaller
