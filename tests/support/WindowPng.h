#pragma once
// Saves what a window shows on the screen as a PNG file (the gallery's and the GUI tests'
// screenshots).

#include <windows.h>

#include <string>

namespace screenshot {

bool SaveWindowPng(HWND hwnd, const std::wstring& path);

}  // namespace screenshot
