#include "installer/Startup.h"

#include <windows.h>

#include "installer/Finish.h"
#include "installer/Payload.h"
#include "installer/PreviousInstall.h"
#include "installer/TempFolder.h"
#include "installer/UIFormMain.h"
#include "installer/UpdateBaseCheck.h"
#include "installer/logic/AppInfo.h"
#include "localization/AppLocalizationsGlobal.h"
#include "localization/LanguageStartup_win.h"
#include "setup/Console.h"
#include "setup/RunLog.h"
#include "setup/logic/ExitCode.h"
#include "setup/logic/SwitchNames.h"
#include "system/CommandLine.h"
#include "system/Instances_win.h"
#include "system/Shell_win.h"
#include "ui/Dialogs.h"

namespace installer {

int RunInstaller() {
  setup::OpenRunLog(u"TavsInstaller");
  // Once the log's path is resolved against it: a current folder inside an install folder
  // would keep that folder from being replaced or removed.
  tvr::LeaveCurrentFolder();
  // Unit initialisation: the user-interface language, then this run's temporary folder.
  tvr::languages::InitializeLanguage();
  setup::LogLanguage();
  setup::SelectLanguageFont();
  vexa::FillDialogButtonLabels([](const std::u16string& key) { return tvr::languages::Translate(key, u"DIALOGS"); });
  vexa::FatalErrorTitle = [] { return tvr::languages::Translate(u"error", u"DIALOGS"); };
  // The refusals before anything changes, in the user's language.
  setup::RefuseUnopenedLog();
  // A changed or cut installer installs nothing, not even part of its payload.
  if (const std::u16string damaged = WhyInstallerDamaged(); !damaged.empty())
    setup::FailStart(damaged, setup::TExitCode::Damaged);
  CreateTempFolder();

  IsAdmin = tvr::IsAdministrator();
  Forced = tvr::HasParameter(setup::kForceSwitch);
  tvr::InitInstanceGuard(false, true);
  if (tvr::OtherInstanceRunning() && !Forced) {
    setup::FailStart(tvr::languages::Translate(u"anotherinstance_text", u"DIALOGS"), setup::TExitCode::OtherInstaller);
  }
  InitAppInfo();
  try {
    AppInfo.KeepInstaller = !IsUpdateInstaller();
  } catch (const std::exception&) {
    // A damaged payload: its own checks report it.
  }
  AdoptPreviousInstall();
  HandleCommandLine();

  // The wizard: icon font, window and message loop; the loop ends with the exit code that
  // ExitInstaller chose.
  return RunWizardWindow();
}

}  // namespace installer
