#pragma once
// Functions of dwmapi and uxtheme, loaded from the system folder at run time: only DLLs of the
// known-DLL list are imported statically. Each call does nothing where the system lacks it.

#include <windows.h>

namespace vexa {

// Immersive dark title bar (DWMWA_USE_IMMERSIVE_DARK_MODE, 20; 19 on early Windows 10 builds).
void SetDarkTitleBar(HWND hwnd, bool dark);
// Windows 11 rounded window corners.
void SetRoundedCorners(HWND hwnd);
// The system's dark-mode switch for menus and scroll bars of this process (uxtheme #135).
void SetPreferredAppDarkMode(bool dark);
// Per-monitor (v2) DPI awareness for the process; call before the first window.
void EnableDpiAwareness();

}  // namespace vexa

namespace vexa {
// Dark or light scroll bars and edit frames of a system control (uxtheme SetWindowTheme).
void SetControlTheme(HWND hwnd, bool dark);
}  // namespace vexa
