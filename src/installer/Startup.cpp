#include "installer/Startup.h"

#include <windows.h>

#include "installer/Finish.h"
#include "installer/PreviousInstall.h"
#include "installer/TempFolder.h"
#include "installer/logic/AppInfo.h"
#include "localization/AppLocalizationsGlobal.h"
#include "localization/LanguageStartup_win.h"
#include "system/CommandLine.h"
#include "system/Instances_win.h"
#include "system/ProcessExit.h"
#include "system/Shell_win.h"
#include "ui/Dialogs.h"

namespace installer {

int RunInstaller() {
  // Unit initialisation: the user-interface language, then this run's temporary folder.
  tvr::languages::InitializeLanguage();
  CreateTempFolder();

  vexa::FillDialogButtonLabels([](const std::u16string& key) { return tvr::languages::Translate(key, u"DIALOGS"); });
  vexa::FatalErrorTitle = [] { return tvr::languages::Translate(u"error", u"DIALOGS"); };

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
