#include "WindowPng.h"

#include <objidl.h>
#include <gdiplus.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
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

// What is on the screen under the window, overlays (smoke) and child windows included; null
// for a window of no size.
HBITMAP Capture(HWND hwnd) {
  RECT r;
  ::GetWindowRect(hwnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return bmp;
}

// Writes the picture and deletes it.
bool WritePng(HBITMAP bmp, const std::wstring& path) {
  if (!bmp) return false;
  StartGdiPlusOnce();
  bool ok = false;
  {
    Gdiplus::Bitmap image(bmp, nullptr);
    CLSID png;
    ok = PngEncoder(&png) && image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
  }
  ::DeleteObject(bmp);
  return ok;
}

// The pictures taken and not yet written, and one thread that writes them in turn.
class Writer {
 public:
  void Add(HBITMAP bmp, const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.emplace_back(bmp, path);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }
  bool Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    const bool ok = failed_ == 0;
    failed_ = 0;
    return ok;
  }
 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !queue_.empty(); });
      auto [bmp, path] = queue_.front();
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      const bool ok = WritePng(bmp, path);
      lock.lock();
      busy_ = false;
      if (!ok) ++failed_;
      done_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::pair<HBITMAP, std::wstring>> queue_;
  std::thread thread_;
  bool busy_ = false;
  int failed_ = 0;
};

// Never destroyed: its thread waits for work until the process ends (FinishPngWrites has
// waited for the last picture by then).
Writer& TheWriter() {
  static Writer* writer = new Writer;
  return *writer;
}

}  // namespace

bool SaveWindowPng(HWND hwnd, const std::wstring& path) { return WritePng(Capture(hwnd), path); }

bool SaveWindowPngLater(HWND hwnd, const std::wstring& path) {
  HBITMAP bmp = Capture(hwnd);
  if (!bmp) return false;
  TheWriter().Add(bmp, path);
  return true;
}

bool FinishPngWrites() { return TheWriter().Finish(); }

}  // namespace screenshot
