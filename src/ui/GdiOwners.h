#pragma once
// Owners of the GDI objects the toolkit holds for a moment: brushes, fonts, memory device
// contexts and menus on the one owner template of src/system, and the three owners whose
// clean-up needs more than the handle: a window's DC, one paint cycle, one selected object.

#include <windows.h>

#include "system/Handle_win.h"

namespace vexa {

namespace detail {
inline HBRUSH NullBrush() { return nullptr; }
inline HFONT NullFont() { return nullptr; }
inline HDC NullDC() { return nullptr; }
inline HMENU NullMenu() { return nullptr; }
inline void DeleteBrushFn(HBRUSH b) { ::DeleteObject(b); }
inline void DeleteFontFn(HFONT f) { ::DeleteObject(f); }
inline void DeleteDCFn(HDC dc) { ::DeleteDC(dc); }
inline void DestroyMenuFn(HMENU m) { ::DestroyMenu(m); }
}  // namespace detail

using UniqueBrush = tvr::UniqueAny<HBRUSH, detail::DeleteBrushFn, detail::NullBrush>;
using UniqueFont = tvr::UniqueAny<HFONT, detail::DeleteFontFn, detail::NullFont>;
// A DC of CreateCompatibleDC (never one of GetDC or BeginPaint: those have their own owners).
using UniqueMemoryDC = tvr::UniqueAny<HDC, detail::DeleteDCFn, detail::NullDC>;
using UniqueMenu = tvr::UniqueAny<HMENU, detail::DestroyMenuFn, detail::NullMenu>;

// GetDC's DC of a window (of the screen for nullptr), given back to the same window.
class FXWindowDC {
 public:
  explicit FXWindowDC(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  ~FXWindowDC() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  FXWindowDC(const FXWindowDC&) = delete;
  FXWindowDC& operator=(const FXWindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// One WM_PAINT: BeginPaint when made, EndPaint when gone.
class FXPaintDC {
 public:
  explicit FXPaintDC(HWND hwnd) : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &ps_)) {}
  ~FXPaintDC() { ::EndPaint(hwnd_, &ps_); }
  FXPaintDC(const FXPaintDC&) = delete;
  FXPaintDC& operator=(const FXPaintDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// Selects an object into a DC and, when gone, selects back the one it replaced: a DC must not
// be deleted or released with a caller's object still selected.
class FXSelectObject {
 public:
  FXSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~FXSelectObject() {
    if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }
  FXSelectObject(const FXSelectObject&) = delete;
  FXSelectObject& operator=(const FXSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace vexa
