// Pelinor Desktop: the sample application the installer carries. A real window that stays until
// it is closed, so that running-instance detection and shortcuts can be exercised for real.
#include <windows.h>

namespace {

constexpr wchar_t kClassName[] = L"PelinorDesktopWindow";

// Asked to close (by the user, or by an installer that updates or removes it), the application
// saves its session into its data folder, as a real one would save its work.
void SaveSession() {
  wchar_t path[MAX_PATH + 64];
  const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  ::lstrcatW(path, L"\\Tavrin Software");
  ::CreateDirectoryW(path, nullptr);
  ::lstrcatW(path, L"\\Pelinor Desktop");
  ::CreateDirectoryW(path, nullptr);
  ::lstrcatW(path, L"\\session.txt");
  HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const char text[] = "Session saved on close.\r\n";
  DWORD written = 0;
  ::WriteFile(file, text, sizeof(text) - 1, &written, nullptr);
  ::CloseHandle(file);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT rc;
      ::GetClientRect(hwnd, &rc);
      HBRUSH background = ::CreateSolidBrush(RGB(246, 248, 252));
      ::FillRect(dc, &rc, background);
      ::DeleteObject(background);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, RGB(32, 48, 80));
      ::DrawTextW(dc, L"Peli Chat for Desktop\n\nNo conversations yet.", -1, &rc, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      SaveSession();
      ::DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  if (!::RegisterClassExW(&wc)) return 1;
  HWND hwnd = ::CreateWindowExW(0, kClassName, L"Pelinor Desktop", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                640, 420, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ::ShowWindow(hwnd, show);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
