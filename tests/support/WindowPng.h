#pragma once
// Saves what a window shows on the screen as a PNG file (the gallery's and the GUI tests'
// screenshots).

#include <windows.h>

#include <string>

namespace screenshot {

bool SaveWindowPng(HWND hwnd, const std::wstring& path);
// Takes the picture now and writes the file on a thread of its own (the encoding takes tens of
// milliseconds under Wine, the picture a few): false only when there was nothing to take.
bool SaveWindowPngLater(HWND hwnd, const std::wstring& path);
// Waits until every picture taken so far is written; false when one could not be.
bool FinishPngWrites();

}  // namespace screenshot
