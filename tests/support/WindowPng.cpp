/*
 * Copies the screen area a window covers into a memory bitmap and has GDI+ encode that as PNG, so
 * the window must be visible and uncovered to appear as itself. GDI+ is started on the first call,
 * before the encoder is looked up by MIME type.
 */
#include "WindowPng.h"

#include <objidl.h>
#include <gdiplus.h>

#include <vector>

namespace screenshot {

namespace {

bool PngEncoder(CLSID* clsid) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  if (!size) return false;
  // The size is in bytes and exceeds count structures, because the strings their pointers refer to
  // lie behind them in the same buffer.
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

void StartGdiPlusOnce() {
  // Left running until the process ends: screenshots are taken until then.
  static const ULONG_PTR token = [] {
    ULONG_PTR t = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&t, &input, nullptr);
    return t;
  }();
  (void)token;
}

}  // namespace

bool SaveWindowPng(HWND hwnd, const std::wstring& path) {
  StartGdiPlusOnce();
  RECT r;
  ::GetWindowRect(hwnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  // What is on the screen, overlays (smoke) and child windows included.
  ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::SelectObject(mem, old);
  bool ok = false;
  {
    // GDI+ needs a bitmap that is no longer selected into a DC, and the inner scope destroys the
    // image before its HBITMAP is deleted.
    Gdiplus::Bitmap image(bmp, nullptr);
    CLSID png;
    ok = PngEncoder(&png) && image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
  }
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace screenshot
