#include "uninstaller/logic/Switches.h"

#include "system/CommandLine.h"
#include "uninstaller/logic/AppInfo.h"

namespace uninstaller {

UninstallMode ApplyUninstallSwitches() {
  if (tvr::HasParameter(installer::kAutoDeleteSwitch) || tvr::HasParameter(installer::kAutoDeleteShortSwitch)) AutoDelete = true;
  if (tvr::HasParameter(installer::kAutoCloseSwitch) || tvr::HasParameter(installer::kCloseAfterFinishSwitch)) CloseAfterFinish = true;
  UninstallMode mode = UninstallMode::Window;
  if (tvr::HasParameter(installer::kStartSwitch)) mode = UninstallMode::Normal;
  if (tvr::HasParameter(installer::kSilentSwitch)) mode = UninstallMode::Silent;
  AppInfo.RemoveProgramData = !tvr::HasParameter(kKeepAppDataSwitch);
  return mode;
}

}  // namespace uninstaller
