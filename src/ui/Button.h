#pragma once
// Push buttons of seven kinds. Window class "FXButton"; the window text is the caption.
// A test clicks one with BM_CLICK (or WM_LBUTTONDOWN/UP, or Space while it has the focus);
// BM_GETCHECK reads the checked state of the toggle kinds.

#include <functional>

#include "ui/Controls.h"
#include "ui/PopupMenu.h"
#include "ui/ThemeManager.h"
#include "ui/logic/DialogTypes.h"

namespace vexa {

enum class FXButtonKind : uint8_t { Normal, Accent, Toggle, FlatToggle, Dropdown, Link, Flat };

class FXButton : public FXControl {
 public:
  explicit FXButton(FXControl* parent, const std::u16string& text = {}, FXButtonKind kind = FXButtonKind::Normal);
  ~FXButton() override;

  FXButtonKind ButtonKind() const { return kind_; }
  void SetButtonKind(FXButtonKind kind);
  FXIconSelect Image;
  double ImageScale = 1.25;
  // A small icon after the caption, as large as Image (the elevation shield).
  FXIconSelect Badge;
  FXFont Font;
  int Roundness = 12;
  int LineWidth = 3;

  bool Checked() const { return checked_; }
  // Changes the look only: no OnCheck.
  void SetChecked(bool checked);
  // Flip Checked on click (the toggle kinds).
  bool AutomaticCheck = true;

  FXPopupMenu* DropDown = nullptr;  // not owned
  std::u16string Link;              // opened by the Link kind

  std::u16string StateText;
  FXIconSelect StateImage;
  bool AutoStateToggle = false;
  int StateDuration = 1000;  // ms
  void SetStateVisible(bool visible);

  // The arrow keys move the focus to the previous or next visible button of the same parent
  // that has this set too (a dialog's answers, a row of choices).
  bool ArrowsMoveFocus = false;
  // A toggle that Enter checks (when it is not yet) before the window's default button takes
  // the key; its arrows move as with ArrowsMoveFocus.
  bool PickOnEnter = false;

  TModalResult ModalResult = mrNone;
  void SetDefault(bool value);  // Enter presses it
  void SetCancel(bool value);   // Escape presses it

  TNotifyEvent OnClick;
  TNotifyEvent OnCheck;

  // The whole click sequence, as a mouse click runs it.
  void Click() override;
  std::vector<tvr::languages::TTextProperty> TextProperties() override;
  // Both the caption and the state caption fit (on two lines where the button is tall enough).
  bool TextFits() override;
  bool IsDefault();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  bool Focusable() const override { return true; }
  // A push button takes Enter; a toggle button, like a check box, leaves it to the default button.
  bool ClicksOnEnter() const override {
    return kind_ != FXButtonKind::Toggle && kind_ != FXButtonKind::FlatToggle;
  }
  LRESULT DialogCode(const MSG* message) override;
  void DescribeAccessible(FXAccessibleDescription& d) override;
  bool TextIsName() const override { return true; }

 private:
  // Where icon and caption go in a button of w x h device pixels.
  struct CaptionLayout {
    int iconLeft = 0;
    int iconSize = 0;
    int badgeLeft = 0;
    int badgeSize = 0;
    RECT text{};
    UINT flags = 0;
    bool fits = true;
  };
  CaptionLayout LayoutCaption(const std::u16string& text, bool icon, int w, int h, UINT dpi) const;
  void MoveAmongSiblings(int step);
  FXButtonKind kind_;
  bool checked_ = false;
  bool stateShown_ = false;
};

}  // namespace vexa
