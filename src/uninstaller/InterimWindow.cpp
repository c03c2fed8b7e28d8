#include "uninstaller/InterimWindow.h"

#include "installer/logic/InstallerConfig.h"
#include "localization/AppLocalizationsGlobal.h"
#include "system/Text.h"
#include "ui/Dialogs.h"
#include "uninstaller/SelfRemoval.h"
#include "uninstaller/UninstallSteps.h"
#include "uninstaller/logic/AppInfo.h"

namespace uninstaller {
namespace {

constexpr uint8_t kUninstallPage = 3;

std::u16string Page(std::u16string_view key) { return tvr::languages::Translate(key, u"mainui"); }

std::u16string Caption() {
  return tvr::ReplaceFirstNoCase(Page(u"caption"), u"%s", installer::config::CompleteName);
}

}  // namespace

int RunInterimWindow() {
  using vexa::TMsgDlgBtn;
  if (StartPage != kUninstallPage) {
    const int answer = vexa::ShowMessageDialog(Caption(), Page(u"welcome_text"), {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    if (answer != vexa::mrYes) {
      ExitUninstaller();
      return UninstallExitCode();
    }
  }
  for (int step = 1; step <= 4; ++step) DoUninstallStep(step);
  ExitIfAutoClose();
  if (UninstallError.empty()) {
    vexa::ShowMessageDialog(Page(u"success_title"), Page(u"success_text"), {TMsgDlgBtn::mbOK});
  } else {
    vexa::ShowMessageDialog(Page(u"error_title") + UninstallError, Page(u"error_text"), {TMsgDlgBtn::mbOK});
  }
  ExitUninstaller();
  return UninstallExitCode();
}

}  // namespace uninstaller
