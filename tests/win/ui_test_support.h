#pragma once
// Helpers of the toolkit's window tests: pumping messages, finding windows by class and text,
// answering a modal dialog from a timer of the test thread.

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace uitest {

// Dispatches messages for about ms milliseconds, or until done() is true.
inline bool PumpUntil(int ms, const std::function<bool()>& done = {}) {
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
  while (static_cast<int>(end - ::GetTickCount()) > 0) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (done && done()) return true;
    ::Sleep(5);
  }
  return done ? done() : true;
}

// The clipboard's Unicode text; empty when it holds none or cannot be opened.
inline std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
      text = p;
      ::GlobalUnlock(h);
    }
  }
  ::CloseClipboard();
  return text;
}

inline std::wstring WindowText(HWND h) {
  wchar_t buf[512] = {};
  ::GetWindowTextW(h, buf, 512);
  return buf;
}

inline std::wstring ClassOf(HWND h) {
  wchar_t buf[128] = {};
  ::GetClassNameW(h, buf, 128);
  return buf;
}

// Every descendant of root with the window class, in screen order left to right.
inline std::vector<HWND> Descendants(HWND root, const wchar_t* className) {
  struct Ctx {
    const wchar_t* cls;
    std::vector<HWND> found;
  } ctx{className, {}};
  ::EnumChildWindows(
      root,
      [](HWND h, LPARAM p) -> BOOL {
        auto* c = reinterpret_cast<Ctx*>(p);
        if (ClassOf(h) == c->cls) c->found.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ctx));
  std::sort(ctx.found.begin(), ctx.found.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    ::GetWindowRect(a, &ra);
    ::GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  return ctx.found;
}

// The visible dialog window of this thread, if any.
inline HWND VisibleDialog() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM p) -> BOOL {
        if (ClassOf(h) == L"FXDialogForm" && ::IsWindowVisible(h)) {
          *reinterpret_cast<HWND*>(p) = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Runs action(dialog) from a timer of this thread once a dialog is shown (inside its modal loop).
class DialogAnswer {
 public:
  explicit DialogAnswer(std::function<void(HWND)> action) {
    current_ = this;
    action_ = std::move(action);
    timer_ = ::SetTimer(nullptr, 0, 30, &DialogAnswer::Tick);
  }
  ~DialogAnswer() {
    ::KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  bool Answered() const { return answered_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!current_ || current_->answered_) return;
    if (HWND d = VisibleDialog()) {
      current_->answered_ = true;
      current_->action_(d);
    }
  }
  static inline DialogAnswer* current_ = nullptr;
  std::function<void(HWND)> action_;
  UINT_PTR timer_ = 0;
  bool answered_ = false;
};

}  // namespace uitest
