#include "uninstaller/logic/Switches.h"

#include "system/CommandLine.h"
#include "uninstaller/logic/AppInfo.h"

namespace uninstaller {

UninstallMode ApplyUninstallSwitches() {
  if (tvr::HasParameter(u"auto-delete") || tvr::HasParameter(u"ad")) AutoDelete = true;
  if (tvr::HasParameter(u"auto-close") || tvr::HasParameter(u"closeafterfinish")) CloseAfterFinish = true;
  UninstallMode mode = UninstallMode::Window;
  if (tvr::HasParameter(u"start")) mode = UninstallMode::Normal;
  if (tvr::HasParameter(u"silent")) mode = UninstallMode::Silent;
  AppInfo.RemoveProgramData = !tvr::HasParameter(u"keep-app-data");
  return mode;
}

}  // namespace uninstaller
