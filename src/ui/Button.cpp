#include "ui/Button.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "system/WinText_win.h"
#include "ui/Forms.h"

namespace vexa {

namespace {
constexpr UINT_PTR StateTimerId = 7;
}

FXButton::CaptionLayout FXButton::LayoutCaption(const std::u16string& text, bool icon, int w, int h,
                                                UINT dpi) const {
  const auto px = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
  CaptionLayout out;
  out.iconSize = icon ? px(static_cast<int>(Font.Height * ImageScale + 0.5)) : 0;
  const int gap = icon && !text.empty() ? px(8) : 0;
  const int chevron = kind_ == FXButtonKind::Dropdown ? px(18) : 0;
  const int textPx = text.empty() ? 0 : MeasureCaptionAt(text, Font, dpi).cx;
  out.badgeSize = Badge.Enabled() ? px(static_cast<int>(Font.Height * ImageScale + 0.5)) : 0;
  const int trail = out.badgeSize ? px(6) + out.badgeSize : 0;
  int x = std::max((w - chevron - (out.iconSize + gap + textPx + trail)) / 2, px(8));
  out.iconLeft = x;
  x += out.iconSize + gap;
  out.text = RECT{x, 0, w - chevron - px(4) - trail, h};
  out.flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  const int room = out.text.right - out.text.left;
  out.badgeLeft = out.text.left + std::min(textPx, room) + px(6);
  if (textPx <= room) return out;
  // Too long for one line: two or more lines where the button is tall enough, else the ellipsis.
  const SIZE wrapped = MeasureCaptionAt(text, Font, dpi, std::max(room, 1));
  if (wrapped.cx <= room && wrapped.cy <= h - px(6)) {
    out.text.top = (h - wrapped.cy) / 2;
    out.text.bottom = out.text.top + wrapped.cy;
    out.flags = DT_WORDBREAK;
    out.badgeLeft = out.text.left + wrapped.cx + px(6);
    return out;
  }
  out.fits = false;
  return out;
}

bool FXButton::TextFits() {
  RECT rc{};
  if (Handle()) ::GetClientRect(Handle(), &rc);
  const bool stateIcon = StateImage.Enabled() || Image.Enabled();
  for (const auto& [text, icon] : {std::pair{Text(), Image.Enabled()}, std::pair{StateText, stateIcon}}) {
    if (!text.empty() && !LayoutCaption(text, icon, rc.right, rc.bottom, Dpi()).fits) return false;
  }
  return true;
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
  const bool changed = checked != checked_;
  checked_ = checked;
  Invalidate();
  if (changed) NotifyAccessible(EVENT_OBJECT_STATECHANGE, Handle());
}

bool FXButton::IsDefault() {
  FXCustomForm* f = Form();
  return f && f->DefaultButton == this;
}

LRESULT FXButton::DialogCode(const MSG* message) {
  // A button takes no typed characters: the dialog manager reads them as access keys (Y and N
  // in a question), as it does for the system's buttons.
  LRESULT code = (FXControl::DialogCode(message) & ~DLGC_WANTCHARS) | DLGC_BUTTON |
                 (IsDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
  if (ArrowsMoveFocus || PickOnEnter) code |= DLGC_WANTARROWS;
  if (PickOnEnter && message && message->message == WM_KEYDOWN && message->wParam == VK_RETURN) {
    code |= DLGC_WANTMESSAGE;
  }
  return code;
}

void FXButton::MoveAmongSiblings(int step) {
  std::vector<HWND> row;
  for (FXControl* sibling : Parent()->Children()) {
    auto* b = dynamic_cast<FXButton*>(sibling);
    if (b && b->Handle() && ::IsWindowVisible(b->Handle()) && ::IsWindowEnabled(b->Handle()) &&
        (b->ArrowsMoveFocus || b->PickOnEnter)) {
      row.push_back(b->Handle());
    }
  }
  const auto it = std::find(row.begin(), row.end(), Handle());
  if (row.size() < 2 || it == row.end()) return;
  const auto n = static_cast<ptrdiff_t>(row.size());
  ::SetFocus(row[static_cast<size_t>(((it - row.begin()) + step + n) % n)]);
}

void FXButton::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  switch (kind_) {
    case FXButtonKind::Dropdown:
      d.Role = ROLE_SYSTEM_BUTTONMENU;
      d.State |= STATE_SYSTEM_HASPOPUP;
      d.DefaultAction = u"Open";
      break;
    case FXButtonKind::Link:
      d.Role = ROLE_SYSTEM_LINK;
      d.State |= STATE_SYSTEM_LINKED;
      d.DefaultAction = u"Jump";
      break;
    case FXButtonKind::Toggle:
    case FXButtonKind::FlatToggle:
      // A toggle button: a push button that stays pressed.
      d.Role = ROLE_SYSTEM_PUSHBUTTON;
      // Shown as a choice among radio buttons where the window says it is one.
      if (checked_) d.State |= AccessibleRole == ROLE_SYSTEM_RADIOBUTTON ? STATE_SYSTEM_CHECKED : STATE_SYSTEM_PRESSED;
      d.DefaultAction = u"Press";
      break;
    default:
      d.Role = ROLE_SYSTEM_PUSHBUTTON;
      d.DefaultAction = u"Press";
      break;
  }
  if (IsDefault()) d.State |= STATE_SYSTEM_DEFAULT;
  if (stateShown_ && !StateText.empty()) d.Name = StateText;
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
    case WM_KEYDOWN:
      if ((ArrowsMoveFocus || PickOnEnter) && (wp == VK_LEFT || wp == VK_UP || wp == VK_RIGHT || wp == VK_DOWN)) {
        MoveAmongSiblings(wp == VK_RIGHT || wp == VK_DOWN ? 1 : -1);
        return 0;
      }
      if (PickOnEnter && wp == VK_RETURN) {
        if (!checked_) Click();
        // Then on, as Enter goes on in the window: its default button.
        if (FXCustomForm* f = Form()) ::PostMessageW(f->Handle(), WM_COMMAND, IDOK, 0);
        return 0;
      }
      break;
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
  if (colors.highContrast) {
    // The system colours only: a framed button, the highlight colour when active or chosen.
    const bool marked = accentLook || (kind_ == FXButtonKind::FlatToggle && checked_) || hot || down;
    drawFill = true;
    drawBorder = kind_ != FXButtonKind::Link;
    fill = marked && kind_ != FXButtonKind::Link ? colors.accent : back;
    ink = kind_ == FXButtonKind::Link ? (hot ? colors.accent : colors.foreground)
                                      : (marked ? colors.accentText : colors.foreground);
    border = colors.foreground;
    if (!Enabled()) {
      fill = back;
      ink = border = colors.grayText;
    }
  }

  const float radius = c.Sf(static_cast<float>(Roundness) / 2.0f);
  Gdiplus::RectF box(0.5f, 0.5f, c.Width() - 1.0f, c.Height() - 1.0f);
  // Keyboard focus: a ring at the edge with a gap to the button inside it.
  const bool focusRing = Focused() && !(::SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
  if (focusRing) {
    c.FocusRing(Inflate(box, -c.Sf(0.5f), -c.Sf(0.5f)), radius, colors.foreground, c.Sf(2));
    box = Inflate(box, -c.Sf(3), -c.Sf(3));
  }
  if (drawFill) c.FillRound(box, radius, fill);
  if (drawBorder) c.StrokeRound(box, radius, border, colors.highContrast ? c.Sf(1.5f) : 1.0f);

  const std::u16string text = stateShown_ && !StateText.empty() ? StateText : Text();
  const FXIconSelect& image = stateShown_ && StateImage.Enabled() ? StateImage : Image;
  const CaptionLayout layout = LayoutCaption(text, image.Enabled(), c.Width(), c.Height(), c.Dpi());
  if (image.Enabled()) {
    const int top = (c.Height() - layout.iconSize) / 2;
    RECT ir{layout.iconLeft, top, layout.iconLeft + layout.iconSize, top + layout.iconSize};
    DrawGlyphs(c, image.Glyphs, ir, ink);
  }
  if (layout.badgeSize) {
    const int top = (c.Height() - layout.badgeSize) / 2;
    DrawGlyphs(c, Badge.Glyphs, {layout.badgeLeft, top, layout.badgeLeft + layout.badgeSize, top + layout.badgeSize}, ink);
  }
  if (!text.empty()) {
    c.Caption(text, layout.text, Font, ink, layout.flags, ShowsAccessKeys());
    if (kind_ == FXButtonKind::Link && hot) {
      const float y = c.Height() / 2.0f + c.Sf(static_cast<float>(Font.Height) / 2.0f + 1);
      const float x = static_cast<float>(layout.text.left);
      c.Line(x, y, x + static_cast<float>(MeasureCaptionAt(text, Font, c.Dpi()).cx), y, ink, c.Sf(1));
    }
  }
  const int chevron = kind_ == FXButtonKind::Dropdown ? c.S(18) : 0;
  if (chevron) {
    // A small chevron drawn as lines: no icon font needed.
    const float cx = c.Width() - chevron / 2.0f - c.Sf(6), cy = c.Height() / 2.0f, k = c.Sf(4);
    c.Line(cx - k, cy - k / 2, cx, cy + k / 2, ink, c.Sf(1.3f));
    c.Line(cx, cy + k / 2, cx + k, cy - k / 2, ink, c.Sf(1.3f));
  }
}

}  // namespace vexa
