#pragma once
// Modal message dialogs drawn with the toolkit's own controls, and the routines the programs
// call: ShowMessageDialog for questions and messages, ReportFatalError for start-up failures.
//
// A dialog window has the class "FXDialogForm" and the dialog's title bar text as window text;
// its buttons are "FXButton" children whose window text is the caption. A test answers a dialog
// by sending BM_CLICK to the button with the wanted caption.

#include <functional>
#include <string>
#include <vector>

#include "ui/Forms.h"
#include "ui/logic/DialogLayout.h"
#include "ui/logic/DialogTypes.h"

namespace vexa {

enum class FXDialogFlag : uint8_t { ParentCenter, ParentSmoke, AllowMove, MoveParent, ScreenCenter, GetParentActive, GetParentMain };

class FXDialogFlags {
 public:
  FXDialogFlags(std::initializer_list<FXDialogFlag> flags = {}) {
    for (auto f : flags) Include(f);
  }
  bool Has(FXDialogFlag f) const { return (bits_ >> static_cast<int>(f)) & 1u; }
  void Include(FXDialogFlag f) { bits_ |= 1u << static_cast<int>(f); }
  void Exclude(FXDialogFlag f) { bits_ &= ~(1u << static_cast<int>(f)); }

 private:
  unsigned bits_ = 0;
};

struct FXDialogButtonInfo {
  std::u16string Text;
  std::u16string FontIcon;  // icon-font glyphs; empty: no icon
  bool Highlight = false;
  int Tag = 0;
};

enum class FXDialogButtonAlignment : uint8_t { Beginning, Center, Ending };

enum class FXDialogKind : uint8_t { None, Information, Error, Question, Success, Warning, Star };

class FXDialogComponentForm;

class FXBaseDialog {
 public:
  virtual ~FXBaseDialog() = default;

  std::u16string TitlebarText;
  bool TitlebarIcon = false;
  bool TitlebarClose = false;
  FXCustomForm* Parent = nullptr;
  FXDialogFlags Flags{FXDialogFlag::ParentCenter, FXDialogFlag::ParentSmoke, FXDialogFlag::MoveParent,
                      FXDialogFlag::GetParentActive};
  int ContentPaddingX = 20;
  int ContentPaddingY = 5;
  static constexpr int TitleBarHeight = 35;

 protected:
  // The common show sequence: parent, window, size, populate, modal loop, free.
  void ShowDialog();
  virtual DialogSize ContentSize() = 0;
  // Content rectangle in the form's logical coordinates.
  virtual void Populate(FXDialogComponentForm* form, const RECT& content, const DialogSize& size) = 0;
  virtual void AfterShow() {}
  // The window's name and description for screen readers when it has no title bar text.
  virtual std::u16string SpokenTitle() const { return {}; }
  virtual std::u16string SpokenText() const { return {}; }
  FXCustomForm* ChosenParent() const { return chosenParent_; }

 private:
  FXCustomForm* chosenParent_ = nullptr;
};

class FXButtonedDialog : public FXBaseDialog {
 public:
  void AddButton(const std::u16string& text, const std::u16string& fontIcon, bool highlighted, int tag);
  void RemoveButton(int index);
  void ClearButtons() { buttons_.clear(); }
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  const FXDialogButtonInfo& Button(int index) const { return buttons_.at(static_cast<size_t>(index)); }

  int ButtonDefault = -1;
  int ButtonCancel = -1;
  int ButtonSpacing = 10;
  int ButtonWidth = 110;
  int ButtonHeight = 35;
  FXDialogButtonAlignment ButtonAlignment = FXDialogButtonAlignment::Ending;
  bool ButtonDynamicSizing = false;

  int ClickedButton() const { return clicked_; }
  int ClickedTag() const { return clickedTag_; }

 protected:
  DialogSizeInput SizeInput();
  void Populate(FXDialogComponentForm* form, const RECT& content, const DialogSize& size) override;
  std::vector<int> ButtonWidths();
  // The control id of a button's window (0: the toolkit's own numbering).
  virtual int ButtonControlId(const FXDialogButtonInfo&) const { return 0; }
  void ResetClick() {
    clicked_ = -1;
    clickedTag_ = 0;
  }

 private:
  std::vector<FXDialogButtonInfo> buttons_;
  int clicked_ = -1;
  int clickedTag_ = 0;
};

class FXHeaderedDialog : public FXButtonedDialog {
 public:
  FXHeaderedDialog();
  std::u16string Title;
  std::u16string Text;
  FXFont TitleFont;  // the form font, 14 pt, bold
  FXFont TextFont;   // the form font, 11 pt
  // The kind icon left of the header; None: no icon.
  FXDialogKind Kind = FXDialogKind::None;
  int IconSize = 50;

 protected:
  std::u16string SpokenTitle() const override { return Title; }
  std::u16string SpokenText() const override { return Text; }
  DialogSize ContentSize() override;
  void Populate(FXDialogComponentForm* form, const RECT& content, const DialogSize& size) override;
  int IconExtent() const { return Kind == FXDialogKind::None ? 0 : IconSize; }
  DialogTextMeasure Measure() const;
};

class FXModalDialog : public FXHeaderedDialog {
 public:
  FXModalDialog();
  TMsgDlgButtons Buttons{TMsgDlgBtn::mbOK};
  TButtonLabelsArray ButtonLabels;  // copied from DialogButtonLabels on creation
  TMsgDlgButtons ButtonsHighlighted;
  TModalResult Execute();

 protected:
  // A button's window has the id of the system's message box button (IDYES, IDNO, IDOK, ...),
  // which is its result, so a test or a screen reader tells the answers apart in any language.
  int ButtonControlId(const FXDialogButtonInfo& info) const override { return ModalResultForTag(info.Tag); }
};

class FXIconDialog : public FXHeaderedDialog {
 public:
  FXIconDialog() { Kind = FXDialogKind::Information; }
  // Index of the clicked button in the list (-1 when none).
  int Execute();
};

// The window an Execute builds (class "FXDialogForm").
class FXDialogComponentForm : public FXDialogForm {
 public:
  using FXDialogForm::FXDialogForm;
};

// The application's main window: the first toolkit main form that still exists.
FXCustomForm* ApplicationMainForm();
// The active, visible toolkit form (the screen's active form).
FXCustomForm* ActiveToolkitForm();

// How a message dialog looks beyond its texts and buttons.
struct FXMessageStyle {
  FXDialogKind Icon = FXDialogKind::None;
  // The button Enter presses and the focus starts on, drawn highlighted; empty: the usual one
  // (Yes, else OK, ...). A question whose Yes may lose data gives No here.
  TMsgDlgButtons Default;
};

// Shows title, text and buttons; returns the clicked button's result.
int ShowMessageDialog(const std::u16string& title, const std::u16string& text, TMsgDlgButtons buttons,
                      const FXMessageStyle& style = {});

// Writes the message to the log, then as a console line when started from a command shell, else
// in a dialog; returns when the user has read it. The toolkit never ends the process: the caller
// does (setup::FailStart, with its exit code).
void ReportFatalError(const std::u16string& message);

// Title of ReportFatalError's dialog: the translation of "error" on page "DIALOGS" ("Error"
// before a language is loaded).
extern std::function<std::u16string()> FatalErrorTitle;

}  // namespace vexa
