#include "installer/UIFormMain.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "installer/Finish.h"
#include "installer/InstallRecord.h"
#include "installer/InstallSteps.h"
#include "installer/PreviousInstall.h"
#include "installer/Staging.h"
#include "installer/UIFormPackage.h"
#include "installer/logic/FolderSpace.h"
#include "installer/logic/InstallPlan.h"
#include "installer/logic/ReadySummary.h"
#include "localization/AppLocalizationsGlobal.h"
#include "setup/EndRun.h"
#include "setup/InstallFolder.h"
#include "setup/Relaunch.h"
#include "setup/RunLog.h"
#include "setup/logic/ErrorCode.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/StepTicks.h"
#include "setup/logic/SwitchNames.h"
#include "system/ComPtr_win.h"
#include "system/FileRemoval_win.h"
#include "system/Handle_win.h"
#include "system/Files_win.h"
#include "system/Fonts_win.h"
#include "system/PathTemplates.h"
#include "system/Processes_win.h"
#include "system/Text.h"
#include "system/RunningInstances_win.h"
#include "system/WinText_win.h"
#include "ui/Dialogs.h"
#include "ui/ThemeManager.h"

namespace installer {

namespace errors = setup::errors;

int StepIndex = 0;

namespace {

using namespace vexa;

std::u16string Mainui(std::u16string_view key) { return tvr::languages::Translate(key, u"mainui"); }
std::u16string Dialogs(std::u16string_view key) { return tvr::languages::Translate(key, u"DIALOGS"); }

TMsgDlgButtons DialogButtons(TMessageButtons buttons) {
  switch (buttons) {
    case TMessageButtons::YesNo:
      return {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
    case TMessageButtons::YesNoCancel:
      return {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
    case TMessageButtons::OK:
      break;
  }
  return {TMsgDlgBtn::mbOK};
}

FXTextBox* SmallLabel(FXControl* parent, const std::u16string& text, int left, int top, int width) {
  auto* label = new FXTextBox(parent, text);
  label->SetFont(UiFont(17, true));
  label->SetBounds(left, top, width, 26);
  // The group is named by its label.
  parent->LabelledBy = label;
  return label;
}

// Label and value controls filled with the rows; those without a row are hidden.
template <size_t N>
void ShowRows(std::array<TFormMain::TReadyRowControls, N>& controls, const std::vector<TReadyRow>& rows) {
  for (size_t i = 0; i < N; ++i) {
    const bool shown = i < rows.size();
    controls[i].label->SetText(shown ? rows[i].label : std::u16string());
    controls[i].value->SetText(shown ? rows[i].value : std::u16string());
    controls[i].label->SetVisible(shown);
    controls[i].value->SetVisible(shown);
  }
}

// The system's folder picker, opened at start (or its nearest existing parent); empty when the
// user cancels or the picker cannot open.
std::u16string PickFolder(HWND owner, const std::u16string& start) {
  tvr::ComPtr<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put())))) {
    return {};
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  std::u16string folder = tvr::ExcludeTrailingPathDelimiter(start);
  while (!folder.empty() && !tvr::DirectoryExists(folder)) {
    std::u16string parent = tvr::ExtractFileDir(folder);
    if (parent == folder) break;
    folder = std::move(parent);
  }
  tvr::ComPtr<IShellItem> item;
  if (!folder.empty() &&
      SUCCEEDED(::SHCreateItemFromParsingName(tvr::W(folder), nullptr, IID_PPV_ARGS(item.put())))) {
    dialog->SetFolder(item.get());
  }
  if (FAILED(dialog->Show(owner))) return {};
  tvr::ComPtr<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.put()))) return {};
  tvr::UniqueCoTaskText path;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, path.put())) || !path) return {};
  return tvr::FromW(path.get());
}

struct TBounds {
  int left, top, width, height;
};

// A radio button of the page with the mainui text of key, under its control name.
FXRadioButton* AddChoice(FXControl* page, std::u16string_view key, std::u16string_view name, TBounds at) {
  auto* choice = new FXRadioButton(page, u"[[mainui@" + std::u16string(key) + u"]]");
  choice->Name = std::u16string(name);
  choice->SetBounds(at.left, at.top, at.width, at.height);
  return choice;
}

}  // namespace

TFormMain::TFormMain() : setup::TWizardFrame(u"[[mainui@caption]]") {
  BuildPages();
  OnNavigate = [this](FXControl* sender) { NavClicker(sender); };
  OnLanguageChosen = [this](const std::u16string& code) {
    setup::RestartInstaller(LanguageRestartSwitches(code, AppInfo, IsAdmin, folderChosen_), false);
  };
  OnTimer = [this](UINT_PTR id) {
    if (id == kInstallTick) InstallTickTimer();
    if (id == kSpaceTick) {
      StopTimer(kSpaceTick);
      ShowFolderSpace();
    }
  };
  OnCloseQuery = [this](FXCustomForm*, bool& canClose) { FormCloseQuery(canClose); };
  NextAllowed = [this] { return installer::NextAllowed(CurrentPage, License_Agree->Checked(), AppInfo.HasEULA); };
  Navigation_Info->OnClick = [this](FXControl*) { Navigation_InfoClick(); };
  SetExtractProgress([this](uint64_t done, uint64_t total) { ShowStepProgress(done, total); });
}

TFormMain::~TFormMain() {
  SetExtractProgress({});
  StopTimer(kInstallTick);
}

void TFormMain::ShowStepProgress(uint64_t done, uint64_t total) {
  const double within = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  ShowProgress(setup::ProgressWithinStep(StepIndex, setup::kInstallStepCount, within), StepIndex, done, total);
  // The step runs on this thread: let the bar paint its new value (paint and sent messages only,
  // so no click or tick reaches the window in the middle of a step).
  MSG msg;
  for (int i = 0; i < 64 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT); ++i) {
    ::DispatchMessageW(&msg);
  }
}

void TFormMain::BuildPages() {
  // 1: install type
  FXLayout* p = AddPage(PageInstallPick, u"Page_InstallPick");
  AddPageHeader(p, u"\uE97C", u"[[mainui@installtype_title]]", u"[[mainui@installtype_text]]", 80);
  InstallType_AllUser = new FXButton(p, u"[[mainui@type_alluser]]", FXButtonKind::Toggle);
  InstallType_AllUser->Name = u"InstallType_AllUser";
  InstallType_AllUser->SetBounds(10, 140, 245, 60);
  InstallType_ThisUser = new FXButton(p, u"[[mainui@type_currentuser]]", FXButtonKind::Toggle);
  InstallType_ThisUser->Name = u"InstallType_ThisUser";
  InstallType_ThisUser->SetBounds(265, 140, 245, 60);
  InstallType_AllUser->Image.SelectSegoe(u"\uE716");
  InstallType_ThisUser->Image.SelectSegoe(u"\uE77B");
  // Without administrator rights, all users means the elevation prompt: the shield says so.
  if (!IsAdmin) {
    InstallType_AllUser->Badge.SelectSegoe(u"\uEA18");
    InstallType_AllUser->Hint = u"[[mainui@type_alluser_elevation]]";
  }
  for (FXButton* b : {InstallType_AllUser, InstallType_ThisUser}) {
    b->OnCheck = [this](FXControl* sender) { InstallType_AllUserCheck(sender); };
    // Enter on a card picks it and goes on; the arrows go from card to card.
    b->PickOnEnter = true;
  }
  // One choice of two, like a pair of radio buttons.
  InstallType_AllUser->AccessibleRole = InstallType_ThisUser->AccessibleRole = ROLE_SYSTEM_RADIOBUTTON;

  // 2: welcome
  p = AddPage(PageWelcome, u"Page_Welcome");
  Installer_Logo = new CImage(p);
  Installer_Logo->Name = u"Installer_Logo";
  Installer_Logo->Stretch = true;
  Installer_Logo->SetBounds(10, 10, 50, 50);
  Installer_NewUpdate = new FXTextBox(p, u"\u2B24");
  Installer_NewUpdate->Name = u"Installer_NewUpdate";
  Installer_NewUpdate->SetFont(FXFont{ThemeManager().IconFont, 16});
  Installer_NewUpdate->FontColor = static_cast<FXColor>(0x00FF00);  // lime
  Installer_NewUpdate->LayoutHorizontal = FXLayout3::Center;
  Installer_NewUpdate->LayoutVertical = FXLayout3::Center;
  Installer_NewUpdate->Hint = u"[[mainui@hint_update_version]]";
  Installer_NewUpdate->SetBounds(44, 44, 26, 26);
  Program_Title = AddHeading(p, u"[[mainui@welcome_title]]", 72, 15);
  Program_Title->Name = u"Program_Title";
  Program_Install_Description = AddParagraph(p, u"[[mainui@welcome_text]]", 80, 120);
  Program_Install_Description->Name = u"Program_Install_Description";
  // Offered when this version is installed already (SetVisible below).
  Welcome_Repair = AddChoice(p, u"repair_choice", u"Welcome_Repair", {10, 215, 498, 30});
  Welcome_Reinstall = AddChoice(p, u"reinstall_choice", u"Welcome_Reinstall", {10, 247, 498, 30});

  // 3: running processes
  const setup::TProcessesPage processes = AddProcessesPage(PageProcesses, [] { return AppInfo.TerminateProcesses; });
  Process_Names = processes.names;
  Navigation_Terminate = processes.terminate;

  // 4: licence
  p = AddPage(PageLicense, u"Page_License");
  AddTitleIcon(p, u"\uE8A6");
  AddHeading(p, u"[[mainui@license_title]]", 58, 8);
  EULA = new FXTextArea(p);
  EULA->Name = u"EULA";
  EULA->SetWordWrap(true);
  // Read-only: the licence is read and agreed to, not edited.
  EULA->SetReadOnly(true);
  EULA->SetBounds(10, 56, 498, 250);
  EULA->LabelledBy = p->LabelledBy;
  License_Agree = AddChoice(p, u"license_agree", u"License_Agree", {10, 310, 200, 30});
  License_Disagree = AddChoice(p, u"license_disagree", u"License_Disagree", {220, 310, 240, 30});
  // Next waits for the choice.
  for (FXRadioButton* choice : {License_Agree, License_Disagree}) choice->OnCheck = [this](FXControl*) { UpdateNext(); };

  // 5: settings
  p = AddPage(PageSettings, u"Page_Settings");
  BuildSettingsPage(p);

  // 6: ready
  p = AddPage(PageReady, u"Page_Ready");
  BuildReadyPage(p);

  // 7: installing
  const setup::TProgressPage progress =
      AddProgressPage(PageInstalling, u"Page_Installing", u"\uE118", setup::kInstallStepCount);
  FXTextBox2 = progress.status;
  Install_Progress = progress.bar;
  Install_Progress->Name = u"Install_Progress";

  // 8: success
  p = AddPage(PageSuccess, u"Page_Success");
  AddPageHeader(p, u"\uEA3A\uE73E", u"[[mainui@success_title]]", u"[[mainui@success_text]]", 80);
  Navigation_Run = AddPageButton(p, u"[[mainui@success_openapp]]", u"\uE102");
  Navigation_Run->Name = u"Navigation_Run";
  Navigation_Run->SetVisible(false);
  Navigation_Run->OnClick = [this](FXControl*) { Navigation_RunClick(); };

  // 9: error
  const setup::TErrorPage error = AddErrorPage(PageError);
  p = error.page;
  ctrl_text_error = error.code;
  FXButton1 = AddErrorAction(u"[[mainui@success_deletetemp]]", u"\uE107");
  FXButton1->Name = u"FXButton1";
  FXButton1->OnClick = [this](FXControl*) { FXButton1Click(); };
}

void TFormMain::BuildSettingsPage(FXLayout* p) {
  AddTitleIcon(p, u"\uE713");
  AddHeading(p, u"[[mainui@settings_text]]", 58, 8);
  Settings_Scroll = new FXScrollLayout(p);
  Settings_Scroll->Name = u"Settings_Scroll";
  Settings_Scroll->SetBounds(0, 56, 518, 284);

  Option_Shortcut = new FXLayout(Settings_Scroll);
  Option_Shortcut->Name = u"Option_Shortcut";
  Option_Shortcut->SetBounds(0, 0, 500, 100);
  SmallLabel(Option_Shortcut, u"[[mainui@settings_createshortcut]]", 10, 4, 480);
  Create_Desktop = new FXCheckBox(Option_Shortcut, u"[[mainui@settings_createshortcut_desktop]]");
  Create_Desktop->Name = u"Create_Desktop";
  Create_Desktop->SetBounds(20, 36, 300, 28);
  Create_StartMenu = new FXCheckBox(Option_Shortcut, u"[[mainui@settings_createshortcut_startmenu]]");
  Create_StartMenu->Name = u"Create_StartMenu";
  Create_StartMenu->SetBounds(20, 66, 300, 28);

  Option_Path = new FXLayout(Settings_Scroll);
  Option_Path->Name = u"Option_Path";
  Option_Path->SetBounds(0, 100, 500, 130);
  Option_SetPath = new FXEdit(Option_Path);
  Option_SetPath->Name = u"Option_SetPath";
  Option_SetPath->SetBounds(20, 36, 322, 34);
  Option_SetPath->PathEllipsis = true;
  // Asking the drive on every key press would slow typing: a moment after the last one.
  Option_SetPath->OnChange = [this](FXControl*) { StartTimer(kSpaceTick, 150); };
  Option_SetPath->LabelledBy = SmallLabel(Option_Path, u"[[mainui@settings_installpath]]", 10, 4, 480);
  Option_Browse = new FXButton(Option_Path, u"[[mainui@settings_browse]]");
  Option_Browse->Name = u"Option_Browse";
  Option_Browse->Image.SelectSegoe(u"\uE8B7");
  Option_Browse->SetBounds(350, 36, 140, 34);
  Option_Browse->OnClick = [this](FXControl*) { Option_BrowseClick(); };
  for (size_t i = 0; i < Option_Space.size(); ++i) {
    TReadyRowControls& row = Option_Space[i];
    const int top = 78 + static_cast<int>(i) * 24;
    row.label = new FXTextBox(Option_Path);
    row.label->Name = i == 0 ? u"Option_SpaceNeeded" : u"Option_SpaceFree";
    row.label->SetFont(UiFont(15));
    row.label->SetBounds(20, top, 220, 24);
    row.value = new FXTextBox(Option_Path);
    row.value->SetFont(UiFont(15, true));
    row.value->LabelledBy = row.label;
    row.value->SetBounds(248, top, 242, 24);
  }

  Option_Options = new FXLayout(Settings_Scroll);
  Option_Options->Name = u"Option_Options";
  Option_Options->SetBounds(0, 230, 500, 40);
  SmallLabel(Option_Options, u"[[mainui@settings_options]]", 10, 4, 480);
}

// Stacks the visible groups from the top, in their order.
void TFormMain::ArrangeSettingsGroups() {
  int top = 0;
  for (FXLayout* group : {Option_Shortcut, Option_Path, Option_Options}) {
    if (!group->Visible()) continue;
    group->SetTop(top);
    top += group->Height();
  }
  Settings_Scroll->UpdateScrollBar();
}

void TFormMain::BuildReadyPage(FXLayout* p) {
  // An arrow on: the tick is the success page's.
  AddPageHeader(p, u"\uE101", u"[[mainui@ready_title]]", u"[[mainui@ready_text]]", 56);
  // The folder has a row of its own below its label (a path is long); the others a label column.
  int top = 118;
  for (size_t i = 0; i < Ready_Rows.size(); ++i) {
    TReadyRowControls& row = Ready_Rows[i];
    row.label = new FXTextBox(p);
    row.label->SetFont(UiFont(16, true));
    row.value = new FXTextBox(p);
    row.value->SetFont(UiFont(16));
    row.value->WordWrap = true;
    row.value->LabelledBy = row.label;
    if (i == 0) {
      row.label->SetBounds(10, top, 498, 26);
      row.value->SetBounds(30, top + 24, 478, 48);
      top += 78;
    } else {
      row.label->SetBounds(10, top, 230, 26);
      row.value->SetBounds(248, top, 260, 44);
      top += 46;
    }
  }
}

void TFormMain::FillReadySummary() {
  const TSpaceCheck space = CheckInstallSpace(AppInfo.InstallPath);
  ShowRows(Ready_Rows, ReadySummaryRows(ReadyFactsOf(AppInfo, space.needed), Mainui));
}

void TFormMain::ShowFolderSpace() {
  const TSpaceCheck check = CheckInstallSpace(Option_SetPath->Text());
  const TDriveSpace drive{check.needed, check.known, check.available, check.volume};
  ShowRows(Option_Space, FolderSpaceRows(drive, Mainui));
}

void TFormMain::FormCreate() {
  ThemeManager().ExceptionDisplayHalt = false;
  TranslateForm();
  SetCaption(setup::FormatOne(Mainui(u"caption"), setup::config::CompleteName) + TitleSuffix);
  // The product's one name in captions, headings, texts and questions: its complete name.
  Program_Title->SetText(setup::FormatOne(Program_Title->Text(), setup::config::CompleteName));
  Program_Install_Description->SetText(
      setup::FormatOne(Program_Install_Description->Text(), setup::config::CompleteName));

  Option_Shortcut->SetVisible(AppInfo.AllowCreateShortcut);
  Create_StartMenu->SetVisible(!AppInfo.HasAppModelID());
  Option_Path->SetVisible(AppInfo.AllowCustomPath);
  Option_Options->SetVisible(!AdditionalOptions.empty());
  if (Option_Shortcut->Visible()) {
    Create_Desktop->SetChecked(true);
    Create_StartMenu->SetChecked(true);
  }
  ArrangeSettingsGroups();

  Navigation_Run->SetVisible(true);

  const std::vector<uint8_t> logo = setup::ResourceData(u"applogo");
  if (!logo.empty()) Installer_Logo->LoadFromStream(logo);
  Installer_NewUpdate->SetVisible(PreviousInstall.Exists);
  // The same version installed: a run of it repairs (only what differs is written), offered
  // without the licence and settings pages; installing again through them stays the default.
  const bool sameVersion = PreviousInstall.Exists && PreviousInstall.Version == setup::config::AppVersion;
  Welcome_Repair->SetVisible(sameVersion);
  Welcome_Reinstall->SetVisible(sameVersion);
  Welcome_Reinstall->SetChecked(sameVersion);
  // The marker is a symbol: screen readers read its hint.
  Installer_NewUpdate->AccessibleName = Installer_NewUpdate->Hint;
  Installer_Logo->AccessibleName = std::u16string(setup::config::CompleteName);

  if (AppInfo.HasEULA) {
    try {
      EULA->LoadFromStream(setup::ResourceData(std::u16string(setup::config::LicenceResource)),
                           FXTextEncoding::UTF16LE);
      if (EULA->Text().empty()) throw std::runtime_error("empty licence");
    } catch (const std::exception&) {
      InstallError = errors::kSaveEula;
    }
  }

  if (StartPage == PageWelcome && AppInfo.InstallSupport == setup::TInstallSupport::Both &&
      AppInfo.InstallPick == TInstallPick::Unset) {
    StartPage = PageInstallPick;
  }
  ShowPage(StartPage);
}

TWizardContext TFormMain::Context() {
  return TWizardContext{AppInfo,
                        IsAdmin,
                        PreviousInstall.Exists,
                        !AdditionalOptions.empty(),
                        FinishAction,
                        tvr::ExpandPathVariables(u"%PROGRAMFILES%"),
                        tvr::ExpandPathVariables(u"%SYSTEMROOT%"),
                        *this,
                        LongestInstalledFile()};
}

uint8_t TFormMain::NextPage(uint8_t page) {
  TWizardContext c = Context();
  return installer::NextPage(page, c);
}
uint8_t TFormMain::PreviousPage(uint8_t page) { return installer::PreviousPage(page); }
bool TFormMain::PageShown(uint8_t page) { return installer::PageShown(page, AppInfo, !AdditionalOptions.empty()); }

void TFormMain::ShowPage(uint8_t tag) {
  if (tag == PageNone) return;
  if (tag == PageInstalling) {
    // The wizard's choices as they stand now.
    for (const std::u16string& line : InstallPlanLines(AppInfo, PreviousInstall)) setup::Log(line);
    StepIndex = 0;
    StartTimer(kInstallTick, 500);
  }
  if (tag == PageSettings) {
    Create_Desktop->SetChecked(AppInfo.CreateDesktop);
    Create_StartMenu->SetChecked(AppInfo.CreateStartMenu);
    Option_SetPath->SetText(AppInfo.InstallPath);
    ShowFolderSpace();
  }
  if (CurrentPage == PageSettings) {
    TWizardContext c = Context();
    // A refused path cancels the page change, in either direction.
    if (!SaveSettingsPage(c).empty()) {
      // Back in the path, to change it.
      FocusControl(Option_SetPath->EditHandle());
      return;
    }
    folderChosen_ = true;
  }
  const uint8_t old = CurrentPage;
  CurrentPage = tag;
  const TPageButtons buttons = ButtonsForPage(tag);
  SetNavigation(buttons.language, buttons.previous, buttons.next, buttons.cancel, Mainui(buttons.nextCaptionKey));
  if (tag == PageError) ShowError(InstallError);
  if (tag == PageReady) FillReadySummary();
  SwitchToPage(tag, old);
}

void TFormMain::NavClicker(FXControl* sender) {
  TWizardContext c = Context();
  if (sender->Tag == setup::kNextTag) ShowPage(WalkForward(CurrentPage, c));
  if (sender->Tag == setup::kPreviousTag) ShowPage(WalkBackward(CurrentPage, c));
}

void TFormMain::InstallType_AllUserCheck(FXControl* sender) {
  InstallType_AllUser->SetChecked(false);
  InstallType_ThisUser->SetChecked(false);
  static_cast<FXButton*>(sender)->SetChecked(true);
  AppInfo.InstallPick = InstallType_AllUser->Checked() ? TInstallPick::AllUser : TInstallPick::User;
}

void TFormMain::FormCloseQuery(bool& canClose) {
  canClose = true;
  if (ExitStarted) return;
  // Before the steps (Cancel, Escape, the close box) the question the peers ask; No leaves the
  // wizard as it was.
  if (ButtonsForPage(CurrentPage).cancel && !ConfirmQuit(setup::config::CompleteName)) {
    canClose = false;
    return;
  }
  // Closing while the steps run asks first, with the steps paused; the close happens between
  // two steps.
  if (CurrentPage == PageInstalling && !installFinished_) {
    StopTimer(kInstallTick);
    if (!ConfirmStop(setup::config::CompleteName)) {
      canClose = false;
      StartTimer(kInstallTick, 500);
      return;
    }
  }
  ExitInstaller();
}

void TFormMain::InstallTickTimer() {
  StepTimerTick({&StepIndex, setup::kInstallStepCount, [] { return tvr::AppIsRunning(AppInfo.TerminateProcesses); },
                 [] { return !InstallError.empty(); }, [this] { FinishInstall(); }, DoInstallStep});
}

void TFormMain::FinishInstall() {
  StopTimer(kInstallTick);
  installFinished_ = true;
  if (::IsWindowVisible(Handle())) ShowPage(ResultPage(InstallError));
  installer::RunFinishAction();
}

void TFormMain::Navigation_RunClick() {
  FinishAction = TFinishAction::StartApplication;
  installer::RunFinishAction();
}

void TFormMain::FXButton1Click() {
  if (ShowMessageDialog(Dialogs(u"areyousure"), Dialogs(u"deletetemp_text"), {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                        {FXDialogKind::Question, {}}) != kMessageYes) {
    return;
  }
  // Only what this run created: never a previous installation or a folder that was there before.
  RemoveWhatThisRunCreated();
}

void TFormMain::Option_BrowseClick() {
  const std::u16string folder = PickFolder(Handle(), Option_SetPath->Text());
  if (!folder.empty()) Option_SetPath->SetText(tvr::IncludeTrailingPathDelimiter(folder));
}

void TFormMain::Navigation_InfoClick() { ShowPackageInfo(this); }

int TFormMain::ShowMessage(const std::u16string& title, const std::u16string& text, TMessageButtons buttons) {
  // The page checks' messages refuse (a warning); their questions ask.
  const FXDialogKind icon = buttons == TMessageButtons::OK ? FXDialogKind::Warning : FXDialogKind::Question;
  return ShowMessageDialog(title, text, DialogButtons(buttons), {icon, {}});
}
void TFormMain::RestartElevated() { setup::RestartInstaller(setup::SwitchArgument(setup::kAllUserSwitch), true); }
std::vector<std::u16string> TFormMain::RunningProcesses() {
  return tvr::GetRunningAppProcesses(AppInfo.TerminateProcesses);
}
void TFormMain::ShowProcessNames(const std::vector<std::u16string>& names) {
  // Shown again on the page itself: Next was pressed while they run.
  ShowRunningPrograms(names, CurrentPage == PageProcesses ? TWaitNote::Show : TWaitNote::Hide);
}
bool TFormMain::LicenceAgreed() { return License_Agree->Checked(); }
bool TFormMain::RepairChosen() { return Welcome_Repair->Visible() && Welcome_Repair->Checked(); }
std::u16string TFormMain::PathText() { return Option_SetPath->Text(); }
void TFormMain::SetPathText(const std::u16string& text) { Option_SetPath->SetText(text); }
bool TFormMain::DesktopChecked() { return Create_Desktop->Checked(); }
bool TFormMain::StartMenuChecked() { return Create_StartMenu->Checked(); }
bool TFormMain::DirectoryExists(const std::u16string& folder) { return tvr::DirectoryExists(folder); }
bool TFormMain::CreateFolders(const std::u16string& folder) { return CreateFoldersForInstall(folder); }
std::u16string TFormMain::WhyRefused(const std::u16string& folder) { return setup::WhyFolderRefused(folder); }
setup::TFolderHolds TFormMain::FolderHolds(const std::u16string& folder) {
  return setup::CheckInstallFolder(folder).holds;
}
bool TFormMain::RoomFor(const std::u16string& folder) { return CheckInstallSpace(folder).Enough(); }
void TFormMain::RunFinishAction() { installer::RunFinishAction(); }

int RunWizardWindow() {
  setup::LoadIconFont();
  TFormMain form;
  setup::SetRunWindow(form.Handle());
  form.CenterOnScreen();
  form.FormCreate();
  form.Show();
  const int code = RunMessageLoop();
  setup::SetRunWindow(nullptr);
  return code;
}

}  // namespace installer
