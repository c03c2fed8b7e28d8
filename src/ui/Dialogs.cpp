#include "ui/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "localization/AppLocalizationsGlobal.h"
#include "system/Console_win.h"
#include "system/Log_win.h"
#include "system/Handle_win.h"
#include "system/Text.h"
#include "ui/Button.h"
#include "ui/DialogIcon.h"
#include "ui/TextBox.h"

namespace vexa {

std::function<std::u16string()> FatalErrorTitle = [] {
  std::u16string title = tvr::languages::Translate(u"error", u"DIALOGS");
  // Before start-up has loaded a language the reference comes back unresolved.
  if (title.empty() || tvr::StartsWith(title, u"[[")) title = u"Error";
  return title;
};

FXCustomForm* ApplicationMainForm() {
  for (FXCustomForm* f : ThemeManager().Forms())
    if (dynamic_cast<FXForm*>(f)) return f;
  return nullptr;
}

FXCustomForm* ActiveToolkitForm() {
  HWND active = ::GetActiveWindow();
  for (FXCustomForm* f : ThemeManager().Forms())
    if (f->Handle() == active && ::IsWindowVisible(active)) return f;
  return nullptr;
}

// ---- FXBaseDialog ----

void FXBaseDialog::ShowDialog() {
  chosenParent_ = Parent;
  if (!chosenParent_ && Flags.Has(FXDialogFlag::GetParentActive)) chosenParent_ = ActiveToolkitForm();
  if (!chosenParent_ && Flags.Has(FXDialogFlag::GetParentMain)) chosenParent_ = ApplicationMainForm();

  const DialogSize size = ContentSize();
  FXFormCreateArgs args;
  args.OwnerForm = chosenParent_;
  args.ClientWidth = size.width + 2 * ContentPaddingX;
  args.ClientHeight = size.height + 2 * ContentPaddingY + TitleBarHeight;
  args.TitleBarHeight = TitleBarHeight;
  args.TitleBarClose = TitlebarClose;
  args.TitleBarCaption = true;
  // Freed in every case, also when an exception passes.
  auto form = std::make_unique<FXDialogComponentForm>(args);
  // Without title bar text the window is still named, by the dialog's title, for screen
  // readers and the task switcher; the strip then draws no caption.
  form->TitleBarCaption = !TitlebarText.empty();
  form->SetCaption(TitlebarText.empty() ? SpokenTitle() : TitlebarText);
  form->Description = SpokenText();
  form->AutoCenter = chosenParent_ && Flags.Has(FXDialogFlag::ParentCenter);
  form->AutoSmoke = chosenParent_ && Flags.Has(FXDialogFlag::ParentSmoke);
  form->AutoMoveParent = chosenParent_ && Flags.Has(FXDialogFlag::MoveParent);
  const RECT content{ContentPaddingX, TitleBarHeight + ContentPaddingY, ContentPaddingX + size.width,
                     TitleBarHeight + ContentPaddingY + size.height};
  Populate(form.get(), content, size);
  try {
    form->ShowModal();
    AfterShow();
  } catch (...) {
    chosenParent_ = nullptr;
    throw;
  }
  chosenParent_ = nullptr;
}

// ---- FXButtonedDialog ----

void FXButtonedDialog::AddButton(const std::u16string& text, const std::u16string& fontIcon, bool highlighted,
                                 int tag) {
  buttons_.push_back({text, fontIcon, highlighted, tag});
}

void FXButtonedDialog::RemoveButton(int index) {
  if (index >= 0 && index < ButtonCount()) buttons_.erase(buttons_.begin() + index);
}

std::vector<int> FXButtonedDialog::ButtonWidths() {
  std::vector<int> widths;
  const FXFont font{ThemeManager().FormFont, 14};
  const int lineHeight = MeasureTextAt(u"Aa.", font, 96).cy;
  for (const auto& b : buttons_) {
    if (!ButtonDynamicSizing) {
      widths.push_back(ButtonWidth);
      continue;
    }
    widths.push_back(DynamicButtonWidth(MeasureTextAt(b.Text, font, 96).cx, !b.FontIcon.empty(), lineHeight, ButtonWidth));
  }
  return widths;
}

DialogSizeInput FXButtonedDialog::SizeInput() {
  DialogSizeInput in;
  in.buttonCount = ButtonCount();
  in.buttonWidth = ButtonWidth;
  in.buttonHeight = ButtonHeight;
  in.buttonSpacing = ButtonSpacing;
  in.dynamicSizing = ButtonDynamicSizing;
  if (ButtonDynamicSizing) in.measuredButtonWidths = ButtonWidths();
  return in;
}

namespace {
// The footer strip behind the buttons.
class FXDialogStrip : public FXControl {
 public:
  explicit FXDialogStrip(FXControl* parent) : FXControl(parent, L"FXLayout", 0, WS_EX_CONTROLPARENT) {}
  FXColor BackgroundColor() const override {
    if (CurrentColors().highContrast) return CurrentColors().background;
    return IsDarkTheme() ? 0x202020 : 0xEEEEEE;
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    return FXControl::HandleMessage(msg, wp, lp);
  }
  void Paint(FXCanvas& c) override {
    c.Clear(BackgroundColor());
    RECT line{0, 0, c.Width(), 1};
    c.FillRect(line, CurrentColors().highContrast ? CurrentColors().foreground : IsDarkTheme() ? 0x2B2B2B : 0xE5E5E5);
  }
};
}  // namespace

void FXButtonedDialog::Populate(FXDialogComponentForm* form, const RECT& content, const DialogSize& size) {
  ResetClick();
  if (buttons_.empty()) return;
  const int stripHeight = 2 * WindowMargin + ButtonHeight;
  auto* strip = new FXDialogStrip(form);
  strip->SetBounds(0, form->Height() - stripHeight, form->Width(), stripHeight);
  const std::vector<int> widths = ButtonWidths();
  int total = 0;
  for (int w : widths) total += w + ButtonSpacing;
  // Left to right in list order; the row ends at the content's right edge (or starts at its left).
  int x = ButtonAlignment == FXDialogButtonAlignment::Beginning ? content.left : content.right + ButtonSpacing - total;
  for (int i = 0; i < ButtonCount(); ++i) {
    const FXDialogButtonInfo& info = buttons_[static_cast<size_t>(i)];
    auto* b = new FXButton(strip, info.Text, info.Highlight ? FXButtonKind::Accent : FXButtonKind::Normal);
    b->Tag = info.Tag;
    // Left and Right (Up and Down) go from answer to answer, as in the system's message box.
    b->ArrowsMoveFocus = true;
    if (!info.FontIcon.empty()) b->Image.SelectSegoe(info.FontIcon);
    b->SetBounds(x, WindowMargin, widths[static_cast<size_t>(i)], ButtonHeight);
    if (i == ButtonDefault) b->SetDefault(true);
    if (i == ButtonCancel) b->SetCancel(true);
    if (const int id = ButtonControlId(info)) ::SetWindowLongPtrW(b->Handle(), GWLP_ID, id);
    b->OnClick = [this, form, i, tag = info.Tag](FXControl*) {
      clicked_ = i;
      clickedTag_ = tag;
      form->ModalResult = mrClose;
    };
    x += widths[static_cast<size_t>(i)] + ButtonSpacing;
  }
}

// ---- FXHeaderedDialog ----

FXHeaderedDialog::FXHeaderedDialog()
    : TitleFont{ThemeManager().FormFont, 19, FW_BOLD}, TextFont{ThemeManager().FormFont, 15, FW_NORMAL} {}

namespace {
// Text is measured at the scale it will be drawn at (a 96 DPI measure scaled up can come out a
// few pixels short) and given back in logical pixels, rounded up.
UINT DialogDpi() {
  const UINT dpi = ::GetDpiForSystem();
  return dpi ? dpi : 96;
}
int Logical(int devicePixels, UINT dpi) { return (devicePixels * 96 + static_cast<int>(dpi) - 1) / static_cast<int>(dpi); }
int LineHeight(const FXFont& font) { return Logical(MeasureTextAt(u"Abc.", font, DialogDpi()).cy, DialogDpi()); }
}  // namespace

DialogTextMeasure FXHeaderedDialog::Measure() const {
  DialogTextMeasure m;
  m.titleLineHeight = [this] { return LineHeight(TitleFont); };
  m.textLineHeight = [this] { return LineHeight(TextFont); };
  m.titleWidth = [this](const std::u16string& t) { return Logical(MeasureTextAt(t, TitleFont, DialogDpi()).cx, DialogDpi()); };
  m.textLineCount = [this](const std::u16string& t, int width) {
    const UINT dpi = DialogDpi();
    const int line = std::max<int>(1, MeasureTextAt(u"Abc.", TextFont, dpi).cy);
    return std::max<int>(1, MeasureTextAt(t, TextFont, dpi, MulDiv(width, static_cast<int>(dpi), 96)).cy / line);
  };
  return m;
}

DialogSize FXHeaderedDialog::ContentSize() {
  DialogSizeInput in = SizeInput();
  in.title = Title;
  in.text = Text;
  in.iconSize = IconExtent();
  return ComputeDialogContentSize(in, Measure());
}

void FXHeaderedDialog::Populate(FXDialogComponentForm* form, const RECT& content, const DialogSize& size) {
  const int extent = IconExtent();
  if (extent > 0) {
    auto* icon = new FXDialogIcon(form, Kind);
    icon->SetBounds(content.left, content.top, IconSize, IconSize);
  }
  const int left = content.left + (extent > 0 ? extent + 10 : 0);
  const int width = content.right - left;
  int top = content.top;
  if (!Title.empty()) {
    auto* title = new FXTextBox(form, Title);
    title->Name = u"Title";
    title->SetFont(TitleFont);
    title->Elipsis = true;
    const int h = LineHeight(TitleFont);
    title->SetBounds(left, top, width, h);
    top += h + DialogTitleGap;
  }
  if (!Text.empty()) {
    auto* text = new FXTextBox(form, Text);
    text->Name = u"Text";
    text->SetFont(TextFont);
    text->WordWrap = true;
    // A little slack: text measured at 96 DPI may need a few more pixels when scaled.
    text->SetBounds(left, top, width, size.textHeight + 6);
  }
  FXButtonedDialog::Populate(form, content, size);
}

// ---- FXModalDialog ----

FXModalDialog::FXModalDialog() : ButtonLabels(DialogButtonLabels) {}

TModalResult FXModalDialog::Execute() {
  ClearButtons();
  const std::vector<ModalButtonPlan> plan = PlanModalButtons(Buttons, ButtonsHighlighted, ButtonLabels);
  for (const ModalButtonPlan& b : plan) AddButton(b.text, u"", b.highlight, b.tag);
  // Enter and Escape answer as in a system message box, unless the caller chose otherwise.
  const tvr::ScopeExit restore([this, own = std::pair{ButtonDefault, ButtonCancel}] {
    std::tie(ButtonDefault, ButtonCancel) = own;
  });
  const ModalKeyButtons keys = PlanModalKeys(plan);
  if (ButtonDefault < 0) ButtonDefault = keys.enter;
  if (ButtonCancel < 0) ButtonCancel = keys.escape;
  ResetClick();
  ShowDialog();
  return ClickedButton() >= 0 ? ModalResultForTag(ClickedTag()) : mrNone;
}

// ---- FXIconDialog ----

int FXIconDialog::Execute() {
  ResetClick();
  ShowDialog();
  return ClickedButton();
}

// ---- The programs' routines ----

int ShowMessageDialog(const std::u16string& title, const std::u16string& text, TMsgDlgButtons buttons,
                      const FXMessageStyle& style) {
  FXModalDialog dialog;
  dialog.Title = title;
  dialog.Text = text;
  dialog.Buttons = buttons;
  dialog.Kind = style.Icon;
  dialog.ButtonsHighlighted = style.Default;
  FXCustomForm* main = ApplicationMainForm();
  if (main && ::IsWindowVisible(main->Handle())) dialog.Parent = main;
  return dialog.Execute();
}

void ReportFatalError(const std::u16string& message) {
  tvr::WriteLog(message);
  bool written = false;
  if (tvr::sysconsole::ConsoleCalled()) {
    try {
      tvr::sysconsole::QuickOutput(message);
      written = true;
    } catch (...) {
      // No console after all: show the dialog instead.
    }
  }
  if (!written) {
    try {
      ShowMessageDialog(FatalErrorTitle ? FatalErrorTitle() : u"Error", message, {TMsgDlgBtn::mbOK},
                        {FXDialogKind::Error, {}});
    } catch (...) {
      // The log holds it, and the caller's exit code tells.
    }
  }
}

}  // namespace vexa
