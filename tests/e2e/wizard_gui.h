#pragma once
// Driving the real wizard windows through their child windows: find controls by class and
// caption, tell which page shows, click, answer message dialogs, take screenshots.

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e::gui {

using namespace std::chrono_literals;

// The visible top-level window of the process with the class ("FXForm" for the wizard).
HWND WaitForTopWindow(DWORD processId, const wchar_t* windowClass, std::chrono::milliseconds timeout = 30s);
std::wstring WindowText(HWND hwnd);
std::wstring ClassOf(HWND hwnd);
// Descendants of root with the class (all when windowClass is null), in window order.
std::vector<HWND> Descendants(HWND root, const wchar_t* windowClass, bool visibleOnly);
// The first visible descendant with the class and exactly that text; null when none.
HWND FindControl(HWND root, const wchar_t* windowClass, const std::wstring& text);
HWND WaitForControl(HWND root, const wchar_t* windowClass, const std::wstring& text,
                    std::chrono::milliseconds timeout = 10s);

// The name of the one visible page ("Page_Welcome"); empty while none or two show (a slide).
std::wstring VisiblePage(HWND form);
bool WaitForPage(HWND form, const std::wstring& page, std::chrono::milliseconds timeout = 10s);

// Clicks without waiting for the handler (it may open a modal dialog).
void Click(HWND control);
// Clicks the visible button with that caption below root; false when there is none.
bool ClickButton(HWND root, const std::wstring& caption, std::chrono::milliseconds timeout = 10s);
bool IsChecked(HWND control);
// The right-most button of the bottom strip (Next, Install, Uninstall or Close in every language).
HWND NextButton(HWND form);
void SetText(HWND control, const std::wstring& text);

// The message dialog of the process: its window and the texts of its text boxes.
struct Dialog {
  HWND hwnd = nullptr;
  std::vector<std::wstring> texts;
};
Dialog WaitForDialog(DWORD processId, std::chrono::milliseconds timeout = 10s);
// Presses the dialog's button with that caption; false when the dialog or the button is missing.
bool AnswerDialog(const Dialog& dialog, const std::wstring& caption);

// What the window shows on the screen, as a PNG file.
bool SaveScreenshot(HWND hwnd, const std::wstring& path);
// Folder for screenshots: %TAVS_SCREENSHOTS% or <bin>\screenshots; created when missing.
std::wstring ScreenshotFolder();

// The light or dark app theme of this user (the toolkit follows it).
void SetDarkTheme(bool dark);

std::wstring ClipboardText();

// Links "Segoe UI" to a CJK font in the prefix, so Japanese and Chinese texts can be seen.
void LinkCjkFont();

}  // namespace e2e::gui
