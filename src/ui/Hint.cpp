#include "ui/Hint.h"

#include "system/WinText_win.h"
#include "ui/Controls.h"
#include "ui/GdiOwners.h"
#include "ui/ThemeManager.h"

namespace vexa {

namespace {
HWND g_hint = nullptr;
FXFont HintFont() { return FXFont{ThemeManager().FormFont, 13}; }

LRESULT CALLBACK HintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      const FXPaintDC paint(hwnd);
      RECT rc;
      ::GetClientRect(hwnd, &rc);
      const bool dark = IsDarkTheme();
      FXCanvas c(paint.get(), rc, ::GetDpiForWindow(hwnd));
      const FXColorSet& colors = CurrentColors();
      const bool hc = colors.highContrast;
      const FXColor back = hc ? colors.background : dark ? 0x2C2C2C : 0xF9F9F9;
      const FXColor ink = hc ? colors.foreground : dark ? 0xFFFFFF : 0x1B1B1A;
      c.Clear(back);
      RECT frame = rc;
      const UniqueBrush border(::CreateSolidBrush(hc ? colors.foreground : dark ? 0x454545 : 0xD0D0D0));
      ::FrameRect(c.DC(), &frame, border.get());
      wchar_t text[512] = {};
      ::GetWindowTextW(hwnd, text, 512);
      RECT tr{c.S(8), 0, rc.right - c.S(8), rc.bottom};
      c.Text(tvr::FromW(text), tr, HintFont(), ink, DT_SINGLELINE | DT_VCENTER);
      return 0;
    }
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}
}  // namespace

HWND HintWindow() { return g_hint; }

void ShowHint(HWND control, const std::u16string& text) {
  // Empty text leaves a hint that is already showing as it is.
  if (text.empty()) return;
  if (!g_hint) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &HintProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FXHint";
    wc.style = CS_DROPSHADOW;
    ::RegisterClassExW(&wc);
    g_hint = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"FXHint", L"", WS_POPUP, 0, 0, 0,
                               0, nullptr, nullptr, wc.hInstance, nullptr);
  }
  const UINT dpi = ::GetDpiForWindow(control);
  const SIZE s = MeasureTextAt(text, HintFont(), dpi);
  POINT p;
  ::GetCursorPos(&p);
  // The extra width matches the 8 logical pixels the paint handler leaves on each side: at 144
  // DPI, 24 pixels, 12 left and 12 right.
  const int w = s.cx + MulDiv(16, static_cast<int>(dpi), 96), h = s.cy + MulDiv(10, static_cast<int>(dpi), 96);
  ::SetWindowTextW(g_hint, tvr::W(text));
  ::SetWindowPos(g_hint, HWND_TOPMOST, p.x + MulDiv(4, static_cast<int>(dpi), 96), p.y + MulDiv(22, static_cast<int>(dpi), 96),
                 w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(g_hint, nullptr, FALSE);
}

void HideHint() {
  if (g_hint && ::IsWindowVisible(g_hint)) ::ShowWindow(g_hint, SW_HIDE);
}

}  // namespace vexa
