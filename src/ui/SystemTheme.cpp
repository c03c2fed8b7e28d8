/*
 * Wraps a handful of Windows theming and DPI calls behind functions that return quietly when the
 * system does not export them. The dwmapi and uxtheme modules are loaded on first use into
 * function-local statics and stay loaded, which keeps the looked-up pointers valid for the life of
 * the process. The functions return nothing, so a caller cannot tell whether a setting took
 * effect.
 */
#include "ui/SystemTheme.h"

namespace vexa {

namespace {
HMODULE SystemLibrary(const wchar_t* name) {
  return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// The lambda runs once. A null result is kept as well, so a failed lookup is not repeated.
DwmSetWindowAttributeFn DwmSetAttribute() {
  static DwmSetWindowAttributeFn fn = [] {
    HMODULE dwm = SystemLibrary(L"dwmapi.dll");
    return dwm ? reinterpret_cast<DwmSetWindowAttributeFn>(
                     reinterpret_cast<void*>(::GetProcAddress(dwm, "DwmSetWindowAttribute")))
               : nullptr;
  }();
  return fn;
}
}  // namespace

void SetDarkTitleBar(HWND hwnd, bool dark) {
  auto fn = DwmSetAttribute();
  if (!fn || !hwnd) return;
  const BOOL value = dark ? TRUE : FALSE;
  // The older attribute number is tried only when the system refuses the newer one.
  if (FAILED(fn(hwnd, 20, &value, sizeof(value)))) fn(hwnd, 19, &value, sizeof(value));
}

void SetRoundedCorners(HWND hwnd) {
  auto fn = DwmSetAttribute();
  if (!fn || !hwnd) return;
  const int round = 2;  // DWMWCP_ROUND
  fn(hwnd, 33, &round, sizeof(round));
}

void SetPreferredAppDarkMode(bool dark) {
  static HMODULE uxtheme = SystemLibrary(L"uxtheme.dll");
  if (!uxtheme) return;
  // Only present from Windows 10 1903 on; looked up by ordinal because it has no name.
  using SetPreferredAppModeFn = int(WINAPI*)(int);
  static auto fn = reinterpret_cast<SetPreferredAppModeFn>(
      reinterpret_cast<void*>(::GetProcAddress(uxtheme, MAKEINTRESOURCEA(135))));
  OSVERSIONINFOW v{sizeof(v)};
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  static auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  // An ordinal can belong to another function on an older build, so finding it is not enough: the
  // build must also be 18362 or later. RtlGetVersion returns 0 on success and reports the real
  // build whatever the manifest says.
  if (!fn || !rtlGetVersion || rtlGetVersion(&v) != 0 || v.dwBuildNumber < 18362) return;
  fn(dark ? 2 /* ForceDark */ : 3 /* ForceLight */);
}

void EnableDpiAwareness() {
  using SetContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  auto fn = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  // A missing export and a refused call both end in the older, system-wide awareness below.
  if (fn && fn(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  ::SetProcessDPIAware();
}

}  // namespace vexa

namespace vexa {
void SetControlTheme(HWND hwnd, bool dark) {
  static HMODULE uxtheme = ::LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!uxtheme || !hwnd) return;
  using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  static auto fn =
      reinterpret_cast<SetWindowThemeFn>(reinterpret_cast<void*>(::GetProcAddress(uxtheme, "SetWindowTheme")));
  if (fn) fn(hwnd, dark ? L"DarkMode_Explorer" : L"Explorer", nullptr);
}
}  // namespace vexa
