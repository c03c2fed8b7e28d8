#include "ui/Button.h"

#include <shellapi.h>

#include "system/WinText_win.h"
#include "ui/Forms.h"

namespace vexa {

namespace {
constexpr UINT_PTR StateTimerId = 7;
}

FXButton::FXButton(FXControl* parent, const std::u16string& text, FXButtonKind kind)
    : FXControl(parent, L"FXButton", WS_TABSTOP), kind_(kind) {
  Font = FXFont{ThemeManager().FormFont, 14};
  SetText(text);
  SetBounds(0, 0, 110, 35);
}

FXButton::~FXButton() {
  if (FXCustomForm* f = Form()) {
    if (f->DefaultButton == this) f->DefaultButton = nullptr;
    if (f->CancelButton == this) f->CancelButton = nullptr;
  }
}

void FXButton::SetButtonKind(FXButtonKind kind) {
  kind_ = kind;
  Invalidate();
}

void FXButton::SetChecked(bool checked) {
  checked_ = checked;
  Invalidate();
}

void FXButton::SetDefault(bool value) {
  if (FXCustomForm* f = Form()) f->DefaultButton = value ? this : (f->DefaultButton == this ? nullptr : f->DefaultButton);
}

void FXButton::SetCancel(bool value) {
  if (FXCustomForm* f = Form()) f->CancelButton = value ? this : (f->CancelButton == this ? nullptr : f->CancelButton);
}

void FXButton::SetStateVisible(bool visible) {
  stateShown_ = visible;
  if (Handle()) {
    if (visible) ::SetTimer(Handle(), StateTimerId, static_cast<UINT>(StateDuration), nullptr);
    else ::KillTimer(Handle(), StateTimerId);
  }
  Invalidate();
}

void FXButton::Click() {
  if (!Enabled()) return;
  switch (kind_) {
    case FXButtonKind::Toggle:
    case FXButtonKind::FlatToggle:
      if (AutomaticCheck) {
        SetChecked(!checked_);
        if (OnCheck) OnCheck(this);
      }
      break;
    case FXButtonKind::Dropdown:
      if (DropDown) {
        DropDown->MinimumWidth = Width();
        POINT p{0, S(Height() + 5)};
        ::ClientToScreen(Handle(), &p);
        DropDown->PopupAtPoint(p, Handle());
      }
      break;
    case FXButtonKind::Link:
      if (!Link.empty()) ::ShellExecuteW(Handle(), L"open", tvr::W(Link), nullptr, nullptr, SW_SHOWNORMAL);
      break;
    default:
      break;
  }
  if (AutoStateToggle) SetStateVisible(true);
  if (FXCustomForm* f = Form(); f && ModalResult != mrNone) f->ModalResult = ModalResult;
  if (OnClick) OnClick(this);
}

std::vector<tvr::languages::TTextProperty> FXButton::TextProperties() {
  auto props = FXControl::TextProperties();
  props.push_back({u"StateText", [this] { return StateText; }, [this](const std::u16string& v) { StateText = v; }});
  return props;
}

LRESULT FXButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == StateTimerId) {
        SetStateVisible(false);
        return 0;
      }
      break;
    case BM_GETCHECK:
      return checked_ ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      SetChecked(wp == BST_CHECKED);
      return 0;
  }
  return FXControl::HandleMessage(msg, wp, lp);
}

void FXButton::Paint(FXCanvas& c) {
  const FXColorSet& colors = CurrentColors();
  const bool dark = IsDarkTheme();
  const FXColor back = BackgroundColor();
  c.Clear(back);

  const bool hot = Hovered(), down = Pressed();
  const bool accentLook = kind_ == FXButtonKind::Accent || (kind_ == FXButtonKind::Toggle && checked_);
  FXColor fill = back, border = back, ink = colors.foreground;
  bool drawFill = true, drawBorder = false;
  if (accentLook) {
    fill = down ? AccentPressed(colors.accent) : hot ? AccentHover(colors.accent) : colors.accent;
    border = fill;
    ink = ContrastText(fill);
  } else if (kind_ == FXButtonKind::Normal || kind_ == FXButtonKind::Toggle || kind_ == FXButtonKind::Dropdown) {
    const FXColor base = dark ? 0x2D2D2D : 0xFEFEFE;
    fill = down ? BlendColor(base, back, 0.6) : hot ? (dark ? 0x353535 : 0xF6F6F6) : base;
    border = dark ? 0x3F3F3F : 0xE0E0E0;
    drawBorder = true;
    if (down) ink = BlendColor(ink, fill, 0.35);
  } else if (kind_ == FXButtonKind::FlatToggle && checked_) {
    fill = BlendColor(back, colors.accent, down ? 0.3 : hot ? 0.22 : 0.16);
  } else if (kind_ == FXButtonKind::Link) {
    drawFill = false;
    ink = down ? AccentPressed(colors.accent) : hot ? AccentHover(colors.accent) : colors.accent;
    if (dark) ink = AutoAccent(ink);
  } else {  // Flat, unchecked FlatToggle
    drawFill = hot || down;
    fill = BlendColor(back, colors.foreground, down ? 0.04 : 0.08);
  }
  if (!Enabled()) {
    fill = BlendColor(fill, back, 0.5);
    border = BlendColor(border, back, 0.5);
    ink = BlendColor(ink, fill, 0.55);
  }

  const float radius = c.Sf(static_cast<float>(Roundness) / 2.0f);
  Gdiplus::RectF box(0.5f, 0.5f, c.Width() - 1.0f, c.Height() - 1.0f);
  // Keyboard focus: a ring at the edge with a gap to the button inside it.
  const bool focusRing = Focused() && !(::SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
  if (focusRing) {
    c.StrokeRound(Inflate(box, -c.Sf(0.5f), -c.Sf(0.5f)), radius, colors.foreground, c.Sf(2));
    box = Inflate(box, -c.Sf(3), -c.Sf(3));
  }
  if (drawFill) c.FillRound(box, radius, fill);
  if (drawBorder) c.StrokeRound(box, radius, border, 1.0f);

  const std::u16string text = stateShown_ && !StateText.empty() ? StateText : Text();
  const FXIconSelect& image = stateShown_ && StateImage.Enabled() ? StateImage : Image;
  const int iconSize = image.Enabled() ? static_cast<int>(Font.Height * ImageScale + 0.5) : 0;
  const int iconPx = c.S(iconSize);
  const int gap = image.Enabled() && !text.empty() ? c.S(8) : 0;
  int textPx = 0;
  if (!text.empty()) textPx = c.MeasureText(text, Font).cx;
  int chevron = kind_ == FXButtonKind::Dropdown ? c.S(18) : 0;
  const int content = iconPx + gap + textPx;
  int x = (c.Width() - chevron - content) / 2;
  if (x < c.S(8)) x = c.S(8);
  if (image.Enabled()) {
    RECT ir{x, (c.Height() - iconPx) / 2, x + iconPx, (c.Height() + iconPx) / 2};
    DrawGlyphs(c, image.Glyphs, ir, ink);
    x += iconPx + gap;
  }
  if (!text.empty()) {
    RECT tr{x, 0, c.Width() - chevron - c.S(4), c.Height()};
    FXFont f = Font;
    c.Text(text, tr, f, ink, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if (kind_ == FXButtonKind::Link && hot) {
      const float y = c.Height() / 2.0f + c.Sf(static_cast<float>(Font.Height) / 2.0f + 1);
      c.Line(static_cast<float>(x), y, static_cast<float>(x + textPx), y, ink, c.Sf(1));
    }
  }
  if (chevron) {
    // A small chevron drawn as lines: no icon font needed.
    const float cx = c.Width() - chevron / 2.0f - c.Sf(6), cy = c.Height() / 2.0f, k = c.Sf(4);
    c.Line(cx - k, cy - k / 2, cx, cy + k / 2, ink, c.Sf(1.3f));
    c.Line(cx, cy + k / 2, cx + k, cy - k / 2, ink, c.Sf(1.3f));
  }
}

}  // namespace vexa
