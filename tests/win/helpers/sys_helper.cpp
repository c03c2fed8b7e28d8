// Helper process for the Win32 service tests.
//   sys_helper sleep <ms>             waits, then ends with exit code 0
//   sys_helper guard-hold             takes the single-instance guard and waits to be ended
//   sys_helper guard-check            exit code 1 when another instance holds the guard, else 0
//   sys_helper write-start <file>     writes its working folder and command line to file
//   sys_helper window                 shows a window; a close request ends it with exit code 7
//   sys_helper window-stubborn        shows a window that ignores close requests
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "system/Instances_win.h"
#include "system/WinText_win.h"

namespace {

bool g_stubborn = false;

LRESULT CALLBACK HelperWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE && g_stubborn) return 0;
  if (msg == WM_DESTROY) {
    ::PostQuitMessage(7);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

int RunWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HelperWindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SysHelperWindow";
  if (!::RegisterClassW(&wc)) return 3;
  HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"sys_helper", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, wc.hInstance, nullptr);
  if (!window) return 3;
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return static_cast<int>(msg.wParam);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv) return 100;
  if (argc < 2) return 100;
  const std::wstring mode = argv[1];
  if (mode == L"sleep" && argc >= 3) {
    ::Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    return 0;
  }
  if (mode == L"window" || mode == L"window-stubborn") {
    g_stubborn = mode == L"window-stubborn";
    return RunWindow();
  }
  if (mode == L"guard-hold") {
    tvr::InitInstanceGuard(false, true);
    ::Sleep(120000);
    return 0;
  }
  if (mode == L"guard-check") {
    tvr::InitInstanceGuard(false, true);
    return tvr::OtherInstanceRunning() ? 1 : 0;
  }
  if (mode == L"write-start" && argc >= 3) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH + 1, folder);
    const std::wstring text = std::wstring(folder, length) + L"\n" + ::GetCommandLineW();
    HANDLE file = ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
    return 0;
  }
  return 100;
}
