#include "installer/Startup.h"

#include <windows.h>

#include "installer/Finish.h"
#include "installer/PreviousInstall.h"
#include "installer/TempFolder.h"
#include "installer/logic/AppInfo.h"
#include "system/CommandLine.h"
#include "system/Instances_win.h"
#include "system/ProcessExit.h"
#include "system/Shell_win.h"
#include "ui/Dialogs.h"

namespace installer {

int RunInstaller() {
  // Unit initialisation: this run's temporary folder.
  CreateTempFolder();

  IsAdmin = tvr::IsAdministrator();
  Forced = tvr::HasParameter(u"force");
  tvr::InitInstanceGuard(false, true);
  if (tvr::OtherInstanceRunning() && !Forced) {
    vexa::FatalError(u"Another instance of the installer is already running", 5);
  }
  InitAppInfo();
  AdoptPreviousInstall();
  HandleCommandLine();

  // The wizard window is not part of this build yet.
  vexa::ShowMessageDialog(u"Pelinor Desktop",
                          u"The setup wizard is not available in this build. Run the installer with --silent.",
                          {vexa::TMsgDlgBtn::mbOK});
  tvr::RunFinalisers();
  return 0;
}

}  // namespace installer
