#include "installer/PreviousInstall.h"

#include "installer/logic/AppInfo.h"
#include "setup/Console.h"
#include "setup/Relaunch.h"
#include "setup/UninstallRecord.h"
#include "setup/logic/ExitCode.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/RunEnd.h"
#include "setup/logic/SwitchNames.h"
#include "system/CommandLine.h"
#include "system/Files_win.h"
#include "ui/Dialogs.h"

namespace installer {

setup::TPreviousInstall PreviousInstall;

void AdoptPreviousInstall() {
  // Start-up reaches this before the command line; the lines below may go to the console.
  setup::NoteConsoleCalled();
  PreviousInstall = ReadPreviousInstall(setup::config::ProgramName, AppInfo.InstallSupport, setup::ConsoleLog);

  AdoptContext context;
  context.directoryExists = [](const std::u16string& folder) { return tvr::DirectoryExists(folder); };
  context.confirmOlderVersion = [] {
    if (tvr::HasParameter(setup::kDryRunSwitch)) {
      // Nothing to ask in a dry run: the real run would ask, and end with 4 on No.
      setup::ConsoleLog(
          u"(!) Dry run: the installed version is newer; the install asks whether to go on (--force "
          u"installs without asking)");
      return false;
    }
    const std::u16string title = u"Installed version is newer";
    const std::u16string text =
        u"The version of this application you are installing is older than the present version on this computer. "
        u"Continue anyways?";
    if (setup::SilentRun()) {
      // Nobody can answer: the answer is No, and the console says how to say Yes.
      setup::ConsoleLog(u"(!) " + title + u": " + text);
      setup::ConsoleLog(u"(!) Nothing was installed; add --force to install this older version.");
      return false;
    }
    // Installing over a newer version: No, the safe answer, is the default.
    const int answer = vexa::ShowMessageDialog(title, text, {vexa::TMsgDlgBtn::mbYes, vexa::TMsgDlgBtn::mbNo},
                                               {vexa::FXDialogKind::Warning, {vexa::TMsgDlgBtn::mbNo}});
    return answer == vexa::mrYes;  // a dialog closed without an answer installs nothing
  };
  context.consoleLog = setup::ConsoleLog;

  switch (AdoptPreviousInstallInto(PreviousInstall, context)) {
    case AdoptVerdict::Declined:
      throw setup::TRunEnd(setup::TExitCode::Restarted);
    case AdoptVerdict::RestartElevated:
      setup::RestartInstaller(setup::SwitchArgument(setup::kAllUserSwitch), true);
      return;
    case AdoptVerdict::Continue: break;
  }
}

}  // namespace installer
