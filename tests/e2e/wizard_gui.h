#pragma once
// Driving the real wizard windows through their child windows: find controls by class and
// caption, tell which page shows, click, answer message dialogs, take screenshots.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace e2e::gui {

using namespace std::chrono_literals;

// The visible top-level window of the process with the class ("FXForm" for the wizard), or null.
HWND FindTopWindow(DWORD processId, const wchar_t* windowClass);
// The same, waited for.
HWND WaitForTopWindow(DWORD processId, const wchar_t* windowClass, std::chrono::milliseconds timeout = 30s);
std::wstring WindowText(HWND hwnd);
// What a button, check box or radio button shows: its window text without the access key's
// "&"; any other window's text as it is.
std::wstring ShownText(HWND hwnd);
// The buttons, check boxes and radio buttons that show now below root, in window order.
std::vector<HWND> Choices(HWND root);
std::wstring ClassOf(HWND hwnd);
// Descendants of root with the class (all when windowClass is null), in window order.
std::vector<HWND> Descendants(HWND root, const wchar_t* windowClass, bool visibleOnly);
// The first visible descendant with the class and exactly that shown text; null when none.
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
// The window's default button, which Enter presses (Next, Install, Uninstall or Close in every
// language); null when it has none.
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
// The dialog's button with the system's id (IDYES, IDNO, IDOK, ...), in any language; null: none.
HWND DialogButton(const Dialog& dialog, int id);
// Presses it and waits for the dialog to go.
bool AnswerDialogWith(const Dialog& dialog, int id);
// Ends a program's window as a user does: the close box, and Yes to the question before quitting
// when one comes. True when the process ended within the timeout.
bool QuitWindow(DWORD processId, std::chrono::milliseconds timeout = 20s);

// The text of the text box right after the visible one whose text begins with labelPrefix (a
// label and its value: the space rows, the error page's log); empty while no such label shows.
// label (when given) receives the label's whole text.
std::wstring TextAfterLabel(HWND root, const std::wstring& labelPrefix, std::wstring* label = nullptr);

// What the progress page showed: its texts and the bar's value, one view per change, and the
// step captions marked, in order, each once. Only the system is asked (where the mark is, the
// texts it keeps): the program is busy while a step runs and answers nothing meanwhile.
struct ProgressView {
  std::vector<std::wstring> texts;
  std::wstring bar;
};
struct ProgressWatch {
  std::vector<ProgressView> views;
  std::vector<std::wstring> marked;
};
// From when the page shows (it may still be coming) until another page shows.
ProgressWatch WatchProgress(HWND form, const std::wstring& page, std::chrono::milliseconds timeout = 60s);
// Waits until the progress page shows a step marked (the system asked only); that step's
// caption, empty when none was marked within the timeout.
std::wstring WaitForMarkedStep(HWND form, const std::wstring& page, std::chrono::milliseconds timeout = 60s);
// The index of the first view with a text that contains each of the parts; views.size() when none.
size_t FirstViewWith(const std::vector<ProgressView>& views, const std::vector<std::wstring>& parts);

// What the window shows on the screen, as a PNG file.
bool SaveScreenshot(HWND hwnd, const std::wstring& path);
// Folder for screenshots: %TAVS_SCREENSHOTS% or <bin>\screenshots; created when missing.
std::wstring ScreenshotFolder();

// The light or dark app theme of this user (the toolkit follows it).
void SetDarkTheme(bool dark);

// Until no window at or below root waits for a paint, and root's thread has answered once
// more (the paint it was in has ended); false when that takes longer than timeout.
bool WaitForPaints(HWND root, std::chrono::milliseconds timeout = 5s);
// Sets the dark (or light) theme and waits until root's texts show it, then until every
// window has repainted (the toolkit polls the theme); false when root never shows it.
bool SwitchTheme(HWND root, bool dark, std::chrono::milliseconds timeout = 5s);

std::wstring ClipboardText();

// Links "Segoe UI" to a CJK font in the prefix, so Japanese and Chinese texts can be seen.
void LinkCjkFont();

// ---- The keyboard, as a user presses it ----

// The window that has the keyboard focus in the thread of window (null: none).
HWND FocusOf(HWND window);
// Presses and releases the key as real keyboard input (SendInput), with Shift held when asked;
// false when nothing of the window's program has the focus to receive it.
bool PressKey(HWND window, WORD key, bool shift = false);
// The same with Alt held (an access key).
bool PressAltKey(HWND window, WORD key);
// Types the letters (A to Z) as key presses.
bool TypeKeys(HWND window, const std::wstring& letters);
// Waits until the focus rests on a window that satisfies the test.
bool WaitForFocus(HWND window, const std::function<bool(HWND)>& test, std::chrono::milliseconds timeout = 10s);

// ---- What a screen reader learns (MSAA, asked from this process) ----

struct Accessible {
  bool found = false;  // AccessibleObjectFromWindow answered
  std::wstring name;
  std::wstring value;
  std::wstring description;
  std::wstring keyboardShortcut;  // "Alt+N"
  long role = 0;
  long state = 0;
  long childCount = 0;
  std::vector<std::wstring> childNames;  // simple children (list items)
};
Accessible ReadAccessible(HWND hwnd);

// ---- Text fit, as the control measures it with its own font ----

// 1: the control's text fits its box, 2: it is cut, 0: the control does not answer.
int TextFit(HWND control);

// ---- What the control's last paint drew ("FXQueryPainted") ----

struct Painted {
  char kind = 'T';  // 'T' a line of text, 'G' an icon, 'F' a focus mark
  RECT rect{};      // in the control's client pixels
  COLORREF color = 0;
  COLORREF background = 0;  // read back from what was drawn under it
  bool wrapped = false;     // a line that begins where the text was broken
  std::wstring text;
};
// Empty when the control drew nothing or does not answer.
std::vector<Painted> PaintedBy(HWND control);

}  // namespace e2e::gui
