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

  TModalResult ModalResult = mrNone;
  void SetDefault(bool value);  // Enter presses it
  void SetCancel(bool value);   // Escape presses it

  TNotifyEvent OnClick;
  TNotifyEvent OnCheck;

  // The whole click sequence, as a mouse click runs it.
  void Click() override;
  std::vector<tvr::languages::TTextProperty> TextProperties() override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  bool Focusable() const override { return true; }

 private:
  FXButtonKind kind_;
  bool checked_ = false;
  bool stateShown_ = false;
};

}  // namespace vexa
