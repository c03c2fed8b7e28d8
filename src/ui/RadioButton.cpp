#include "ui/RadioButton.h"

#include <algorithm>
#include <vector>

namespace vexa {

FXRadioButton::FXRadioButton(FXControl* parent, const std::u16string& text)
    : FXCheckBox(parent, L"FXRadioButton", text) {
  UpdateTabStops();
}

std::vector<FXRadioButton*> FXRadioButton::Group() const {
  std::vector<FXRadioButton*> group;
  if (!Parent()) return group;
  for (FXControl* sibling : Parent()->Children()) {
    if (auto* radio = dynamic_cast<FXRadioButton*>(sibling)) group.push_back(radio);
  }
  return group;
}

void FXRadioButton::UpdateTabStops() {
  const std::vector<FXRadioButton*> group = Group();
  FXRadioButton* stop = group.empty() ? this : group.front();
  for (FXRadioButton* radio : group) {
    if (radio->Checked()) stop = radio;
  }
  for (FXRadioButton* radio : group) {
    if (!radio->Handle()) continue;
    const LONG_PTR style = ::GetWindowLongPtrW(radio->Handle(), GWL_STYLE);
    ::SetWindowLongPtrW(radio->Handle(), GWL_STYLE, radio == stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

void FXRadioButton::SetChecked(bool checked) {
  if (checked) {
    for (FXRadioButton* radio : Group()) {
      if (radio != this) radio->FXCheckBox::SetChecked(false);
    }
  }
  FXCheckBox::SetChecked(checked);
  UpdateTabStops();
}

void FXRadioButton::MoveInGroup(int step) {
  std::vector<FXRadioButton*> group = Group();
  std::erase_if(group, [](FXRadioButton* r) { return !r->Visible() || !r->Enabled(); });
  const auto it = std::find(group.begin(), group.end(), this);
  if (group.size() < 2 || it == group.end()) return;
  const auto n = static_cast<ptrdiff_t>(group.size());
  FXRadioButton* next = group[static_cast<size_t>(((it - group.begin()) + step + n) % n)];
  ::SetFocus(next->Handle());
  next->Click();
}

LRESULT FXRadioButton::DialogCode(const MSG* message) {
  // The arrow keys are ours: the dialog manager's group walk does not reach nested controls.
  return FXCheckBox::DialogCode(message) | DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS;
}

void FXRadioButton::DescribeAccessible(FXAccessibleDescription& d) {
  FXCheckBox::DescribeAccessible(d);
  d.Role = ROLE_SYSTEM_RADIOBUTTON;
  d.DefaultAction = u"Check";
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
  if (msg == WM_KEYDOWN && (wp == VK_DOWN || wp == VK_RIGHT || wp == VK_UP || wp == VK_LEFT)) {
    MoveInGroup(wp == VK_DOWN || wp == VK_RIGHT ? 1 : -1);
    return 0;
  }
  return FXCheckBox::HandleMessage(msg, wp, lp);
}

void FXRadioButton::PaintMark(FXCanvas& c, const RECT& box) {
  const FXColorSet& colors = CurrentColors();
  const FXColor back = BackgroundColor();
  const Gdiplus::RectF r = Inflate(RectFOf(box), -0.5f, -0.5f);
  if (colors.highContrast) {
    c.FillEllipse(r, back);
    c.StrokeEllipse(r, Enabled() ? colors.foreground : colors.grayText, c.Sf(1.5f));
    if (checked_) {
      const float d = r.Width * 0.5f;
      c.FillEllipse(Gdiplus::RectF(r.X + (r.Width - d) / 2, r.Y + (r.Height - d) / 2, d, d),
                    Enabled() ? colors.accent : colors.grayText);
    }
    return;
  }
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
