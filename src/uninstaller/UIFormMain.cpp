#include "uninstaller/UIFormMain.h"

#include <vector>

#include "localization/AppLocalizationsGlobal.h"
#include "localization/SwitchName.h"
#include "setup/EndRun.h"
#include "setup/Relaunch.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/InstallerShared.h"
#include "system/Files_win.h"
#include "system/RunningInstances_win.h"
#include "uninstaller/SelfRemoval.h"
#include "uninstaller/UninstallSteps.h"
#include "uninstaller/logic/Switches.h"
#include "uninstaller/logic/UninstallFlow.h"
#include "uninstaller/logic/UninstallRun.h"
#include "ui/Dialogs.h"

namespace uninstaller {

namespace {

using namespace vexa;
namespace config = setup::config;

std::u16string Mainui(std::u16string_view key) { return tvr::languages::Translate(key, u"mainui"); }

std::vector<std::u16string> AppProcessNames() {
  return {config::AppProcessNames.begin(), config::AppProcessNames.end()};
}

bool AppIsRunning() { return tvr::AppIsRunning(AppProcessNames()); }


}  // namespace

TFormMain::TFormMain(TUninstallRun& run)
    : TWizardFrame(u"[[mainui@caption]]", setup::TFrameButtons{false, false}), run_(run) {
  BuildPages();
  OnNavigate = [this](FXControl* sender) { NavClicker(sender); };
  // The new process gets "--language <code> --force" and this one's switches ("--auto-delete"
  // included, so a temporary copy is still deleted); this one ends with 4 and deletes nothing.
  // An unticked data box is kept through the restart.
  OnLanguageChosen = [this](const std::u16string& code) {
    const bool keepData = Option_RemoveProgramData->Visible() && !Option_RemoveProgramData->Checked();
    setup::RestartInstaller(setup::SwitchArgument(tvr::languages::kLanguageSwitch) + u" " + code +
                                (keepData ? u" " + setup::SwitchArgument(kKeepAppDataSwitch) : u""),
                            false);
  };
  Navigation_Next->Image.SelectSegoe(u"\uE101");
  // Wider than the installer's: with its icon, "Uninstall" must fit in every language.
  Navigation_Next->SetWidth(170);
  OnTimer = [this](UINT_PTR id) {
    if (id == kUninstallTick) UninstallTickTimer();
  };
  OnCloseQuery = [this](FXCustomForm*, bool& canClose) { FormCloseQuery(canClose); };
}

TFormMain::~TFormMain() { StopTimer(kUninstallTick); }

void TFormMain::BuildPages() {
  BuildWelcomePage(AddPage(PageWelcome, u"Page_Welcome"));

  const setup::TProcessesPage processes = AddProcessesPage(PageProcesses, AppProcessNames);
  Process_Names = processes.names;
  Navigation_Terminate = processes.terminate;

  const setup::TProgressPage progress =
      AddProgressPage(PageUninstall, u"Page_Uninstall", u"\uE107", kUninstallStepCount);
  FXTextBox2 = progress.status;
  Uninstall_Progress = progress.bar;
  Uninstall_Progress->Name = u"Uninstall_Progress";

  FXLayout* p = AddPage(PageSuccess, u"Page_Success");
  AddPageHeader(p, u"\uEA3A\uE73E", u"[[mainui@success_title]]", u"[[mainui@success_text]]", 80);
  ctrl_text_kept = FXTextBox::Create(
      p, {.Name = u"ctrl_text_kept", .Bounds = {50, 150, 458, 110}, .Font = UiFont(14), .WordWrap = true});

  const setup::TErrorPage error = AddErrorPage(PageError);
  p = error.page;
  ctrl_text_error = error.code;
  ctrl_text_left = FXTextBox::Create(
      p, {.Name = u"ctrl_text_left", .Bounds = {10, 262, 498, 78}, .Font = UiFont(14), .WordWrap = true});
}

void TFormMain::BuildWelcomePage(FXLayout* p) {
  Installer_Logo = new CImage(p);
  Installer_Logo->Name = u"Installer_Logo";
  Installer_Logo->Stretch = true;
  Installer_Logo->SetBounds(10, 10, 50, 50);
  Program_title = AddHeading(p, u"[[mainui@welcome_title]]", 72, 15);
  Program_title->Name = u"Program_title";
  Option_RemoveProgramData = new FXCheckBox(p, u"[[mainui@remove_settings_data]]");
  Option_RemoveProgramData->Name = u"Option_RemoveProgramData";
  Option_RemoveProgramData->SetChecked(true);
  Option_RemoveProgramData->SetBounds(10, 80, 498, 30);
  Program_Install_Description = AddParagraph(p, u"[[mainui@welcome_text]]", 125, 120);
  p->LabelledBy = Program_title;
  Program_Install_Description->Name = u"Program_Install_Description";
}

void TFormMain::FormCreate() {
  TranslateForm();
  // The product's one name in captions, headings and questions, as in the installer.
  SetCaption(setup::FormatOne(Mainui(u"caption"), config::CompleteName));
  Program_title->SetText(setup::FormatOne(Program_title->Text(), config::CompleteName));

  const std::vector<uint8_t> logo = setup::ResourceData(u"applogo");
  if (!logo.empty()) Installer_Logo->LoadFromStream(logo);
  Installer_Logo->AccessibleName = std::u16string(config::CompleteName);

  // Without a data folder there is nothing to choose; a window opened on the uninstall page
  // carries the command line's choice through the box.
  const bool dataFolder = !run_.AppInfo.AppDataPath.empty() && tvr::DirectoryExists(run_.AppInfo.AppDataPath);
  Option_RemoveProgramData->SetVisible(dataFolder);
  Option_RemoveProgramData->SetChecked(run_.AppInfo.RemoveProgramData);
  // The text takes the box's place when there is none: no gap under the heading.
  Program_Install_Description->SetTop(dataFolder ? 125 : 80);
  ShowPage(run_.StartPage);
}

void TFormMain::ShowPage(uint8_t tag) {
  if (tag == PageNone) return;
  if (tag == PageUninstall) {
    const std::vector<std::u16string> running = tvr::GetRunningAppProcesses(AppProcessNames());
    if (PageToShow(tag, running) == PageProcesses) {
      ShowRunningPrograms(running, currentPage_ == PageProcesses ? TWaitNote::Show : TWaitNote::Hide);
      ShowPage(PageProcesses);
      return;
    }
  }
  if (tag == PageWelcome) Option_RemoveProgramData->SetChecked(run_.AppInfo.RemoveProgramData);
  if (tag == PageUninstall) {
    run_.AppInfo.RemoveProgramData = Option_RemoveProgramData->Checked();
    StartTimer(kUninstallTick, 500);
  }
  const uint8_t old = currentPage_;
  currentPage_ = tag;
  const TUninstallButtons buttons = ButtonsForPage(tag);
  SetNavigation(buttons.language, false, buttons.next, buttons.cancel, Mainui(buttons.nextCaptionKey));
  if (tag == PageError) {
    // A folder that is not ours was left alone: the sentence says why nothing was removed.
    ShowError(run_.UninstallError, run_.UninstallOutcome.refused ? u"error_advice_notours" : u"");
    const std::u16string left =
        LeftoverText(run_.UninstallOutcome.left, Mainui(u"error_notours"), Mainui(u"error_left"));
    const std::u16string kept = KeptText(run_.UninstallOutcome.kept, Mainui(u"kept"));
    ctrl_text_left->SetText(left.empty() || kept.empty() ? left + kept : left + u"\r\n" + kept);
  }
  if (tag == PageSuccess) {
    // Shown only when something stayed: an empty text would still be read out.
    const std::u16string kept = KeptText(run_.UninstallOutcome.kept, Mainui(u"kept"));
    ctrl_text_kept->SetText(kept);
    ctrl_text_kept->SetVisible(!kept.empty());
  }
  SwitchToPage(tag, old);
}

uint8_t TFormMain::NextPage(uint8_t page) {
  const TNextPage next = uninstaller::NextPage(page, AppIsRunning);
  // Next stays while the application runs: the page says so, over the list as it is now.
  if (page == PageProcesses && next.page == PageNone) {
    ShowRunningPrograms(tvr::GetRunningAppProcesses(AppProcessNames()), TWaitNote::Show);
  }
  if (next.close) {
    run_.CloseAfterFinish = true;
    ExitIfAutoClose(run_);
  }
  return next.page;
}

void TFormMain::NavClicker(FXControl* sender) {
  if (sender->Tag == setup::kNextTag) ShowPage(NextPage(currentPage_));
}

void TFormMain::UninstallTickTimer() {
  // Every step runs before the result page, as in a silent run: a step that failed (a shortcut
  // that stays) never skips the removal of the record by a later one.
  StepTimerTick({&stepIndex_, kUninstallStepCount, AppIsRunning, [] { return false; }, [this] { FinishUninstall(); },
                 [this](int step) { DoUninstallStep(run_, step); }});
}

void TFormMain::FinishUninstall() {
  StopTimer(kUninstallTick);
  uninstallFinished_ = true;
  if (::IsWindowVisible(Handle())) ShowPage(ResultPage(run_.UninstallError));
  if (run_.CloseAfterFinish) Close();
}

void TFormMain::FormCloseQuery(bool& canClose) {
  canClose = true;
  if (run_.ExitStarted) return;
  // Before the steps (Cancel, Escape, the close box) the question the peers ask; No leaves the
  // window as it was.
  if (ButtonsForPage(currentPage_).cancel && !ConfirmQuit(config::CompleteName)) {
    canClose = false;
    return;
  }
  // Closing while the steps run asks first, with the steps paused; the close happens between
  // two steps.
  if (currentPage_ == PageUninstall && !uninstallFinished_) {
    StopTimer(kUninstallTick);
    if (!ConfirmStop(config::CompleteName)) {
      canClose = false;
      StartTimer(kUninstallTick, 500);
      return;
    }
  }
  ExitUninstaller(run_);
}

int RunUninstallWindow(TUninstallRun& run) {
  TFormMain form(run);
  setup::SetRunWindow(form.Handle());
  form.CenterOnScreen();
  form.FormCreate();
  form.Show();
  const int code = RunMessageLoop();
  setup::SetRunWindow(nullptr);
  return code;
}

}  // namespace uninstaller
