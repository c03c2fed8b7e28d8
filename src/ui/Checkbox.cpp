#include "ui/Checkbox.h"

#include "ui/ThemeManager.h"

namespace vexa {

FXCheckBox::FXCheckBox(FXControl* parent, const std::u16string& text) : FXCheckBox(parent, L"FXCheckBox", text) {}

FXCheckBox::FXCheckBox(FXControl* parent, const wchar_t* className, const std::u16string& text)
    : FXControl(parent, className, WS_TABSTOP) {
  Font = FXFont{ThemeManager().FormFont, 15};
  SetText(text);
  SetBounds(0, 0, 200, 30);
}

void FXCheckBox::SetChecked(bool checked) {
  const bool changed = checked != checked_;
  checked_ = checked;
  Invalidate();
  if (changed) NotifyAccessible(EVENT_OBJECT_STATECHANGE, Handle());
}

void FXCheckBox::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = ROLE_SYSTEM_CHECKBUTTON;
  if (checked_) d.State |= STATE_SYSTEM_CHECKED;
  d.DefaultAction = checked_ ? u"Uncheck" : u"Check";
}

RECT FXCheckBox::LabelRect(int width, int height) const { return RECT{S(2) + S(20) + S(10), 0, width, height}; }

bool FXCheckBox::TextFits() {
  RECT rc{};
  if (Handle()) ::GetClientRect(Handle(), &rc);
  const RECT label = LabelRect(rc.right, rc.bottom);
  const SIZE s = MeasureCaptionAt(Text(), Font, Dpi());
  return s.cx <= label.right - label.left && s.cy <= label.bottom - label.top;
}

void FXCheckBox::Click() {
  if (!Enabled()) return;
  SetChecked(!checked_);
  if (OnCheck) OnCheck(this);
  if (OnClick) OnClick(this);
}

LRESULT FXCheckBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == BM_GETCHECK) return checked_ ? BST_CHECKED : BST_UNCHECKED;
  if (msg == BM_SETCHECK) {
    SetChecked(wp == BST_CHECKED);
    return 0;
  }
  return FXControl::HandleMessage(msg, wp, lp);
}

void FXCheckBox::PaintMark(FXCanvas& c, const RECT& box) {
  const FXColorSet& colors = CurrentColors();
  const FXColor back = BackgroundColor();
  const Gdiplus::RectF r = Inflate(RectFOf(box), -0.5f, -0.5f);
  const float radius = c.Sf(4);
  if (colors.highContrast) {
    const FXColor line = Enabled() ? colors.foreground : colors.grayText;
    c.FillRound(r, radius, checked_ && Enabled() ? colors.accent : back);
    c.StrokeRound(r, radius, line, c.Sf(1.5f));
    if (checked_) {
      const FXColor ink = Enabled() ? colors.accentText : colors.grayText;
      const float x = r.X, y = r.Y, w = r.Width;
      c.Line(x + w * 0.24f, y + w * 0.52f, x + w * 0.42f, y + w * 0.70f, ink, c.Sf(1.6f));
      c.Line(x + w * 0.42f, y + w * 0.70f, x + w * 0.76f, y + w * 0.32f, ink, c.Sf(1.6f));
    }
    return;
  }
  if (checked_) {
    const FXColor fill = Pressed() ? AccentPressed(colors.accent) : Hovered() ? AccentHover(colors.accent) : colors.accent;
    c.FillRound(r, radius, Enabled() ? fill : BlendColor(fill, back, 0.5));
    const FXColor ink = ContrastText(fill);
    const float x = r.X, y = r.Y, w = r.Width;
    c.Line(x + w * 0.24f, y + w * 0.52f, x + w * 0.42f, y + w * 0.70f, ink, c.Sf(1.6f));
    c.Line(x + w * 0.42f, y + w * 0.70f, x + w * 0.76f, y + w * 0.32f, ink, c.Sf(1.6f));
  } else {
    const FXColor fill = BlendColor(back, colors.foreground, Pressed() ? 0.10 : Hovered() ? 0.06 : 0.02);
    c.FillRound(r, radius, fill);
    c.StrokeRound(r, radius, BlendColor(back, colors.foreground, Enabled() ? 0.55 : 0.3), c.Sf(1));
  }
}

void FXCheckBox::Paint(FXCanvas& c) {
  const FXColorSet& colors = CurrentColors();
  c.Clear(BackgroundColor());
  const int size = c.S(20);
  const int top = (c.Height() - size) / 2;
  RECT box{c.S(2), top, c.S(2) + size, top + size};
  PaintMark(c, box);
  if (Focused() && !(::SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS))
    c.FocusRing(Inflate(RectFOf(box), c.Sf(2.5f), c.Sf(2.5f)), c.Sf(6), colors.foreground, c.Sf(1.5f));
  const RECT tr = LabelRect(c.Width(), c.Height());
  FXColor ink = Enabled() ? colors.foreground : BlendColor(colors.foreground, BackgroundColor(), 0.55);
  if (colors.highContrast && !Enabled()) ink = colors.grayText;
  c.Caption(Text(), tr, Font, ink, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, ShowsAccessKeys());
}

LRESULT FXCheckBox::DialogCode(const MSG* message) {
  // Typed characters are the dialog manager's access keys, as for the system's check boxes.
  return (FXControl::DialogCode(message) & ~DLGC_WANTCHARS) | DLGC_BUTTON;
}

}  // namespace vexa
