#include "wizard_gui.h"

#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "Harness.h"
#include "WindowPng.h"
#include "ui/logic/AccessKeys.h"

namespace e2e::gui {
namespace {

struct TopSearch {
  DWORD pid;
  const wchar_t* cls;
  HWND found;
};

BOOL CALLBACK TopProc(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<TopSearch*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid == s->pid && ::IsWindowVisible(hwnd) && ClassOf(hwnd) == s->cls) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}


struct ChildSearch {
  const wchar_t* cls;
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK ChildProc(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<ChildSearch*>(lp);
  if (s->visibleOnly && !::IsWindowVisible(hwnd)) return TRUE;
  if (!s->cls || ClassOf(hwnd) == s->cls) s->found.push_back(hwnd);
  return TRUE;
}

}  // namespace

std::wstring WindowText(HWND hwnd) {
  const int length = static_cast<int>(::SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = static_cast<int>(::SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

std::wstring ShownText(HWND hwnd) {
  const std::wstring cls = ClassOf(hwnd);
  const std::wstring text = WindowText(hwnd);
  if (cls != L"FXButton" && cls != L"FXCheckBox" && cls != L"FXRadioButton") return text;
  const std::u16string shown = vexa::WithoutAccessKey(std::u16string(text.begin(), text.end()));
  return std::wstring(shown.begin(), shown.end());
}

std::vector<HWND> Choices(HWND root) {
  std::vector<HWND> out;
  for (HWND h : Descendants(root, nullptr, true)) {
    const std::wstring cls = ClassOf(h);
    if (cls == L"FXButton" || cls == L"FXCheckBox" || cls == L"FXRadioButton") out.push_back(h);
  }
  return out;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[128] = {};
  ::GetClassNameW(hwnd, name, 128);
  return name;
}

HWND FindTopWindow(DWORD processId, const wchar_t* windowClass) {
  TopSearch s{processId, windowClass, nullptr};
  ::EnumWindows(&TopProc, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND WaitForTopWindow(DWORD processId, const wchar_t* windowClass, std::chrono::milliseconds timeout) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindTopWindow(processId, windowClass)) != nullptr; }, timeout);
  return found;
}

std::vector<HWND> Descendants(HWND root, const wchar_t* windowClass, bool visibleOnly) {
  ChildSearch s{windowClass, visibleOnly, {}};
  ::EnumChildWindows(root, &ChildProc, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND FindControl(HWND root, const wchar_t* windowClass, const std::wstring& text) {
  for (HWND h : Descendants(root, windowClass, true)) {
    if (ShownText(h) == text) return h;
  }
  return nullptr;
}

HWND WaitForControl(HWND root, const wchar_t* windowClass, const std::wstring& text, std::chrono::milliseconds timeout) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindControl(root, windowClass, text)) != nullptr; }, timeout);
  return found;
}

std::wstring VisiblePage(HWND form) {
  std::wstring page;
  int shown = 0;
  for (HWND h : Descendants(form, L"FXLayout", true)) {
    const std::wstring text = WindowText(h);
    if (text.rfind(L"Page_", 0) == 0) {
      page = text;
      ++shown;
    }
  }
  return shown == 1 ? page : L"";
}

bool WaitForPage(HWND form, const std::wstring& page, std::chrono::milliseconds timeout) {
  // The page has arrived when it is the only one and the navigation buttons are enabled again;
  // Next (IDOK) may stay off where the page holds it back, which Cancel (IDCANCEL, off during
  // the slide) tells.
  return WaitFor(
      [&] {
        if (VisiblePage(form) != page) return false;
        bool cancelOn = false, nextOff = false;
        for (HWND b : Descendants(form, L"FXButton", true)) {
          const bool on = ::IsWindowEnabled(b) != FALSE;
          if (::GetDlgCtrlID(b) == IDCANCEL) cancelOn = on;
          if (on) continue;
          if (::GetDlgCtrlID(b) != IDOK) return false;
          nextOff = true;
        }
        return !nextOff || cancelOn;
      },
      timeout);
}

void Click(HWND control) { ::PostMessageW(control, BM_CLICK, 0, 0); }

bool ClickButton(HWND root, const std::wstring& caption, std::chrono::milliseconds timeout) {
  HWND b = nullptr;
  if (!WaitFor([&] { return (b = FindControl(root, L"FXButton", caption)) != nullptr && ::IsWindowEnabled(b); },
               timeout)) {
    return false;
  }
  Click(b);
  return true;
}

HWND NextButton(HWND form) {
  // Asked as the dialog manager asks for it.
  const LRESULT def = ::SendMessageW(form, DM_GETDEFID, 0, 0);
  if (HIWORD(def) != DC_HASDEFID) return nullptr;
  for (HWND b : Descendants(form, L"FXButton", true)) {
    if (::GetDlgCtrlID(b) == static_cast<int>(LOWORD(def))) return b;
  }
  return nullptr;
}

bool IsChecked(HWND control) { return ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetText(HWND control, const std::wstring& text) {
  ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

Dialog WaitForDialog(DWORD processId, std::chrono::milliseconds timeout) {
  Dialog d;
  d.hwnd = WaitForTopWindow(processId, L"FXDialogForm", timeout);
  if (!d.hwnd) return d;
  // Let the dialog finish building its contents.
  WaitFor([&] { return !Descendants(d.hwnd, L"FXButton", true).empty(); }, 5s);
  for (HWND t : Descendants(d.hwnd, L"FXTextBox", true)) d.texts.push_back(WindowText(t));
  return d;
}

bool AnswerDialog(const Dialog& dialog, const std::wstring& caption) {
  if (!dialog.hwnd) return false;
  HWND button = FindControl(dialog.hwnd, L"FXButton", caption);
  if (!button) return false;
  Click(button);
  return WaitFor([&] { return !::IsWindow(dialog.hwnd) || !::IsWindowVisible(dialog.hwnd); });
}

HWND DialogButton(const Dialog& dialog, int id) {
  if (!dialog.hwnd) return nullptr;
  for (HWND b : Descendants(dialog.hwnd, L"FXButton", true)) {
    if (::GetDlgCtrlID(b) == id) return b;
  }
  return nullptr;
}

bool AnswerDialogWith(const Dialog& dialog, int id) {
  HWND button = DialogButton(dialog, id);
  if (!button) return false;
  Click(button);
  return WaitFor([&] { return !::IsWindow(dialog.hwnd) || !::IsWindowVisible(dialog.hwnd); });
}

bool QuitWindow(DWORD processId, std::chrono::milliseconds timeout) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (!process) return true;  // already gone
  if (HWND form = FindTopWindow(processId, L"FXForm")) ::PostMessageW(form, WM_CLOSE, 0, 0);
  const bool ended = WaitFor(
      [&] {
        if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return true;
        if (HWND question = FindTopWindow(processId, L"FXDialogForm")) {
          if (HWND yes = DialogButton(Dialog{question, {}}, IDYES)) ::PostMessageW(yes, BM_CLICK, 0, 0);
        }
        return false;
      },
      timeout);
  ::CloseHandle(process);
  return ended;
}

std::wstring TextAfterLabel(HWND root, const std::wstring& labelPrefix, std::wstring* label) {
  const std::vector<HWND> texts = Descendants(root, L"FXTextBox", true);
  for (size_t i = 0; i + 1 < texts.size(); ++i) {
    const std::wstring text = WindowText(texts[i]);
    if (text.rfind(labelPrefix, 0) != 0) continue;
    if (label) *label = text;
    return WindowText(texts[i + 1]);
  }
  return {};
}

namespace {

// The progress page's windows, found once: reading every window of the form at each look would
// take longer than the step a look should catch.
struct ProgressWindows {
  HWND page = nullptr;
  HWND marker = nullptr;
  std::vector<std::pair<RECT, std::wstring>> captions;  // the step row, with its texts
  std::vector<HWND> texts;                             // every other text of the page
  HWND bar = nullptr;
};

ProgressWindows FindProgressWindows(HWND form, const std::wstring& page) {
  ProgressWindows w;
  for (HWND layout : Descendants(form, L"FXLayout", false)) {
    const std::wstring text = WindowText(layout);
    if (text == L"Step_Marker") w.marker = layout;
    if (text == page) w.page = layout;
  }
  RECT mark{};
  if (w.marker) ::GetWindowRect(w.marker, &mark);
  // Hidden ones too: the work and detail lines show with their first text.
  for (HWND text : Descendants(w.page, L"FXTextBox", false)) {
    RECT r{};
    ::GetWindowRect(text, &r);
    if (w.marker && r.bottom <= mark.top + 2 && r.bottom >= mark.top - 10) {
      w.captions.emplace_back(r, WindowText(text));
    } else {
      w.texts.push_back(text);
    }
  }
  const std::vector<HWND> bars = Descendants(w.page, L"FXProgress", true);
  if (!bars.empty()) w.bar = bars.front();
  return w;
}

// The caption the mark is under now; empty while none is marked. Asks the system only, never the
// program, so it answers while a step runs.
std::wstring MarkedCaption(const ProgressWindows& w) {
  if (!w.marker || !::IsWindowVisible(w.marker)) return {};
  RECT mark{};
  ::GetWindowRect(w.marker, &mark);
  const LONG middle = (mark.left + mark.right) / 2;
  for (const auto& [r, text] : w.captions) {
    if (r.left <= middle && middle <= r.right) return text;
  }
  return {};
}

}  // namespace

// The window text as the system keeps it, without asking the window's thread (which is busy
// while a step runs).
std::wstring StoredText(HWND hwnd) {
  wchar_t buffer[1024] = {};
  const int n = ::InternalGetWindowText(hwnd, buffer, 1024);
  return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

ProgressWatch WatchProgress(HWND form, const std::wstring& page, std::chrono::milliseconds timeout) {
  ProgressWatch watch;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (VisiblePage(form) != page && std::chrono::steady_clock::now() < end) ::Sleep(5);
  const ProgressWindows w = FindProgressWindows(form, page);
  if (!w.page) return watch;
  // Only the system is asked from here on, so every state between two steps is seen.
  while (::IsWindowVisible(w.page) && std::chrono::steady_clock::now() < end) {
    const std::wstring marked = MarkedCaption(w);
    if (!marked.empty() && (watch.marked.empty() || watch.marked.back() != marked)) watch.marked.push_back(marked);
    ProgressView view;
    // Its own visible flag: the page's may be gone already as the last view is
    // read.
    for (HWND text : w.texts) {
      const bool shown = (::GetWindowLongW(text, GWL_STYLE) & WS_VISIBLE) != 0;
      view.texts.push_back(shown ? StoredText(text) : std::wstring());
    }
    if (w.bar) view.bar = StoredText(w.bar);
    if (watch.views.empty() || watch.views.back().texts != view.texts || watch.views.back().bar != view.bar) {
      watch.views.push_back(std::move(view));
    }
    ::Sleep(1);
  }
  return watch;
}

std::wstring WaitForMarkedStep(HWND form, const std::wstring& page, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (VisiblePage(form) != page && std::chrono::steady_clock::now() < end) ::Sleep(5);
  const ProgressWindows w = FindProgressWindows(form, page);
  std::wstring marked;
  while ((marked = MarkedCaption(w)).empty() && std::chrono::steady_clock::now() < end) ::Sleep(5);
  return marked;
}

size_t FirstViewWith(const std::vector<ProgressView>& views, const std::vector<std::wstring>& parts) {
  for (size_t i = 0; i < views.size(); ++i) {
    const auto has = [&](const std::wstring& part) {
      return std::any_of(views[i].texts.begin(), views[i].texts.end(),
                         [&](const std::wstring& t) { return t.find(part) != std::wstring::npos; });
    };
    if (std::all_of(parts.begin(), parts.end(), has)) return i;
  }
  return views.size();
}

bool SaveScreenshot(HWND hwnd, const std::wstring& path) { return screenshot::SaveWindowPng(hwnd, path); }

std::wstring ScreenshotFolder() {
  std::wstring folder = Env(L"TAVS_SCREENSHOTS");
  if (folder.empty()) folder = BinFolder() + L"\\screenshots";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

void SetDarkTheme(bool dark) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const DWORD light = dark ? 0 : 1;
  ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&light), sizeof(light));
  ::RegCloseKey(key);
}

bool WaitForPaints(HWND root, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  const auto pending = [root] {
    if (::GetUpdateRect(root, nullptr, FALSE)) return true;
    for (HWND h : Descendants(root, nullptr, true)) {
      if (::GetUpdateRect(h, nullptr, FALSE)) return true;
    }
    return false;
  };
  while (pending()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::Sleep(5);
  }
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(root, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored) != 0;
}

namespace {
// Relative luminance, 0 (black) to 1 (white), of a 0xBBGGRR colour.
double Luminance(COLORREF c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}
}  // namespace

bool SwitchTheme(HWND root, bool dark, std::chrono::milliseconds timeout) {
  // How many texts are drawn on the theme's background, of how many.
  const auto onTheme = [&] {
    std::pair<int, int> count{0, 0};
    for (HWND h : Descendants(root, nullptr, true)) {
      for (const Painted& p : PaintedBy(h)) {
        if (p.kind != 'T') continue;
        ++count.second;
        if ((Luminance(p.background) < 0.2) == dark) ++count.first;
      }
    }
    return count;
  };
  const std::pair<int, int> before = onTheme();
  SetDarkTheme(dark);
  // Some text more on the theme's background (a default button's stays on the accent colour
  // in both themes): the toolkit saw the change and every window is to be repainted.
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::pair<int, int> now = onTheme();
    if (now.first > before.first || (now.second > 0 && now.first == now.second)) break;
    if (std::chrono::steady_clock::now() > end) return false;
    ::Sleep(10);
  }
  return WaitForPaints(root);
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = p;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

void LinkCjkFont() {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  static const wchar_t link[] = L"NotoSansCJK-Regular.ttc,Noto Sans CJK JP\0";
  for (const wchar_t* face : {L"Segoe UI", L"Segoe UI Semibold"}) {
    ::RegSetValueExW(key, face, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(link), sizeof(link));
  }
  ::RegCloseKey(key);
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{sizeof(info)};
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

namespace {
bool PressWith(HWND window, WORD key, WORD modifier) {
  HWND focus = FocusOf(window);
  if (!focus) return false;
  // Input goes to the foreground window; make sure it is the program's.
  HWND root = ::GetAncestor(focus, GA_ROOT);
  if (::GetForegroundWindow() != root) ::SetForegroundWindow(root);
  std::vector<INPUT> inputs;
  auto add = [&inputs](WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(in);
  };
  if (modifier) add(modifier, false);
  add(key, false);
  add(key, true);
  if (modifier) add(modifier, true);
  const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // Let the program take the keys before the next look at its state.
  ::Sleep(150);
  return sent == inputs.size();
}
}  // namespace

bool PressKey(HWND window, WORD key, bool shift) { return PressWith(window, key, shift ? VK_SHIFT : 0); }
bool PressAltKey(HWND window, WORD key) { return PressWith(window, key, VK_MENU); }

bool TypeKeys(HWND window, const std::wstring& letters) {
  for (wchar_t c : letters) {
    if (!PressKey(window, static_cast<WORD>(towupper(c)))) return false;
  }
  return true;
}

bool WaitForFocus(HWND window, const std::function<bool(HWND)>& test, std::chrono::milliseconds timeout) {
  return WaitFor([&] {
    HWND focus = FocusOf(window);
    return focus && test(focus);
  }, timeout);
}

namespace {
std::wstring FromBstr(BSTR b) {
  std::wstring s = b ? std::wstring(b, ::SysStringLen(b)) : std::wstring();
  ::SysFreeString(b);
  return s;
}
}  // namespace

Accessible ReadAccessible(HWND hwnd) {
  Accessible a;
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
      !object) {
    return a;
  }
  a.found = true;
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (object->get_accName(self, &text) == S_OK) a.name = FromBstr(text);
  text = nullptr;
  if (object->get_accValue(self, &text) == S_OK) a.value = FromBstr(text);
  text = nullptr;
  if (object->get_accDescription(self, &text) == S_OK) a.description = FromBstr(text);
  if (object->get_accKeyboardShortcut(self, &text) == S_OK) a.keyboardShortcut = FromBstr(text);
  VARIANT v;
  ::VariantInit(&v);
  if (object->get_accRole(self, &v) == S_OK && v.vt == VT_I4) a.role = v.lVal;
  ::VariantInit(&v);
  if (object->get_accState(self, &v) == S_OK && v.vt == VT_I4) a.state = v.lVal;
  object->get_accChildCount(&a.childCount);
  for (long i = 1; i <= a.childCount; ++i) {
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = i;
    IDispatch* window = nullptr;
    // Simple children answer S_FALSE here and are read through their parent.
    if (object->get_accChild(child, &window) == S_FALSE) {
      text = nullptr;
      if (object->get_accName(child, &text) == S_OK) a.childNames.push_back(FromBstr(text));
    } else if (window) {
      window->Release();
    }
  }
  object->Release();
  return a;
}

int TextFit(HWND control) {
  static const UINT message = ::RegisterWindowMessageW(L"FXQueryTextFit");
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(control, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) return 0;
  return static_cast<int>(result);
}

namespace {
constexpr ULONG_PTR kPaintedTag = 0x46585054;
std::wstring g_painted;

LRESULT CALLBACK PaintedReceiver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (copy->dwData == kPaintedTag) {
      g_painted.assign(static_cast<const wchar_t*>(copy->lpData), copy->cbData / sizeof(wchar_t));
    }
    return TRUE;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

HWND PaintedWindow() {
  static HWND window = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &PaintedReceiver;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"E2EPaintedReceiver";
    ::RegisterClassW(&wc);
    return ::CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }();
  return window;
}
}  // namespace

std::vector<Painted> PaintedBy(HWND control) {
  static const UINT message = ::RegisterWindowMessageW(L"FXQueryPainted");
  g_painted.clear();
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(control, message, reinterpret_cast<WPARAM>(PaintedWindow()), 0, SMTO_ABORTIFHUNG, 5000,
                             &result) || result != 1) {
    return {};
  }
  std::vector<Painted> out;
  size_t at = 0;
  while (at < g_painted.size()) {
    size_t end = g_painted.find(L'\n', at);
    if (end == std::wstring::npos) end = g_painted.size();
    const std::wstring line = g_painted.substr(at, end - at);
    at = end + 1;
    std::vector<std::wstring> fields;
    for (size_t f = 0, tab; fields.size() < 8 && (tab = line.find(L'\t', f)) != std::wstring::npos; f = tab + 1) {
      fields.push_back(line.substr(f, tab - f));
      if (fields.size() == 8) fields.push_back(line.substr(tab + 1));
    }
    if (fields.size() != 9) continue;
    Painted p;
    p.kind = static_cast<char>(fields[0].empty() ? '?' : fields[0][0]);
    p.rect = RECT{std::stol(fields[1]), std::stol(fields[2]), std::stol(fields[3]), std::stol(fields[4])};
    p.color = static_cast<COLORREF>(std::stoul(fields[5]));
    p.background = static_cast<COLORREF>(std::stoul(fields[6]));
    p.wrapped = fields[7] == L"1";
    p.text = fields[8];
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace e2e::gui
