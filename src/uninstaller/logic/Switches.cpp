#include "uninstaller/logic/Switches.h"

#include "system/CommandLine.h"
#include "uninstaller/logic/AppInfo.h"

namespace uninstaller {

UninstallMode ApplyUninstallSwitches() {
  if (tvr::HasParameter(setup::kAutoDeleteSwitch) || tvr::HasParameter(setup::kAutoDeleteShortSwitch))
    AutoDelete = true;
  if (tvr::HasParameter(setup::kAutoCloseSwitch) || tvr::HasParameter(setup::kCloseAfterFinishSwitch))
    CloseAfterFinish = true;
  UninstallMode mode = UninstallMode::Window;
  if (tvr::HasParameter(setup::kStartSwitch)) mode = UninstallMode::Normal;
  if (tvr::HasParameter(setup::kSilentSwitch)) mode = UninstallMode::Silent;
  AppInfo.RemoveProgramData = !tvr::HasParameter(kKeepAppDataSwitch);
  return mode;
}

}  // namespace uninstaller
