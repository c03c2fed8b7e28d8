#include "ui/RadioButton.h"

namespace vexa {

FXRadioButton::FXRadioButton(FXControl* parent, const std::u16string& text)
    : FXCheckBox(parent, L"FXRadioButton", text) {}

void FXRadioButton::SetChecked(bool checked) {
  if (checked && Parent()) {
    for (FXControl* sibling : Parent()->Children()) {
      if (sibling == this) continue;
      if (auto* radio = dynamic_cast<FXRadioButton*>(sibling)) radio->FXCheckBox::SetChecked(false);
    }
  }
  FXCheckBox::SetChecked(checked);
}

void FXRadioButton::Click() {
  if (!Enabled()) return;
  // A click checks; it never unchecks.
  const bool changed = !checked_;
  SetChecked(true);
  if (changed && OnCheck) OnCheck(this);
  if (OnClick) OnClick(this);
}

LRESULT FXRadioButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == BM_SETCHECK) {
    SetChecked(wp == BST_CHECKED);
    return 0;
  }
  return FXCheckBox::HandleMessage(msg, wp, lp);
}

void FXRadioButton::PaintMark(FXCanvas& c, const RECT& box) {
  const FXColorSet& colors = CurrentColors();
  const FXColor back = BackgroundColor();
  const Gdiplus::RectF r = Inflate(RectFOf(box), -0.5f, -0.5f);
  if (checked_) {
    const FXColor fill = Hovered() ? AccentHover(colors.accent) : colors.accent;
    c.FillEllipse(r, Enabled() ? fill : BlendColor(fill, back, 0.5));
    const float inner = Pressed() ? 0.36f : Hovered() ? 0.56f : 0.46f;
    const float d = r.Width * inner;
    c.FillEllipse(Gdiplus::RectF(r.X + (r.Width - d) / 2, r.Y + (r.Height - d) / 2, d, d), ContrastText(fill));
  } else {
    c.FillEllipse(r, BlendColor(back, colors.foreground, Pressed() ? 0.10 : Hovered() ? 0.06 : 0.02));
    c.StrokeEllipse(r, BlendColor(back, colors.foreground, Enabled() ? 0.55 : 0.3), c.Sf(1));
  }
}

}  // namespace vexa
