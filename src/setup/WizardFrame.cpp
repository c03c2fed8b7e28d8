#include "setup/WizardFrame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "localization/AppLocalizationsGlobal.h"
#include "localization/LanguageStartup.h"
#include "localization/TranslateComponent.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/ErrorAdvice.h"
#include "setup/logic/InstallerShared.h"
#include "setup/logic/LanguageMenu.h"
#include "system/CommandLine.h"
#include "system/Fonts_win.h"
#include "system/Log_win.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/Handle_win.h"
#include "system/RunningInstances_win.h"
#include "ui/Dialogs.h"
#include "system/Resources_win.h"
#include "ui/ThemeManager.h"
#include "ui/logic/Spacing.h"

namespace setup {
namespace {

using namespace vexa;

constexpr int kSideWidth = 200;
constexpr UINT kFocusPageMessage = WM_APP + 0x46;
constexpr int kStripHeight = 40;
// Around the pages and the buttons; the buttons keep the theme's margin to the window's edges.
constexpr int kFrameMargin = 3;
constexpr int kButtonsInset = WindowMargin - kFrameMargin;
// A page fills Panels_Container: the client height less the strip, the margins and the buttons.
constexpr int kPageHeight = 436 - kStripHeight - 2 * kFrameMargin - 35 - 5 - kButtonsInset;
// The error sentence's room: four lines of the paragraph font.
constexpr int kAdviceHeight = 104;

// A control seen by the translation walk: its text and hint, and its children.
class ControlTranslation : public tvr::languages::ITranslatableComponent {
 public:
  explicit ControlTranslation(FXControl* control) : control_(control) {
    for (FXControl* child : control->Children()) children_.push_back(std::make_unique<ControlTranslation>(child));
  }
  std::vector<tvr::languages::TTextProperty> TextProperties() override {
    FXControl* c = control_;
    return {
        {u"Caption", [c] { return c->Text(); }, [c](const std::u16string& v) { c->SetText(v); }},
        {u"Hint", [c] { return c->Hint; }, [c](const std::u16string& v) { c->Hint = v; }},
    };
  }
  std::vector<tvr::languages::ITranslatableComponent*> ChildControls() override {
    std::vector<tvr::languages::ITranslatableComponent*> out;
    for (auto& child : children_) out.push_back(child.get());
    return out;
  }

 private:
  FXControl* control_;
  std::vector<std::unique_ptr<ControlTranslation>> children_;
};

FXFormCreateArgs FrameArgs() {
  FXFormCreateArgs args;
  args.ClientWidth = 734;
  args.ClientHeight = 436;
  args.TitleBarHeight = kStripHeight;
  args.TitleBarCaption = false;
  args.TitleBarClose = true;
  args.AppWindow = true;
  return args;
}

void LoadPicture(CImage* image, const std::u16string& resource) {
  const std::vector<uint8_t> bytes = ResourceData(resource);
  if (!bytes.empty()) image->LoadFromStream(bytes);
}

}  // namespace

void LoadIconFont() {
  if (FontInstalled(u"Segoe Fluent Icons")) return;
  try {
    if (tvr::AddResourceFont(u"font_segoe")) ThemeManager().IconFont = u"Segoe Fluent Icons";
  } catch (const std::exception&) {
  }
}

void SelectLanguageFont() {
  ThemeManager().SelectUiFont(tvr::languages::LanguageCode(tvr::languages::CurrentLanguage));
}

std::vector<uint8_t> ResourceData(const std::u16string& name) {
  try {
    const std::span<const uint8_t> bytes = tvr::ResourceBytes(name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  } catch (const std::exception&) {
    return {};
  }
}

TWizardFrame::TWizardFrame(const std::u16string& caption, TFrameButtons buttons) : FXForm(FrameArgs()) {
  SetCaption(caption);
  // The window ends the program through its owner's exit routine, which chooses the exit code.
  QuitOnClose = false;

  Image1 = new CImage(this);
  Image1->Name = u"Image1";
  Image1->SetBounds(0, 0, kSideWidth, kStripHeight);
  Image1->Stretch = true;
  Image2 = new CImage(this);
  Image2->Name = u"Image2";
  Image2->SetWidth(kSideWidth);
  Image2->SetAlign(TAlign::Left);
  Image2->Stretch = true;
  Image2->Proportional = false;
  for (CImage* image : {Image1, Image2}) image->OnMouseDown = [this](CImage*, int, int) { DoMoveOnHold(); };

  Main_Container = new FXLayout(this);
  Main_Container->Name = u"Main_Container";
  Main_Container->MarginsFill(kFrameMargin);
  Main_Container->SetAlign(TAlign::Client);

  Buttons_Container = new FXLayout(Main_Container);
  Buttons_Container->Name = u"Buttons_Container";
  Buttons_Container->SetHeight(35);
  Buttons_Container->Margins.Top = 5;
  Buttons_Container->Margins.Right = Buttons_Container->Margins.Bottom = kButtonsInset;
  Buttons_Container->SetAlign(TAlign::Bottom);

  Panels_Container = new FXLayout(Main_Container);
  Panels_Container->Name = u"Panels_Container";
  Panels_Container->SetAlign(TAlign::Client);

  if (buttons.info) {
    Navigation_Info = new FXButton(Buttons_Container, u"");
    Navigation_Info->Name = u"Navigation_Info";
    Navigation_Info->Image.SelectSegoe(u"\uE946");
    Navigation_Info->Hint = u"[[mainui@hint_about_package]]";
    Navigation_Info->SetWidth(40);
    Navigation_Info->SetAlign(TAlign::Left);
  }

  FXButton2 = new FXButton(Buttons_Container, u"", FXButtonKind::Dropdown);
  FXButton2->Name = u"FXButton2";
  FXButton2->Tag = 1;
  FXButton2->Image.SelectSegoe(u"\uF2B7");
  FXButton2->SetWidth(70);
  if (Navigation_Info) FXButton2->Margins.Left = 5;
  FXButton2->Margins.Right = 5;
  FXButton2->SetAlign(TAlign::Left);
  FXButton2->Hint = u"[[mainui@hint_language]]";
  FXButton2->DropDown = &PickLang;
  PickLang.MinimumWidth = 0;
  PickLang.OnBeforePopup = [this](FXPopupMenu* sender, bool& canPopup, POINT& point) {
    PickLangBeforePopup(sender, canPopup, point);
  };

  // Right-most, as in the installers users know. Escape presses it; the close box and it both
  // end in the owner's close question.
  Navigation_Cancel = new FXButton(Buttons_Container, u"[[mainui@btn_cancel]]");
  Navigation_Cancel->Name = u"Navigation_Cancel";
  Navigation_Cancel->SetWidth(120);
  Navigation_Cancel->SetAlign(TAlign::Right);
  Navigation_Cancel->SetCancel(true);
  // The system's ids of a dialog's OK and Cancel buttons (Next has IDOK), so tests and tools
  // find them in any language.
  ::SetWindowLongPtrW(Navigation_Cancel->Handle(), GWLP_ID, IDCANCEL);
  Navigation_Cancel->OnClick = [this](FXControl*) { Close(); };

  Navigation_Next = new FXButton(Buttons_Container, u"", FXButtonKind::Accent);
  Navigation_Next->Name = u"Navigation_Next";
  Navigation_Next->Tag = kNextTag;
  Navigation_Next->SetWidth(140);
  Navigation_Next->Margins.Right = 5;
  Navigation_Next->SetAlign(TAlign::Right);
  Navigation_Next->SetDefault(true);
  ::SetWindowLongPtrW(Navigation_Next->Handle(), GWLP_ID, IDOK);

  if (buttons.previous) {
    Navigation_Previous = new FXButton(Buttons_Container, u"[[mainui@btn_previous]]");
    Navigation_Previous->Name = u"Navigation_Previous";
    Navigation_Previous->Tag = kPreviousTag;
    Navigation_Previous->SetWidth(140);
    Navigation_Previous->Margins.Right = 5;
    Navigation_Previous->SetAlign(TAlign::Right);
  }

  for (FXButton* b : {Navigation_Previous, Navigation_Next}) {
    if (!b) continue;
    b->OnClick = [this](FXControl* sender) {
      if (OnNavigate) OnNavigate(sender);
    };
  }

  PanelAnimate.PropertyName = u"Left";
  PanelAnimate.StartFromCurrent = true;
  PanelAnimate.EndValue = 0;
  PanelAnimate.Duration = 0.25;
  PanelAnimate.Kind = FXAnimationKind::ReverseExpo;
  PanelAnimate.LatencyAdjustments = true;
  PanelAnimate.OnStart = [this](FXIntAnim*) { PanelAnimateStart(); };
  PanelAnimate.OnFinish = [this](FXIntAnim*) { PanelAnimateFinish(); };

  // Our pictures come in a light and a dark version.
  OnThemeChange = [this](FXCustomForm*, FXThemeType) { LoadPictures(); };
  LoadPictures();
  Realign();

  // Tab order is window order: the page first, then Previous, Next, Cancel, the info and the
  // language button (the strip's layout keeps its own order).
  Panels_Container->BringToFront();
  for (FXControl* b : {static_cast<FXControl*>(Navigation_Previous), static_cast<FXControl*>(Navigation_Next),
                       static_cast<FXControl*>(Navigation_Cancel), static_cast<FXControl*>(Navigation_Info),
                       static_cast<FXControl*>(FXButton2)}) {
    if (b) ::SetWindowPos(b->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

TWizardFrame::~TWizardFrame() {
  PanelAnimate.Stop();
  closer_.StopAndWait();
}

FXLayout* TWizardFrame::AddPage(uint8_t tag, const std::u16string& name) {
  auto* page = new FXLayout(Panels_Container);
  page->Tag = tag;
  page->Name = name;
  page->SetText(name);
  page->SetVisible(false);
  page->SetAlign(TAlign::Client);
  // Screen readers meet a page as a property page named by its heading (see AddHeading).
  page->AccessibleRole = ROLE_SYSTEM_PROPERTYPAGE;
  return page;
}

FXLayout* TWizardFrame::FindPage(int64_t tag) const {
  for (FXControl* c : Panels_Container->Children()) {
    if (c->Tag == tag) return dynamic_cast<FXLayout*>(c);
  }
  return nullptr;
}

FXIconView* TWizardFrame::AddTitleIcon(FXControl* page, const std::u16string& glyphs, int top) {
  auto* icon = new FXIconView(page, glyphs);
  icon->SetBounds(10, top, 40, 40);
  return icon;
}

FXTextBox* TWizardFrame::AddHeading(FXControl* page, const std::u16string& text, int left, int top) {
  // Long translations shrink a little before they are cut.
  FXTextBox* heading = FXTextBox::Create(page, {.Text = text,
                                                .Bounds = {left, top, 508 - left, 40},
                                                .Font = UiFont(19, true),
                                                .LayoutVertical = FXLayout3::Center,
                                                .Elipsis = true,
                                                .MinFontHeight = 15});
  if (!page->LabelledBy) page->LabelledBy = heading;
  return heading;
}

FXTextBox* TWizardFrame::AddParagraph(FXControl* page, const std::u16string& text, int top, int height) {
  FXTextBox* para =
      FXTextBox::Create(page, {.Text = text, .Bounds = {10, top, 498, height}, .Font = UiFont(17), .WordWrap = true});
  if (!page->LabelledBy) page->LabelledBy = para;
  return para;
}

FXIconView* TWizardFrame::AddPageHeader(FXControl* page, const std::u16string& glyphs, const std::u16string& title,
                                        const std::u16string& text, int textHeight) {
  FXIconView* icon = AddTitleIcon(page, glyphs);
  AddHeading(page, title, 58, 8);
  AddParagraph(page, text, 56, textHeight);
  return icon;
}

FXButton* TWizardFrame::AddPageButton(FXControl* page, const std::u16string& text, const std::u16string& glyph) {
  auto* button = new FXButton(page, text);
  button->Image.SelectSegoe(glyph);
  // 100 px from the sides of the page (528 wide inside its padding), 50 px above the bottom.
  button->SetBounds(100, kPageHeight - 50 - 35, 323, 35);
  return button;
}

TProcessesPage TWizardFrame::AddProcessesPage(uint8_t tag, std::function<std::vector<std::u16string>()> watched) {
  TProcessesPage parts;
  parts.page = AddPage(tag, u"Page_Processes");
  // Room for three lines of text: the English one takes three.
  AddTitleIcon(parts.page, u"\uF259");
  parts.heading = AddHeading(parts.page, u"[[mainui@processes_title]]", 58, 8);
  parts.text = AddParagraph(parts.page, u"[[mainui@processes_text]]", 56, 80);
  parts.names = new FXLinearStringsList(parts.page);
  parts.names->Name = u"Process_Names";
  parts.names->ItemWidth = 150;
  parts.names->SpacingColumn = 8;
  parts.names->SpacingRow = 8;
  parts.names->Wrap = true;
  // Small enough that a usual executable name fits the 150 px item.
  parts.names->Font = UiFont(13);
  parts.names->SetBounds(10, 142, 498, 80);
  parts.names->LabelledBy = parts.page->LabelledBy;
  parts.waiting = FXTextBox::Create(parts.page, {.Name = u"Processes_Waiting",
                                                 .Text = u"[[mainui@processes_waiting]]",
                                                 .Bounds = {10, 223, 498, 41},
                                                 .Font = UiFont(14),
                                                 .WordWrap = true,
                                                 .Visible = false});
  parts.terminate = AddPageButton(parts.page, u"[[mainui@processes_killall]]", u"\uEA39");
  parts.terminate->Name = u"Navigation_Terminate";
  parts.terminate->OnClick = [this](FXControl*) { Navigation_TerminateClick(); };
  processes_ = parts;
  watched_ = std::move(watched);
  return parts;
}

TProgressPage TWizardFrame::AddProgressPage(uint8_t tag, const std::u16string& name, const std::u16string& glyph,
                                            int stepCount) {
  TProgressPage parts;
  parts.page = AddPage(tag, name);
  auto* icon = new FXIconView(parts.page, glyph);
  icon->SetBounds(229, 8, 60, 60);
  parts.status = FXTextBox::Create(parts.page, {.Name = u"FXTextBox2",
                                                .Text = u"[[mainui@installing_title]]",
                                                .Bounds = {4, 72, 510, 34},
                                                .Font = UiFont(22, true),
                                                .LayoutHorizontal = FXLayout3::Center});
  // The status line names the page and its progress bar.
  parts.page->LabelledBy = parts.status;
  // The step captions share the row, thin lines between them; the mark sits under one.
  constexpr int kRowLeft = 4, kRowWidth = 510, kRowTop = 122;
  const int width = kRowWidth / std::max(stepCount, 1);
  for (int i = 0; i < stepCount; ++i) {
    const int x = kRowLeft + i * width;
    if (i > 0) {
      auto* line = new FXLayout(parts.page);
      line->InvertedBackground = true;
      line->SetBounds(x, kRowTop + 4, 1, 32);
    }
    const std::u16string number(1, static_cast<char16_t>(u'1' + i));
    // Two lines where a translation needs them, clear of the lines on either side.
    parts.steps.push_back(FXTextBox::Create(parts.page, {.Text = u"[[mainui@installing_s" + number + u"]]",
                                                         .Bounds = {x + 6, kRowTop, width - 12, 40},
                                                         .Font = UiFont(14),
                                                         .WordWrap = true,
                                                         .LayoutHorizontal = FXLayout3::Center,
                                                         .LayoutVertical = FXLayout3::Center}));
  }
  parts.marker = new FXLayout(parts.page);
  parts.marker->SetText(u"Step_Marker");
  parts.marker->InvertedBackground = true;
  parts.marker->SetBounds(kRowLeft + 12, kRowTop + 45, width - 24, 3);
  parts.marker->SetVisible(false);
  // The work and detail lines show with their first text: an empty line would reach a screen
  // reader without a name.
  parts.work = FXTextBox::Create(parts.page, {.Name = u"Progress_Work",
                                              .Bounds = {4, kRowTop + 56, 510, 28},
                                              .Font = UiFont(16),
                                              .LayoutHorizontal = FXLayout3::Center,
                                              .Elipsis = true,
                                              .Visible = false});
  parts.bar = new FXProgress(parts.page);
  parts.bar->SetBounds(4, kRowTop + 90, 510, 20);
  parts.bar->LabelledBy = parts.status;
  parts.detail = FXTextBox::Create(parts.page, {.Name = u"Progress_Detail",
                                                .Bounds = {4, kRowTop + 116, 510, 24},
                                                .Font = UiFont(14),
                                                .LayoutHorizontal = FXLayout3::Center,
                                                .Visible = false});
  progress_ = parts;
  return parts;
}

void TWizardFrame::MarkStep(int step) {
  const auto mainui = [](std::u16string_view key) { return tvr::languages::Translate(key, u"mainui"); };
  const bool marked = step >= 1 && step <= static_cast<int>(progress_.steps.size());
  for (size_t i = 0; i < progress_.steps.size(); ++i) {
    FXTextBox* caption = progress_.steps[i];
    caption->SetFont(UiFont(14, marked && static_cast<int>(i) + 1 == step));
  }
  progress_.marker->SetVisible(marked);
  if (!marked) return;
  FXTextBox* caption = progress_.steps[static_cast<size_t>(step - 1)];
  progress_.marker->SetLeft(caption->Left() + 6);
  progress_.work->SetText(mainui(u"installing_work_s" + std::u16string(1, static_cast<char16_t>(u'0' + step))));
  progress_.work->SetVisible(true);
}

void TWizardFrame::ShowProgress(double value, int step, uint64_t bytesDone, uint64_t bytesTotal) {
  const auto mainui = [](std::u16string_view key) { return tvr::languages::Translate(key, u"mainui"); };
  progress_.bar->SetValue(value);
  const std::u16string percent = FormatOne(mainui(u"installing_percent"), tvr::IntToText(std::lround(value)));
  std::u16string count;
  // A step that told its data written keeps the figure to its end.
  if (bytesTotal > 0) {
    bytesStep_ = step;
    bytesDone_ = bytesDone;
    bytesTotal_ = bytesTotal;
  } else if (step == bytesStep_) {
    bytesDone = bytesDone_;
    bytesTotal = bytesTotal_;
  }
  if (bytesTotal > 0) {
    // Whole megabytes: the whole rounded up, what is written down until it is all.
    constexpr uint64_t kMB = 1024 * 1024;
    const uint64_t total = (bytesTotal + kMB - 1) / kMB;
    const uint64_t done = bytesDone >= bytesTotal ? total : bytesDone / kMB;
    count = FormatOne(FormatOne(mainui(u"installing_written"), tvr::IntToText(static_cast<long long>(done))),
                      tvr::IntToText(static_cast<long long>(total)));
  } else if (step >= 1) {
    const long long steps = static_cast<long long>(progress_.steps.size());
    count = FormatOne(FormatOne(mainui(u"installing_step"), tvr::IntToText(std::min<long long>(step, steps))),
                      tvr::IntToText(steps));
  }
  progress_.detail->SetText(count.empty() ? percent : percent + u"  \u00B7  " + count);
  progress_.detail->SetVisible(true);
}

TErrorPage TWizardFrame::AddErrorPage(uint8_t tag) {
  TErrorPage parts;
  parts.page = AddPage(tag, u"Page_Error");
  AddTitleIcon(parts.page, u"\uEA39")->IconColor = static_cast<FXColor>(0x2B1CC4);
  AddHeading(parts.page, u"[[mainui@error_title]]", 58, 8);
  // Four lines before the rows below move down (ShowError): German and Japanese take four.
  parts.advice = AddParagraph(parts.page, u"", 56, kAdviceHeight);
  parts.advice->Name = u"Error_Advice";
  parts.advice->AutoSize = true;
  const auto rowLabel = [&](const std::u16string& text, int top) {
    auto* label = new FXTextBox(parts.page, text);
    label->SetFont(UiFont(15));
    label->LayoutVertical = FXLayout3::Center;
    label->SetBounds(10, top, 150, 28);
    return label;
  };
  FXTextBox* codeLabel = rowLabel(u"[[mainui@error_code]]", 162);
  parts.code = new FXTextBox(parts.page, u"ERROR_CODE");
  parts.code->Name = u"ctrl_text_error";
  parts.code->SetFont(UiFont(18, true));
  parts.code->LayoutVertical = FXLayout3::Center;
  parts.code->LabelledBy = codeLabel;
  parts.code->SetBounds(165, 162, 343, 28);
  parts.logLabel = rowLabel(u"[[mainui@error_log]]", 192);
  parts.log = new FXTextBox(parts.page, u"");
  parts.log->Name = u"Error_Log";
  parts.log->SetFont(UiFont(14));
  parts.log->LayoutVertical = FXLayout3::Center;
  parts.log->PathEllipsis = true;
  parts.log->LabelledBy = parts.logLabel;
  parts.log->SetBounds(165, 192, 343, 28);
  parts.openLog = new FXButton(parts.page, u"[[mainui@error_openlog]]");
  parts.openLog->Name = u"Error_OpenLog";
  parts.openLog->Image.SelectSegoe(u"\uE8A5");
  parts.openLog->SetBounds(165, 224, 220, 32);
  parts.openLog->OnClick = [this](FXControl*) {
    // Notepad from the system folder: whatever program the system links to ".log" files, the
    // text opens as text (and an elevated run starts nothing from a user's folder).
    const std::u16string system = tvr::SystemFolder();
    if (!error_.log->Text().empty() && !system.empty()) {
      tvr::StartProgram(system + u"\\notepad.exe", true, tvr::QuoteArgument(error_.log->Text()), system);
    }
  };
  error_ = parts;
  return parts;
}

void TWizardFrame::ShowError(const std::u16string& code, std::u16string_view adviceKey) {
  const std::u16string_view key = adviceKey.empty() ? ErrorAdviceKey(code) : adviceKey;
  error_.advice->SetText(tvr::languages::Translate(key, u"mainui"));
  // What lies below the sentence (the rows and the page's own buttons) keeps its distance from
  // a sentence longer than four lines.
  constexpr int kAdviceBottom = 56 + kAdviceHeight;
  if (errorBelow_.empty()) {
    for (FXControl* c : error_.page->Children()) {
      if (c->Top() >= kAdviceBottom) errorBelow_.emplace_back(c, c->Top());
    }
  }
  const int extra = std::max(0, error_.advice->Top() + error_.advice->Height() - kAdviceBottom);
  for (const auto& [control, top] : errorBelow_) control->SetTop(top + extra);
  error_.code->SetText(code);
  const std::u16string log = tvr::LogPath();
  error_.log->SetText(log);
  for (FXControl* c : {static_cast<FXControl*>(error_.logLabel), static_cast<FXControl*>(error_.log),
                       static_cast<FXControl*>(error_.openLog)}) {
    c->SetVisible(!log.empty());
  }
}

namespace {
// A Yes/No question of page "DIALOGS" whose text names what it is about, No by default.
bool AskNoByDefault(std::u16string_view titleKey, std::u16string_view textKey, std::u16string_view named,
                    FXDialogKind icon) {
  const auto dialogs = [](std::u16string_view key) { return tvr::languages::Translate(key, u"DIALOGS"); };
  return ShowMessageDialog(dialogs(titleKey), FormatOne(dialogs(textKey), named), {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                           {icon, {TMsgDlgBtn::mbNo}}) == mrYes;
}
}  // namespace

bool TWizardFrame::ConfirmQuit(std::u16string_view product) {
  return AskNoByDefault(u"quit_title", u"quit_text", product, FXDialogKind::Question);
}

// Data may be lost: a warning.
bool TWizardFrame::ConfirmStop(std::u16string_view product) {
  return AskNoByDefault(u"areyousure", u"halt_text", product, FXDialogKind::Warning);
}

void TWizardFrame::Navigation_TerminateClick() {
  // Unsaved work may be lost: a warning that names what will be closed.
  const std::u16string closed = ProgramsToClose(config::CompleteName, tvr::GetRunningAppProcesses(watched_()));
  if (!AskNoByDefault(u"areyousure", u"terminate_text", closed, FXDialogKind::Warning)) return;
  // A second click while the programs are being closed has nothing to add.
  if (closer_.Running()) return;
  const std::vector<std::u16string> names = watched_();
  closer_.Start([this, names](FXWorker&) {
    tvr::CloseAppProcesses(names);
    bridge_.Invoke([this, names] { ShowRunningPrograms(tvr::GetRunningAppProcesses(names), TWaitNote::Keep); });
  });
}

void TWizardFrame::ShowRunningPrograms(const std::vector<std::u16string>& names, TWaitNote note) {
  const auto mainui = [](std::u16string_view key) { return tvr::languages::Translate(key, u"mainui"); };
  processes_.names->SetItems(names);
  const bool none = names.empty();
  processes_.heading->SetText(mainui(none ? u"processes_done_title" : u"processes_title"));
  processes_.text->SetText(mainui(none ? u"processes_done_text" : u"processes_text"));
  // A Next that did nothing says why; once nothing runs there is nothing to wait for.
  const bool wait = note == TWaitNote::Show || (note == TWaitNote::Keep && processes_.waiting->Visible());
  processes_.waiting->SetVisible(!none && wait);
}

void TWizardFrame::SwitchToPage(uint8_t tag, uint8_t currentPage) {
  if (tag == 0) return;
  // Freezing a hidden window would show it: WM_SETREDRAW TRUE makes a window visible.
  const bool freeze = ::IsWindowVisible(Handle()) != FALSE;
  if (freeze) ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  FXControl* oldPage = nullptr;
  FXControl* newPage = nullptr;
  for (FXControl* c : Panels_Container->Children()) {
    if (c->Tag == currentPage) {
      oldPage = c;
    } else if (c->Tag == tag) {
      newPage = c;
    } else {
      c->SetVisible(false);
    }
  }
  // The page already shown is taken as the old page, so no slide happens.
  SlideInPage(newPage, oldPage);
  if (freeze) ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TWizardFrame::SlideInPage(FXControl* newPage, FXControl* oldPage) {
  if (!newPage) return;
  // A slide still running ends first, so its page is docked and its old page hidden.
  if (PanelAnimate.Running()) PanelAnimate.Stop();
  newPage->BringToFront();
  if (dynamic_cast<FXLayout*>(newPage)) newPage->PaddingFill(5);
  newPage->SetAlign(TAlign::None);
  newPage->SetBounds(Panels_Container->Width(), 0, Panels_Container->Width(), Panels_Container->Height());
  newPage->SetVisible(true);
  PanelAnimate.TagObject = oldPage;
  PanelAnimate.Component = newPage;
  if (!ThemeManager().AnimationsEnabled()) {
    // The system's animations are off: the page is simply there.
    PanelAnimateStart();
    PanelAnimateFinish();
    return;
  }
  PanelAnimate.Start();
}

void TWizardFrame::PanelAnimateStart() {
  // Disabling the focused button would leave the focus nowhere: the form holds it meanwhile.
  HWND focus = ::GetFocus();
  if (focus && ::IsChild(Handle(), focus)) ::SetFocus(Handle());
  Navigation_Next->SetEnabled(false);
  if (Navigation_Previous) Navigation_Previous->SetEnabled(false);
  Navigation_Cancel->SetEnabled(false);
}

void TWizardFrame::UpdateNext() { Navigation_Next->SetEnabled(!NextAllowed || NextAllowed()); }

void TWizardFrame::PanelAnimateFinish() {
  UpdateNext();
  if (Navigation_Previous) Navigation_Previous->SetEnabled(true);
  Navigation_Cancel->SetEnabled(true);
  auto* page = PanelAnimate.Component;
  if (page) page->SetAlign(TAlign::Client);
  if (auto* old = static_cast<FXControl*>(PanelAnimate.TagObject); old && old != page) {
    old->SetVisible(false);
  }
  if (page) {
    NotifyAccessible(EVENT_OBJECT_SHOW, page->Handle());
    // After the page change has unfrozen the window: a frozen window's children count as
    // hidden, and the page's controls would not be found.
    ::PostMessageW(Handle(), kFocusPageMessage, 0, 0);
  }
}

void TWizardFrame::FocusPage(FXControl* page) {
  // The page's first control, else Next, else the page itself (read out by its heading).
  HWND target = FirstTabStop(page->Handle());
  if (!target && Navigation_Next->Visible()) target = Navigation_Next->Handle();
  if (!target) target = page->Handle();
  FocusControl(target);
}

void TWizardFrame::SetNavigation(bool language, bool previous, bool next, bool cancel,
                                 const std::u16string& nextCaption) {
  FXButton2->SetVisible(language);
  if (Navigation_Previous) Navigation_Previous->SetVisible(previous);
  Navigation_Next->SetVisible(next);
  Navigation_Cancel->SetVisible(cancel);
  // Next moves up to the edge where Cancel is gone.
  Navigation_Next->Margins.Right = cancel ? 5 : 0;
  Navigation_Next->SetText(nextCaption);
  Buttons_Container->Realign();
}

void TWizardFrame::TranslateForm() { TranslateControlTree(this); }

void TranslateControlTree(FXControl* control) {
  if (!tvr::languages::GlobalLanguageManager) return;
  ControlTranslation root(control);
  tvr::languages::TranslateComponent(&root, *tvr::languages::GlobalLanguageManager,
                                     tvr::languages::TranslateRecursive);
}

void TWizardFrame::LoadPictures() {
  const bool dark = IsDarkTheme();
  LoadPicture(Image1, dark ? u"title_dark" : u"title_light");
  LoadPicture(Image2, dark ? u"side_dark" : u"side_light");
  Image1->ThemeChanged();
  Image2->ThemeChanged();
}

void TWizardFrame::DoMoveOnHold() {
  ::ReleaseCapture();
  ::SendMessageW(Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void TWizardFrame::StepTimerTick(const TStepTimer& timer) {
  // A step that opens a dialog runs a modal loop, which would deliver the next tick inside it.
  if (ticking_) return;
  ticking_ = true;
  const tvr::ScopeExit done([this] {
    ticking_ = false;
    // A close asked for during the step is handled now that the step has ended.
    if (closeAfterStep_) {
      closeAfterStep_ = false;
      ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
    }
  });
  const TStepTick tick = StepTick(*timer.stepIndex, timer.stepCount, timer.appIsRunning, timer.hasError());
  const auto mainui = [](std::u16string_view key) { return tvr::languages::Translate(key, u"mainui"); };
  if (tick.waiting) {
    progress_.status->SetText(mainui(u"installing_waitingforexit"));
    return;
  }
  progress_.status->SetText(mainui(u"installing_title"));
  if (tick.finish) {
    timer.finish();
    // The last step's check runs on after the error page of an earlier one (its rule).
    timer.runStep(tick.step);
    return;
  }
  MarkStep(tick.step);
  ShowProgress(tick.progress, tick.step);
  // The mark shows before the step takes the thread.
  ::UpdateWindow(Handle());
  timer.runStep(tick.step);
  // The step's end: the bar there before the next tick, the last one's (100) before the result page.
  if (!timer.hasError()) ShowProgress(ProgressWithinStep(tick.step, timer.stepCount, 1.0), tick.step);
}

void TWizardFrame::StartTimer(UINT_PTR id, UINT milliseconds) { ::SetTimer(Handle(), id, milliseconds, nullptr); }
void TWizardFrame::StopTimer(UINT_PTR id) { ::KillTimer(Handle(), id); }

void TWizardFrame::PickLangBeforePopup(FXPopupMenu* sender, bool&, POINT&) {
  sender->Items.Clear();
  const auto entries =
      LanguageMenuEntries(tvr::languages::AvailableLanguages, tvr::languages::CurrentLanguage);
  for (size_t i = 0; i < entries.size(); ++i) {
    FXPopupItem* item = sender->Items.AddNew();
    item->Text = entries[i].text;
    item->OnClick = [this](FXPopupItem* clicked) { LanguageItemClick(clicked); };
    item->Tag = static_cast<int64_t>(i);
    item->Checked = entries[i].checked;
  }
}

void TWizardFrame::LanguageItemClick(FXPopupItem* item) {
  const std::u16string code = LanguageSwitchCode(tvr::languages::AvailableLanguages, item->Tag);
  if (!code.empty() && OnLanguageChosen) OnLanguageChosen(code);
}

LRESULT TWizardFrame::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp >= kFrameTimerBase) {
    if (OnTimer) OnTimer(static_cast<UINT_PTR>(wp));
    return 0;
  }
  if (msg == kFocusPageMessage) {
    if (PanelAnimate.Component && !PanelAnimate.Running()) FocusPage(PanelAnimate.Component);
    return 0;
  }
  if (msg == WM_CLOSE && ticking_) {
    closeAfterStep_ = true;
    return 0;
  }
  return FXForm::HandleMessage(msg, wp, lp);
}

}  // namespace setup
