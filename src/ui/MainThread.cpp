#include "ui/MainThread.h"

#include "ui/ThemeManager.h"

namespace vexa {

namespace {
constexpr UINT InvokeMessage = WM_APP + 0x51;
}

FXMainThreadBridge::FXMainThreadBridge() {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &FXMainThreadBridge::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FXMainThreadBridge";
    return ::RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  hwnd_ = ::CreateWindowExW(0, L"FXMainThreadBridge", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
}

FXMainThreadBridge::~FXMainThreadBridge() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

void FXMainThreadBridge::Invoke(const std::function<void()>& fn) {
  if (hwnd_) ::SendMessageW(hwnd_, InvokeMessage, 0, reinterpret_cast<LPARAM>(&fn));
}

LRESULT CALLBACK FXMainThreadBridge::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == InvokeMessage) {
    try {
      (*reinterpret_cast<const std::function<void()>*>(lp))();
    } catch (...) {
      // Reported like any event handler's exception; the worker goes on.
      HandleEventException(std::current_exception());
    }
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

bool FXWorker::Start(std::function<void(FXWorker&)> body, int priority) {
  if (running_.load() && !stop_.load()) return false;
  // A worker that is ending (or told to) is waited for first.
  StopAndWait();
  body_ = std::move(body);
  stop_ = false;
  running_ = true;
  thread_.reset(::CreateThread(nullptr, 0, &FXWorker::ThreadMain, this, CREATE_SUSPENDED, nullptr));
  if (!thread_) {
    running_ = false;
    return false;
  }
  ::SetThreadPriority(thread_.get(), priority);
  ::ResumeThread(thread_.get());
  return true;
}

DWORD WINAPI FXWorker::ThreadMain(LPVOID param) {
  auto* self = static_cast<FXWorker*>(param);
  self->body_(*self);
  self->running_ = false;
  return 0;
}

void FXWorker::StopAndWait() {
  if (!thread_) return;
  stop_ = true;
  // Serve the worker's pending calls while waiting for it.
  HANDLE thread = thread_.get();
  while (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  thread_.reset();
  running_ = false;
}

}  // namespace vexa
