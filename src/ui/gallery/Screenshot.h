#pragma once
// Saves what a window shows on the screen as a PNG file.

#include <windows.h>

#include <string>

namespace gallery {

bool SaveWindowPng(HWND hwnd, const std::wstring& path);

}  // namespace gallery
