#include "ui/Controls.h"

#include <windowsx.h>

#include <algorithm>
#include <set>

#include "system/WinText_win.h"
#include "ui/Forms.h"
#include "ui/GdiOwners.h"
#include "ui/Hint.h"
#include "ui/ThemeManager.h"
#include "ui/logic/AccessKeys.h"

namespace vexa {

namespace {
constexpr UINT_PTR HintTimerId = 0x4854;
const UINT TextFitMessage = ::RegisterWindowMessageW(L"FXQueryTextFit");

// A label's text as a name: without the line breaks and spaces it may end with.
std::u16string LabelText(std::u16string text) {
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  return text;
}
int NextControlId() {
  static int id = 1000;
  return ++id;
}
}  // namespace

void FXControl::RegisterClassOnce(const wchar_t* className) {
  static std::set<std::wstring> registered;
  if (!registered.insert(className).second) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &FXControl::WndProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = className;
  ::RegisterClassExW(&wc);
}

FXControl::FXControl(FXControl* parent, const wchar_t* className, DWORD style, DWORD exStyle) : parent_(parent) {
  EnsureGdiPlus();
  RegisterClassOnce(className);
  ::CreateWindowExW(exStyle | WS_EX_NOPARENTNOTIFY, className, L"",
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | style, 0, 0, 0, 0,
                    parent ? parent->hwnd_ : nullptr, reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())),
                    ::GetModuleHandleW(nullptr), this);
  if (parent_) parent_->children_.push_back(this);
  Place();
}

void FXControl::CreateTopLevel(HWND owner, const wchar_t* className, DWORD style, DWORD exStyle, int width, int height) {
  EnsureGdiPlus();
  RegisterClassOnce(className);
  width_ = width;
  height_ = height;
  ::CreateWindowExW(exStyle, className, L"", style, CW_USEDEFAULT, CW_USEDEFAULT, width, height, owner, nullptr,
                    ::GetModuleHandleW(nullptr), this);
}

FXControl::~FXControl() {
  while (!children_.empty()) delete children_.back();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ClearAccessibleOwner(hwnd_);
    HWND h = hwnd_;
    hwnd_ = nullptr;
    ::DestroyWindow(h);
  }
}

FXCustomForm* FXControl::Form() {
  FXControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<FXCustomForm*>(c);
}

std::u16string FXControl::Text() const {
  if (!hwnd_) return {};
  const int n = ::GetWindowTextLengthW(hwnd_);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd_, buf.data(), n + 1);
  return tvr::FromW(buf.data(), static_cast<size_t>(std::max(got, 0)));
}

void FXControl::SetText(const std::u16string& text) {
  if (hwnd_) ::SetWindowTextW(hwnd_, tvr::W(text));
}

UINT FXControl::Dpi() const {
  if (!hwnd_) return 96;
  const UINT dpi = ::GetDpiForWindow(hwnd_);
  return dpi ? dpi : 96;
}

void FXControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const bool same = left == left_ && top == top_ && width == width_ && height == height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (same) return;
  if (align_ != TAlign::None && parent_) {
    parent_->Realign();
  } else {
    Place();
  }
}

void FXControl::SetAlignedRect(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Place();
}

void FXControl::Place() {
  if (!hwnd_ || !parent_) return;
  const POINT o = parent_->ChildOrigin();
  ::SetWindowPos(hwnd_, nullptr, S(left_) + o.x, S(top_) + o.y, S(width_), S(height_),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void FXControl::ApplyBounds(bool recursive) {
  Place();
  if (recursive)
    for (FXControl* c : children_) c->ApplyBounds(true);
  Realign();
  Invalidate();
}

void FXControl::SetAlign(TAlign a) {
  align_ = a;
  if (parent_) parent_->Realign();
}

void FXControl::RequestRealign() {
  if (parent_) parent_->Realign();
}

void FXControl::SetVisible(bool v) {
  visible_ = v;
  if (hwnd_) ::ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
  if (align_ != TAlign::None && parent_) parent_->Realign();
}

void FXControl::SetEnabled(bool v) {
  enabled_ = v;
  if (hwnd_) ::EnableWindow(hwnd_, v);
  Invalidate();
}

void FXControl::BringToFront() {
  if (hwnd_) ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FXControl::Realign() {
  if (realigning_ || !hwnd_) return;
  realigning_ = true;
  int l = Padding.Left, t = Padding.Top, r = width_ - Padding.Right, b = height_ - Padding.Bottom;
  for (TAlign pass : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client}) {
    for (FXControl* c : children_) {
      if (c->align_ != pass || !c->visible_) continue;
      const TMargins& m = c->Margins;
      switch (pass) {
        case TAlign::Top:
          c->SetAlignedRect(l + m.Left, t + m.Top, r - l - m.Left - m.Right, c->height_);
          t += c->height_ + m.Top + m.Bottom;
          break;
        case TAlign::Bottom:
          c->SetAlignedRect(l + m.Left, b - m.Bottom - c->height_, r - l - m.Left - m.Right, c->height_);
          b -= c->height_ + m.Top + m.Bottom;
          break;
        case TAlign::Left:
          c->SetAlignedRect(l + m.Left, t + m.Top, c->width_, b - t - m.Top - m.Bottom);
          l += c->width_ + m.Left + m.Right;
          break;
        case TAlign::Right:
          c->SetAlignedRect(r - m.Right - c->width_, t + m.Top, c->width_, b - t - m.Top - m.Bottom);
          r -= c->width_ + m.Left + m.Right;
          break;
        case TAlign::Client:
          c->SetAlignedRect(l + m.Left, t + m.Top, r - l - m.Left - m.Right, b - t - m.Top - m.Bottom);
          break;
        case TAlign::None:
          break;
      }
    }
  }
  realigning_ = false;
}

bool FXControl::GetIntProperty(std::u16string_view name, int& value) {
  if (name == u"Left") value = left_;
  else if (name == u"Top") value = top_;
  else if (name == u"Width") value = width_;
  else if (name == u"Height") value = height_;
  else return false;
  return true;
}

bool FXControl::SetIntProperty(std::u16string_view name, int value) {
  if (name == u"Left") SetLeft(value);
  else if (name == u"Top") SetTop(value);
  else if (name == u"Width") SetWidth(value);
  else if (name == u"Height") SetHeight(value);
  else return false;
  return true;
}

void FXControl::ThemeChanged() {
  Invalidate();
  for (FXControl* c : children_) c->ThemeChanged();
}

FXColor FXControl::BackgroundColor() const {
  return parent_ ? parent_->BackgroundColor() : CurrentColors().background;
}

std::vector<tvr::languages::TTextProperty> FXControl::TextProperties() {
  return {
      {u"Hint", [this] { return Hint; }, [this](const std::u16string& v) { Hint = v; }},
      {u"Text", [this] { return Text(); }, [this](const std::u16string& v) { SetText(v); }},
  };
}

std::vector<tvr::languages::ITranslatableComponent*> FXControl::ChildControls() {
  return {children_.begin(), children_.end()};
}

FXControl* FXControl::FindControl(std::u16string_view name) {
  for (FXControl* c : children_) {
    if (c->Name == name) return c;
    if (FXControl* found = c->FindControl(name)) return found;
  }
  return nullptr;
}

LRESULT FXControl::DialogCode(const MSG* m) {
  LRESULT code = DLGC_WANTCHARS;
  if (ClicksOnEnter() && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
  return code;
}

bool FXControl::ShowsAccessKeys() const {
  return hwnd_ && !(::SendMessageW(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL);
}

FXAccessibleDescription FXControl::AccessibleDescription() {
  FXAccessibleDescription d;
  DescribeAccessible(d);
  if (AccessibleRole != 0) d.Role = AccessibleRole;
  if (!AccessibleName.empty()) {
    d.Name = AccessibleName;
  } else if (LabelledBy) {
    d.Name = LabelText(LabelledBy->Text());
  }
  // The hint names a control without a caption, else it describes it (as its tooltip does).
  if (d.Name.empty()) {
    d.Name = LabelText(Hint);
  } else if (d.Description.empty() && !Hint.empty() && LabelText(Hint) != d.Name) {
    d.Description = LabelText(Hint);
  }
  return d;
}

void FXControl::DescribeAccessible(FXAccessibleDescription& d) {
  d.Role = ROLE_SYSTEM_CLIENT;
  if (TextIsName()) d.Name = LabelText(Text());
  // A control the user presses or chooses: its caption's access key is Alt and the letter.
  if (TextIsName() && Focusable()) {
    d.Name = WithoutAccessKey(d.Name);
    if (const char16_t key = AccessKeyOf(Text())) d.KeyboardShortcut = std::u16string(u"Alt+") + key;
  }
  if (!hwnd_ || !::IsWindowVisible(hwnd_)) d.State |= STATE_SYSTEM_INVISIBLE;
  if (!enabled_ || (hwnd_ && !::IsWindowEnabled(hwnd_))) d.State |= STATE_SYSTEM_UNAVAILABLE;
  if (Focusable()) d.State |= STATE_SYSTEM_FOCUSABLE;
  if (hwnd_ && ::GetFocus() == hwnd_) d.State |= STATE_SYSTEM_FOCUSED;
}

void FXControl::Invalidate() {
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void FXControl::Paint(FXCanvas& canvas) { canvas.Clear(BackgroundColor()); }

LRESULT FXControl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      const FXPaintDC paint(hwnd_);
      RECT rc;
      ::GetClientRect(hwnd_, &rc);
      FXCanvas canvas(paint.get(), rc, Dpi());
      painted_.clear();
      canvas.Record = &painted_;
      Paint(canvas);
      return 0;
    }
    case WM_SIZE:
      SyncTopLevelSize();
      Resized();
      Invalidate();
      return 0;
    case WM_MOUSEMOVE:
      if (!hover_) {
        hover_ = true;
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd_, 0};
        ::TrackMouseEvent(&t);
        Invalidate();
        if (!Hint.empty()) ::SetTimer(hwnd_, HintTimerId, 600, nullptr);
      }
      break;
    case WM_MOUSELEAVE:
      hover_ = false;
      ::KillTimer(hwnd_, HintTimerId);
      HideHint();
      Invalidate();
      return 0;
    case WM_TIMER:
      if (wp == HintTimerId) {
        ::KillTimer(hwnd_, HintTimerId);
        if (hover_ && !pressed_) ShowHint(hwnd_, Hint);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (Focusable() && enabled_) ::SetFocus(hwnd_);
      ::KillTimer(hwnd_, HintTimerId);
      HideHint();
      pressed_ = true;
      ::SetCapture(hwnd_);
      Invalidate();
      MouseDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_LBUTTONUP:
      if (pressed_) {
        pressed_ = false;
        ::ReleaseCapture();
        Invalidate();
        RECT rc;
        ::GetClientRect(hwnd_, &rc);
        const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (enabled_ && ::PtInRect(&rc, pt)) Click();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (pressed_) {
        pressed_ = false;
        Invalidate();
      }
      return 0;
    case WM_KEYDOWN:
      if (Focusable() && wp == VK_SPACE && !keyPressed_) {
        keyPressed_ = pressed_ = true;
        Invalidate();
        return 0;
      }
      if (Focusable() && ClicksOnEnter() && wp == VK_RETURN) {
        Click();
        return 0;
      }
      break;
    case WM_KEYUP:
      if (Focusable() && wp == VK_SPACE && keyPressed_) {
        keyPressed_ = pressed_ = false;
        Invalidate();
        Click();
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      if (Focusable()) return DialogCode(reinterpret_cast<const MSG*>(lp));
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      keyPressed_ = false;
      Invalidate();
      return 0;
    case BM_CLICK:
      if (enabled_ && ::IsWindowEnabled(hwnd_)) Click();
      return 0;
    case WM_SETTEXT: {
      const LRESULT r = ::DefWindowProcW(hwnd_, msg, wp, lp);
      TextChanged();
      NotifyAccessible(EVENT_OBJECT_NAMECHANGE, hwnd_);
      return r;
    }
    case WM_GETOBJECT:
      if (static_cast<LONG>(static_cast<DWORD>(lp)) == OBJID_CLIENT) {
        if (const LRESULT r = AccessibleObjectResult(hwnd_, wp)) return r;
      }
      break;
    case WM_ENABLE:
      Invalidate();
      return 0;
    case WM_UPDATEUISTATE: {
      const LRESULT r = ::DefWindowProcW(hwnd_, msg, wp, lp);
      Invalidate();
      return r;
    }
  }
  if (msg == TextFitMessage && TextFitMessage != 0) return TextFits() ? 1 : 2;
  if (IsPaintedQuery(msg, wp)) {
    SendPainted(hwnd_, wp, Painted());
    return 1;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK FXControl::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  FXControl* self = nullptr;
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    self = static_cast<FXControl*>(cs->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    SetAccessibleOwner(hwnd, self);
  } else {
    self = reinterpret_cast<FXControl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    ClearAccessibleOwner(hwnd);
    self->hwnd_ = nullptr;
    return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  // No exception may cross the system's window procedure frames.
  try {
    return self->HandleMessage(msg, wp, lp);
  } catch (...) {
    HandleEventException(std::current_exception());
    return 0;
  }
}

}  // namespace vexa
