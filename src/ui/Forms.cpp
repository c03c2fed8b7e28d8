#include "ui/Forms.h"

#include <windowsx.h>

#include "system/WinText_win.h"
#include "ui/GdiOwners.h"
#include "ui/SystemTheme.h"

namespace vexa {

// The black alpha-blended overlay that dims a form under a modal dialog. A click on it brings
// the dialog forward, as a click on a disabled owner does in the system.
class FXSmoke {
 public:
  explicit FXSmoke(HWND form) : form_(form) {
    static bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &FXSmoke::Proc;
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
      wc.lpszClassName = L"FXSmoke";
      return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"FXSmoke", L"", WS_POPUP, 0, 0, 0,
                              0, form, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd_) ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  ~FXSmoke() {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }
  bool Visible() const { return visible_; }

  // Synchronous linear fades: 10 steps 10 ms apart on, 30 steps off; none when the system's
  // animations are off.
  void Set(bool on) {
    if (!hwnd_ || on == visible_) return;
    const bool fade = ThemeManager().AnimationsEnabled();
    if (on) {
      RECT r;
      ::GetWindowRect(form_, &r);
      Alpha(fade ? 0 : 150);
      ::SetWindowPos(hwnd_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
      visible_ = true;
      for (int s = 1; fade && s <= 10; ++s) Step(150 * s / 10);
    } else {
      for (int s = 29; fade && s >= 0; --s) Step(150 * s / 30);
      ::ShowWindow(hwnd_, SW_HIDE);
      visible_ = false;
    }
  }
  void Follow() {
    if (!visible_) return;
    RECT r;
    ::GetWindowRect(form_, &r);
    ::SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOACTIVATE | SWP_NOZORDER);
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN: {
        // The form's enabled popup is the dialog that dims it.
        HWND form = reinterpret_cast<HWND>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        HWND dialog = form ? ::GetLastActivePopup(form) : nullptr;
        if (dialog && dialog != form && ::IsWindowEnabled(dialog)) {
          ::SetForegroundWindow(dialog);
          ::SetActiveWindow(dialog);
        }
        return 0;
      }
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  void Alpha(int a) { ::SetLayeredWindowAttributes(hwnd_, 0, static_cast<BYTE>(a), LWA_ALPHA); }
  void Step(int a) {
    Alpha(a);
    ::UpdateWindow(hwnd_);
    ::Sleep(10);
  }
  HWND form_;
  HWND hwnd_ = nullptr;
  bool visible_ = false;
};

FXCustomForm::FXCustomForm(const wchar_t* className, const FXFormCreateArgs& args) : FXControl(TopLevelTag{}) {
  owner_ = args.OwnerForm ? args.OwnerForm->Handle() : args.Owner;
  ownerForm_ = args.OwnerForm;
  titleBarHeight_ = args.TitleBarHeight;
  TitleBarClose = args.TitleBarClose;
  TitleBarMinimize = args.TitleBarMinimize;
  TitleBarCaption = args.TitleBarCaption;
  // No system menu without a close box: Alt+F4 and the taskbar's Close then have nothing to do.
  DWORD style = WS_POPUP | WS_CLIPCHILDREN | (TitleBarClose || args.AppWindow ? WS_SYSMENU : 0) |
                (TitleBarMinimize ? WS_MINIMIZEBOX : 0);
  DWORD exStyle = WS_EX_CONTROLPARENT | (args.AppWindow ? WS_EX_APPWINDOW : 0);
  CreateTopLevel(owner_, className, style, exStyle, args.ClientWidth, args.ClientHeight);
  Padding.Top = titleBarHeight_;
  // Size for the window's DPI now that it exists.
  SetBounds(0, 0, args.ClientWidth, args.ClientHeight);
  ::SetWindowPos(hwnd_, nullptr, 0, 0, S(args.ClientWidth), S(args.ClientHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  smoke_ = std::make_unique<FXSmoke>(hwnd_);
  SetRoundedCorners(hwnd_);
  SetDarkTitleBar(hwnd_, ThemeManager().DarkTheme());
  ThemeManager().RegisterForm(this);
}

FXCustomForm::~FXCustomForm() {
  ThemeManager().UnregisterForm(this);
  smoke_.reset();
}

void FXCustomForm::SetTitleBarHeight(int height) {
  titleBarHeight_ = height;
  Padding.Top = height;
  Realign();
  Invalidate();
}

void FXCustomForm::SyncTopLevelSize() {
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  const int dpi = static_cast<int>(Dpi());
  // The logical size follows the window; keep it when the window is minimised.
  if (rc.right > 0 && rc.bottom > 0) {
    FXControl::width_ = MulDiv(rc.right, 96, dpi);
    FXControl::height_ = MulDiv(rc.bottom, 96, dpi);
  }
}

void FXCustomForm::InitFocusCues() {
  // As in system dialogs, the cues show from the first key on, or always where the system's
  // keyboard-cue setting or high contrast says so.
  BOOL cues = FALSE;
  ::SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0);
  const bool always = cues || ThemeManager().HighContrast();
  ::SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(always ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL),
                 0);
}

void FXCustomForm::Show() {
  InitFocusCues();
  ::ShowWindow(hwnd_, SW_SHOW);
  ::UpdateWindow(hwnd_);
}

void FXCustomForm::FocusControl(HWND control) {
  if (!control || !::IsWindow(control)) return;
  if (::GetActiveWindow() == hwnd_ && ::IsWindowEnabled(hwnd_)) {
    ::SetFocus(control);
  } else {
    savedFocus_ = control;
  }
}

bool FXCustomForm::Usable(FXControl* button) {
  return button && button->Handle() && ::IsWindowVisible(button->Handle()) && ::IsWindowEnabled(button->Handle());
}

void FXCustomForm::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = dynamic_cast<FXDialogForm*>(this) ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT;
  d.Description = Description;
}

void FXCustomForm::Hide() { ::ShowWindow(hwnd_, SW_HIDE); }

void FXCustomForm::CenterOnScreen() {
  RECT wr;
  ::GetWindowRect(hwnd_, &wr);
  HMONITOR mon = ::MonitorFromWindow(owner_ ? owner_ : hwnd_, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO mi{sizeof(mi)};
  ::GetMonitorInfoW(mon, &mi);
  const RECT& a = mi.rcWork;
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  ::SetWindowPos(hwnd_, nullptr, a.left + (a.right - a.left - w) / 2, a.top + (a.bottom - a.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FXCustomForm::CenterOver(HWND other) {
  RECT pr, wr;
  ::GetWindowRect(other, &pr);
  ::GetWindowRect(hwnd_, &wr);
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  ::SetWindowPos(hwnd_, nullptr, pr.left + (pr.right - pr.left - w) / 2, pr.top + (pr.bottom - pr.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TModalResult FXCustomForm::ShowModal() {
  ModalResult = mrNone;
  modal_ = true;
  const bool ownerWasEnabled = owner_ && ::IsWindowEnabled(owner_);
  if (ownerWasEnabled) ::EnableWindow(owner_, FALSE);
  InitFocusCues();
  ::ShowWindow(hwnd_, SW_SHOW);
  ::SetForegroundWindow(hwnd_);
  ::SetActiveWindow(hwnd_);
  // Focus the default button, else the first tab stop, else the form itself.
  if (Usable(DefaultButton)) ::SetFocus(DefaultButton->Handle());
  else if (HWND first = FirstTabStop(hwnd_)) ::SetFocus(first);
  else ::SetFocus(hwnd_);
  NotifyAccessible(EVENT_SYSTEM_DIALOGSTART, hwnd_);

  MSG msg;
  bool quit = false;
  int quitCode = 0;
  while (ModalResult == mrNone && hwnd_ && ::IsWindow(hwnd_)) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (!PreTranslateToolkitMessage(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  // Re-enable the owner before hiding, so the system activates it and not another program.
  if (ownerWasEnabled) ::EnableWindow(owner_, TRUE);
  if (hwnd_) ::ShowWindow(hwnd_, SW_HIDE);
  if (owner_ && ownerWasEnabled) ::SetActiveWindow(owner_);
  modal_ = false;
  if (quit) ::PostQuitMessage(quitCode);
  return ModalResult;
}

void FXCustomForm::Close() {
  if (closing_) return;
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  if (modal_) {
    if (ModalResult == mrNone) ModalResult = mrCancel;
    return;
  }
  closing_ = true;
  if (OnClose) OnClose(this);
  Hide();
  if (auto* main = dynamic_cast<FXForm*>(this); main && main->QuitOnClose) ::PostQuitMessage(0);
  closing_ = false;
}

void FXCustomForm::SetSmoke(bool on) {
  if (smoke_) smoke_->Set(on);
}

bool FXCustomForm::SmokeVisible() const { return smoke_ && smoke_->Visible(); }

void FXCustomForm::ApplyTheme(FXThemeType type) {
  SetDarkTitleBar(hwnd_, ThemeManager().DarkTheme());
  ThemeChanged();
  if (hwnd_) ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (OnThemeChange) OnThemeChange(this, type);
}

FXColor FXCustomForm::BackgroundColor() const { return CurrentColors().background; }

RECT FXCustomForm::CloseBoxRect() const {
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  const int h = S(titleBarHeight_);
  const int w = S(46);
  return RECT{rc.right - w, 0, rc.right, h};
}

RECT FXCustomForm::MinimizeBoxRect() const {
  RECT r = CloseBoxRect();
  const int w = r.right - r.left;
  if (!TitleBarClose) return RECT{r.left, r.top, r.right, r.bottom};
  return RECT{r.left - w, r.top, r.left, r.bottom};
}

bool FXCustomForm::IsDragArea(POINT client) const { return client.y < S(titleBarHeight_); }

void FXCustomForm::Paint(FXCanvas& c) {
  const FXColorSet& colors = CurrentColors();
  c.Clear(colors.background);
  if (titleBarHeight_ > 0) {
    const int h = c.S(titleBarHeight_);
    if (TitleBarCaption) {
      RECT tr{c.S(12), 0, c.Width() - c.S(100), h};
      FXFont f{ThemeManager().FormFont, 12, FW_NORMAL};
      c.Text(Text(), tr, f, colors.foreground, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    const FXFont glyphs{ThemeManager().IconFont, 10};
    auto box = [&](RECT r, int id, bool hot) {
      if (hot) {
        c.FillRect(r, colors.highContrast ? colors.accent
                      : id == 1           ? 0x2311E8
                                          : BlendColor(colors.background, colors.foreground, 0.1));
      }
      const FXColor ink = hot && colors.highContrast ? colors.accentText : hot && id == 1 ? 0xFFFFFF : colors.foreground;
      const float cx = (r.left + r.right) / 2.0f, cy = (r.top + r.bottom) / 2.0f, k = c.Sf(5);
      // Drawn as lines, so the boxes need no icon font.
      if (id == 1) {
        c.Line(cx - k, cy - k, cx + k, cy + k, ink, c.Sf(1));
        c.Line(cx - k, cy + k, cx + k, cy - k, ink, c.Sf(1));
      } else {
        c.Line(cx - k, cy, cx + k, cy, ink, c.Sf(1));
      }
      (void)glyphs;
    };
    if (TitleBarClose) box(CloseBoxRect(), 1, hotBox_ == 1);
    if (TitleBarMinimize) box(MinimizeBoxRect(), 2, hotBox_ == 2);
  }
  // A hairline frame: the window has no system border.
  RECT rc{0, 0, c.Width(), c.Height()};
  const UniqueBrush frame(
      ::CreateSolidBrush(colors.highContrast ? colors.foreground : IsDarkTheme() ? 0x404040 : 0xC8C8C8));
  ::FrameRect(c.DC(), &rc, frame.get());
}

LRESULT FXCustomForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCHITTEST: {
      const LRESULT hit = ::DefWindowProcW(hwnd_, msg, wp, lp);
      if (hit != HTCLIENT) return hit;
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ::ScreenToClient(hwnd_, &p);
      RECT close = CloseBoxRect(), minimize = MinimizeBoxRect();
      if ((TitleBarClose && ::PtInRect(&close, p)) || (TitleBarMinimize && ::PtInRect(&minimize, p))) return HTCLIENT;
      return IsDragArea(p) ? HTCAPTION : HTCLIENT;
    }
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT close = CloseBoxRect(), minimize = MinimizeBoxRect();
      const int hot = TitleBarClose && ::PtInRect(&close, p) ? 1 : TitleBarMinimize && ::PtInRect(&minimize, p) ? 2 : 0;
      if (hot != hotBox_) {
        hotBox_ = hot;
        RECT strip{0, 0, 0x7FFF, S(titleBarHeight_)};
        ::InvalidateRect(hwnd_, &strip, FALSE);
      }
      break;
    }
    case WM_MOUSELEAVE:
      hotBox_ = 0;
      break;
    case WM_LBUTTONUP: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT close = CloseBoxRect(), minimize = MinimizeBoxRect();
      const bool wasPressed = Pressed();
      FXControl::HandleMessage(msg, wp, lp);
      if (wasPressed && TitleBarClose && ::PtInRect(&close, p)) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      else if (wasPressed && TitleBarMinimize && ::PtInRect(&minimize, p)) ::ShowWindow(hwnd_, SW_MINIMIZE);
      return 0;
    }
    case WM_CLOSE:
      // Without a close box the window is left through its buttons only.
      if (TitleBarClose || !modal_) Close();
      return 0;
    case WM_MOVE:
      if (smoke_) smoke_->Follow();
      Moved();
      break;
    case WM_ACTIVATE:
      // The focus leaves with the activation and comes back to the same control, as in a
      // dialog (the system would otherwise focus the form itself).
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(hwnd_, focus)) savedFocus_ = focus;
        break;
      }
      if (savedFocus_ && ::IsWindow(savedFocus_) && ::IsChild(hwnd_, savedFocus_) &&
          ::IsWindowVisible(savedFocus_) && ::IsWindowEnabled(savedFocus_)) {
        ::SetFocus(savedFocus_);
        return 0;
      }
      break;
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lp);
      // The dialog manager asks for the default button by its id (Enter).
      if (HIWORD(wp) == BN_CLICKED && from && ::IsChild(hwnd_, from) && DefaultButton &&
          from == DefaultButton->Handle()) {
        if (Usable(DefaultButton)) ::SendMessageW(from, BM_CLICK, 0, 0);
        return 0;
      }
      if (LOWORD(wp) == IDOK) {
        if (Usable(DefaultButton)) ::SendMessageW(DefaultButton->Handle(), BM_CLICK, 0, 0);
        return 0;
      }
      if (LOWORD(wp) == IDCANCEL) {
        if (Usable(CancelButton)) {
          ::SendMessageW(CancelButton->Handle(), BM_CLICK, 0, 0);
        } else if ((!CancelButton || !CancelButton->Visible()) && TitleBarClose) {
          ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        }
        return 0;
      }
      break;
    }
    case DM_GETDEFID:
      return Usable(DefaultButton) ? MAKELRESULT(::GetDlgCtrlID(DefaultButton->Handle()), DC_HASDEFID) : 0;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      // High contrast switched or its colours changed: read them now, not at the next poll.
      ThemeManager().Poll();
      break;
    case WM_DPICHANGED: {
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      const int w = width_, h = height_;
      ::SetWindowPos(hwnd_, nullptr, r->left, r->top, S(w), S(h), SWP_NOZORDER | SWP_NOACTIVATE);
      width_ = w;
      height_ = h;
      ApplyBounds(true);
      return 0;
    }
  }
  return FXControl::HandleMessage(msg, wp, lp);
}

FXForm::FXForm(const FXFormCreateArgs& args)
    : FXCustomForm(L"FXForm", [&] {
        FXFormCreateArgs a = args;
        a.AppWindow = true;
        return a;
      }()) {}

FXDialogForm::FXDialogForm(const FXFormCreateArgs& args) : FXCustomForm(L"FXDialogForm", args) {
  if (args.OwnerForm) AutoCenter = AutoSmoke = AutoMoveParent = true;
}

TModalResult FXDialogForm::ShowModal() {
  FXCustomForm* parent = ownerForm_;
  const bool parentShown = parent && ::IsWindowVisible(parent->Handle());
  if (AutoCenter && parentShown) CenterOver(parent->Handle());
  else CenterOnScreen();
  const bool smoke = AutoSmoke && parentShown;
  if (smoke) parent->SetSmoke(true);
  TModalResult result = mrNone;
  try {
    result = FXCustomForm::ShowModal();
  } catch (...) {
    if (smoke) parent->SetSmoke(false);
    throw;
  }
  if (smoke) parent->SetSmoke(false);
  return result;
}

bool FXDialogForm::IsDragArea(POINT client) const {
  RECT close = CloseBoxRect();
  return !(TitleBarClose && ::PtInRect(&close, client));
}

void FXDialogForm::Moved() {
  FXCustomForm* parent = ownerForm_;
  if (!AutoMoveParent || !parent || !IsModal() || !::IsWindowVisible(hwnd_)) return;
  HWND p = parent->Handle();
  RECT pr, wr;
  ::GetWindowRect(p, &pr);
  ::GetWindowRect(hwnd_, &wr);
  if (::IsZoomed(p) || ::IsIconic(p)) {
    CenterOver(p);
    return;
  }
  const int cx = (wr.left + wr.right) / 2, cy = (wr.top + wr.bottom) / 2;
  const int pw = pr.right - pr.left, ph = pr.bottom - pr.top;
  ::SetWindowPos(p, nullptr, cx - pw / 2, cy - ph / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool PreTranslateToolkitMessage(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
  if (!root) return false;
  if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
      (::SendMessageW(root, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
    ::SendMessageW(root, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  }
  return ::IsDialogMessageW(root, &msg) != FALSE;
}

HWND FirstTabStop(HWND container) {
  for (HWND h = ::GetWindow(container, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) continue;
    if (::GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) return h;
    if (::GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if (HWND inner = FirstTabStop(h)) return inner;
    }
  }
  return nullptr;
}

int RunMessageLoop() {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!PreTranslateToolkitMessage(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace vexa
