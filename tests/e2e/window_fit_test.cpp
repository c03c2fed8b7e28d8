// Every page of both windows in every language at 100 % and 150 %: each control is asked
// whether its text fits its box as it measures it with its own font ("FXQueryTextFit"). One
// program start per language and scale walks the pages up to the last one before the work
// starts (English and Japanese at 100 % to the end); the later pages' texts are asked while
// still hidden, on the first page. The system's animations are off meanwhile, which the windows
// follow: no slide to wait for.
// Each page is also checked for what its controls drew (CheckDrawn). Saved to bin\screenshots
// to be looked at: every page, the progress and error pages too, in every language, light and
// dark at 100 % and in high contrast at 150 %.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "Harness.h"
#include "WindowPng.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"
#include "window_test.h"
#include "wizard_gui.h"
#include "system/Text.h"
#include "ui/logic/AccessKeys.h"
#include "ui/logic/LineBreak.h"
#include "ui/logic/Spacing.h"
#include "ui/logic/ThemeColors.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using namespace e2e::gui;

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

const wchar_t* const kLanguages[] = {L"de", L"en", L"es", L"fr", L"ja", L"pt", L"ro", L"zh"};

// The system scale our programs start with (Wine reads it at each start).
void SetScale(int dpi) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return;
  }
  const DWORD value = static_cast<DWORD>(dpi);
  ::RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  ::RegCloseKey(key);
}

// A high-contrast scheme (white on black, as Windows' "High Contrast Black") for the programs
// started with TAVS_HIGH_CONTRAST=1: Wine 8 cannot switch the system to high contrast. The
// names are the ones the system reads ("Hilight", not "Highlight").
void SetHighContrastColours(bool on) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Colors", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return;
  }
  const std::pair<const wchar_t*, const wchar_t*> hc[] = {{L"Window", L"0 0 0"},          {L"WindowText", L"255 255 255"},
                                                          {L"Hilight", L"26 235 255"},    {L"HilightText", L"0 0 0"},
                                                          {L"GrayText", L"63 242 63"}};
  const std::pair<const wchar_t*, const wchar_t*> normal[] = {{L"Window", L"255 255 255"},  {L"WindowText", L"0 0 0"},
                                                              {L"Hilight", L"0 120 215"},   {L"HilightText", L"255 255 255"},
                                                              {L"GrayText", L"109 109 109"}};
  for (const auto& [name, value] : on ? hc : normal) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
  }
  ::RegCloseKey(key);
}

void SetAnimations(bool on) {
  ::SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(on)),
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

struct TRun {
  std::wstring language;
  int dpi = 96;
  bool highContrast = false;
  bool darkToo = false;  // each page also in the dark theme
  bool shots = true;     // PNG files (the fit is asked in every run)
  std::wstring Suffix(const wchar_t* theme) const {
    return L"_" + language + L"_" + std::to_wstring(dpi * 100 / 96) + L"_" + theme;
  }
};

class WindowFit : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    LinkCjkFont();
    SetAnimations(false);
  }
  void TearDown() override {
    SetAnimations(true);
    SetScale(96);
    SetHighContrastColours(false);
    ::SetEnvironmentVariableW(L"TAVS_HIGH_CONTRAST", nullptr);
    SetDarkTheme(false);
    ProgramWindowTest::TearDown();
    std::string report;
    for (const std::string& c : cut_) report += "\n  " + c;
    std::printf("text fit: %d texts asked, %zu cut\n", checked_, cut_.size());
    EXPECT_TRUE(cut_.empty()) << cut_.size() << " cut texts of " << checked_ << " checked:" << report;
    RecordProperty("texts_checked", checked_);
    RecordProperty("texts_cut", static_cast<int>(cut_.size()));
    std::string keys;
    for (const std::string& k : keys_) keys += "\n  " + k;
    EXPECT_TRUE(keys_.empty()) << keys_.size() << " pages with a missing or shared access key:" << keys;
    std::string drawn;
    for (const std::string& d : drawn_) drawn += "\n  " + d;
    std::printf("drawn: %d lines and marks read, %zu faults\n", linesRead_, drawn_.size());
    RecordProperty("drawn_faults", static_cast<int>(drawn_.size()));
    EXPECT_TRUE(drawn_.empty()) << drawn_.size() << " faults in what the windows drew:" << drawn;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(screenshot::FinishPngWrites()) << "a screenshot could not be written";
    std::printf("screenshots: %d taken in %lld ms, the last written %lld ms after\n", shots_,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shotTime_).count()),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count()));
  }

  void Begin(const TRun& run) {
    run_ = run;
    ResetSystemState();
    SetDarkTheme(false);
    dark_ = false;
    SetScale(run.dpi);
    SetHighContrastColours(run.highContrast);
    ::SetEnvironmentVariableW(L"TAVS_HIGH_CONTRAST", run.highContrast ? L"1" : nullptr);
  }

  // Asks every control below root (the hidden pages' too when asked) whether its text fits.
  void CheckFit(HWND root, const std::wstring& where, bool hiddenToo = false) {
    for (HWND h : Descendants(root, nullptr, !hiddenToo)) {
      const int fit = TextFit(h);
      if (fit == 0) continue;
      ++checked_;
      if (fit == 2) {
        const std::string entry = Narrow(run_.language) + " " + std::to_string(run_.dpi * 100 / 96) + "% " +
                                  Narrow(where) + ": " + Narrow(ClassOf(h)) + " \"" + Narrow(WindowText(h)) + "\"";
        if (seen_.insert(entry).second) cut_.push_back(entry);
      }
    }
  }

  // Every button and choice that shows has an access key, and no two share one.
  void CheckAccessKeys(HWND root, const std::wstring& where) {
    std::vector<std::u16string> captions;
    for (HWND h : Choices(root)) {
      const std::wstring text = WindowText(h);
      captions.emplace_back(text.begin(), text.end());
    }
    for (const std::u16string& problem : vexa::AccessKeyProblems(captions)) {
      const std::string entry = Narrow(run_.language) + " " + Narrow(where) + ": " + tvr::Utf16ToUtf8(problem);
      if (seen_.insert(entry).second) keys_.push_back(entry);
    }
  }
  void Fault(const std::wstring& where, HWND h, const std::string& what) {
    const std::string entry = Narrow(run_.language) + " " + std::to_string(run_.dpi * 100 / 96) + "% " + Theme() +
                              " " + Narrow(where) + ": " + Narrow(ClassOf(h)) + " \"" + Narrow(WindowText(h)) +
                              "\" " + what;
    if (seen_.insert(entry).second) drawn_.push_back(entry);
  }
  std::string Theme() const { return run_.highContrast ? "hc" : dark_ ? "dark" : "light"; }

  // Logical pixels at the run's scale, one less at a scale that is no whole multiple (each part
  // of a layout rounds on its own: one pixel less is rounding, not a narrower gap).
  int Scaled(int logical) const { return MulDiv(logical, run_.dpi, 96) - (run_.dpi % 96 ? 1 : 0); }

  // What each control drew, as laid out and coloured: a button's name split inside a word, a
  // wrapped line of Japanese or Chinese that starts with a closing mark or small kana or ends
  // its paragraph with one character, a text or focus mark below 4.5 : 1 against what it was
  // drawn on (an icon below 3 : 1; a disabled control's text is exempt, as WCAG has it), a
  // control closer to the window's edge than the theme's margin, a text that touches the box
  // of its edit field, a thin separator line or another control's text.
  void CheckDrawn(HWND root, const std::wstring& where) {
    RECT client;
    ::GetClientRect(root, &client);
    POINT origin{0, 0};
    ::ClientToScreen(root, &origin);
    const int margin = Scaled(vexa::WindowMargin);
    const bool cjk = run_.language == L"ja" || run_.language == L"zh";
    const std::vector<HWND> controls = Descendants(root, nullptr, true);
    // Every line of text as it shows in root's client area (cut to what its windows let show).
    struct Shown {
      HWND owner;
      RECT rect;
      std::wstring text;
    };
    std::vector<Shown> shownLines;
    std::vector<RECT> separators;
    const auto inRoot = [&](RECT r) {
      ::OffsetRect(&r, -origin.x, -origin.y);
      return r;
    };
    for (HWND h : controls) {
      RECT r;
      ::GetWindowRect(h, &r);
      const long w = r.right - r.left, ht = r.bottom - r.top;
      if (ClassOf(h) == L"FXLayout" && std::min(w, ht) <= Scaled(3) + 1 && std::max(w, ht) >= Scaled(8)) {
        separators.push_back(inRoot(r));
      }
    }
    for (HWND h : controls) {
      const std::wstring cls = ClassOf(h);
      const std::vector<Painted> painted = PaintedBy(h);
      linesRead_ += static_cast<int>(painted.size());
      RECT box{};
      ::GetClientRect(h, &box);
      // What the control's windows let show of it, in root's client pixels.
      RECT visible;
      ::GetWindowRect(h, &visible);
      for (HWND a = ::GetParent(h); a && a != root; a = ::GetParent(a)) {
        RECT ar;
        ::GetWindowRect(a, &ar);
        ::IntersectRect(&visible, &visible, &ar);
      }
      visible = inRoot(visible);
      POINT at{0, 0};
      ::ClientToScreen(h, &at);
      std::vector<std::wstring> lines;
      for (size_t i = 0; i < painted.size(); ++i) {
        const Painted& p = painted[i];
        if (p.kind == 'T' && !p.text.empty()) {
          RECT line = p.rect;
          ::OffsetRect(&line, at.x - origin.x, at.y - origin.y);
          if (::IntersectRect(&line, &line, &visible)) shownLines.push_back({h, line, p.text});
          // An edit field's text keeps off its box.
          const int inset = Scaled(3);
          if ((cls == L"FXEdit" || cls == L"FXTextArea") &&
              (p.rect.left < inset || p.rect.top < inset || box.right - p.rect.right < inset ||
               box.bottom - p.rect.bottom < inset)) {
            Fault(where, h, "text touches its box: \"" + Narrow(p.text) + "\"");
          }
        }
        const double ratio = vexa::ContrastRatio(p.color, p.background);
        const double needed = p.kind == 'G' ? 3.0 : vexa::MinimumContrast;
        if (ratio < needed && (p.kind == 'F' || ::IsWindowEnabled(h))) {
          char text[160];
          std::snprintf(text, sizeof(text), "%s %06lX on %06lX: %.2f : 1", p.kind == 'F' ? "focus mark" : p.kind == 'G' ? "icon" : "text",
                        static_cast<unsigned long>(p.color), static_cast<unsigned long>(p.background), ratio);
          Fault(where, h, text + (p.kind == 'T' ? " (\"" + Narrow(p.text) + "\")" : std::string()));
        }
        if (p.kind != 'T') continue;
        lines.push_back(p.text);
        if (!cjk || !p.wrapped || p.text.empty()) continue;
        const std::u16string line(p.text.begin(), p.text.end());
        if (vexa::NoLineStart(line.front())) Fault(where, h, "line starts with a closing mark: " + tvr::Utf16ToUtf8(line));
        const bool endsParagraph = i + 1 == painted.size() || !painted[i + 1].wrapped;
        if (endsParagraph && vexa::CountBeforeClosingMarks(line) <= 1) {
          Fault(where, h, "one-character last line: " + tvr::Utf16ToUtf8(line));
        }
      }
      if (cls == L"FXButton" && lines.size() > 1) {
        std::wstring joined;
        for (const std::wstring& l : lines) joined += (joined.empty() ? L"" : L" ") + l;
        const std::wstring caption = WindowText(h);
        const std::u16string shown = vexa::WithoutAccessKey(std::u16string(caption.begin(), caption.end()));
        if (std::wstring(shown.begin(), shown.end()) != joined) Fault(where, h, "name split inside a word");
      }
      static const std::set<std::wstring> kControls = {L"FXButton", L"FXCheckBox", L"FXRadioButton", L"FXTextBox",
                                                       L"FXEdit", L"FXTextArea", L"FXProgress", L"FXLinearStringsList",
                                                       L"FXIconView", L"FXDialogIcon"};
      if (!kControls.count(cls)) continue;
      RECT r;
      ::GetWindowRect(h, &r);
      ::OffsetRect(&r, -origin.x, -origin.y);
      RECT inside;
      if (!::IntersectRect(&inside, &r, &client)) continue;
      const long gaps[] = {r.left, r.top, client.right - r.right, client.bottom - r.bottom};
      const char* const sides[] = {"left", "top", "right", "bottom"};
      for (int side = 0; side < 4; ++side) {
        if (gaps[side] < margin) Fault(where, h, std::string(sides[side]) + " edge " + std::to_string(gaps[side]) +
                                                 " px from the window's, less than " + std::to_string(margin));
      }
    }
    CheckButtonsInLine(where, controls);
    // The distance between two rectangles side by side or one above the other; none (a large
    // number) when they are apart in both directions.
    const auto gap = [](const RECT& a, const RECT& b) -> long {
      const long dx = std::max(a.left - b.right, b.left - a.right), dy = std::max(a.top - b.bottom, b.top - a.bottom);
      if (dx < 0 && dy < 0) return std::max(dx, dy);  // overlapping
      if (dx < 0) return dy;
      if (dy < 0) return dx;
      return 1000;
    };
    const int clearOfLines = Scaled(4);
    for (const Shown& line : shownLines) {
      for (const RECT& separator : separators) {
        if (gap(line.rect, separator) < clearOfLines) {
          Fault(where, line.owner, std::to_string(gap(line.rect, separator)) + " px from a separator line: \"" +
                                       Narrow(line.text) + "\"");
        }
      }
    }
    for (size_t i = 0; i < shownLines.size(); ++i) {
      for (size_t j = i + 1; j < shownLines.size(); ++j) {
        const Shown& a = shownLines[i];
        const Shown& b = shownLines[j];
        if (a.owner != b.owner && gap(a.rect, b.rect) < 0) {
          Fault(where, a.owner, "text over another's: \"" + Narrow(a.text) + "\" and \"" + Narrow(b.text) + "\"");
        }
      }
    }
  }

  // Captioned buttons side by side share their top and bottom edges, buttons one above the
  // other their left and right edges (a pixel apart at most: each edge rounds on its own).
  void CheckButtonsInLine(const std::wstring& where, const std::vector<HWND>& controls) {
    std::vector<std::pair<HWND, RECT>> buttons;
    for (HWND h : controls) {
      if (ClassOf(h) != L"FXButton" || WindowText(h).empty()) continue;
      RECT r;
      ::GetWindowRect(h, &r);
      buttons.emplace_back(h, r);
    }
    const auto onePixel = [](long a, long b) { return std::abs(a - b) <= 1; };
    for (size_t i = 0; i < buttons.size(); ++i) {
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const auto& [a, ra] = buttons[i];
        const auto& [b, rb] = buttons[j];
        if (::GetParent(a) != ::GetParent(b)) continue;
        const bool sideBySide = ra.top < rb.bottom && rb.top < ra.bottom;
        const bool stacked = ra.left < rb.right && rb.left < ra.right;
        const std::string other = " \"" + Narrow(WindowText(b)) + "\"";
        if (sideBySide && !(onePixel(ra.top, rb.top) && onePixel(ra.bottom, rb.bottom))) {
          Fault(where, a, "beside" + other + " but not in line: tops " + std::to_string(ra.top - rb.top) +
                              " px, bottoms " + std::to_string(ra.bottom - rb.bottom) + " px apart");
        } else if (stacked && !sideBySide && !(onePixel(ra.left, rb.left) && onePixel(ra.right, rb.right))) {
          Fault(where, a, "above or below" + other + " but not in line: left edges " +
                              std::to_string(ra.left - rb.left) + " px, right edges " +
                              std::to_string(ra.right - rb.right) + " px apart");
        }
      }
    }
  }

  // Fit, access keys and what was drawn, then the screenshot (and the dark one where asked).
  void Page(HWND window, const std::wstring& name, bool hiddenToo = false) {
    CheckFit(window, name, hiddenToo);
    CheckAccessKeys(window, name);
    EXPECT_TRUE(WaitForPaints(window)) << Narrow(name);
    CheckDrawn(window, name);
    Shot(window, name);
  }
  // The picture in the theme the window shows; where both are asked, then the other theme's
  // check and picture, in which the walk goes on (one switch a page, not two).
  void Shot(HWND window, const std::wstring& name) {
    if (!run_.shots) return;
    const wchar_t* theme = run_.highContrast ? L"hc" : dark_ ? L"dark" : L"light";
    Save(window, name + run_.Suffix(theme));
    if (run_.darkToo && !run_.highContrast) {
      EXPECT_TRUE(SwitchTheme(window, !dark_)) << Narrow(name);
      dark_ = !dark_;
      CheckDrawn(window, name);
      Save(window, name + run_.Suffix(dark_ ? L"dark" : L"light"));
    }
  }
  void Save(HWND window, const std::wstring& file) {
    // Taken now, written meanwhile (the writes are waited for at the end).
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(screenshot::SaveWindowPngLater(window, ScreenshotFolder() + L"\\" + file + L".png"));
    shotTime_ += std::chrono::steady_clock::now() - start;
    ++shots_;
  }
  // The message dialog now open: its fit and picture, then the answer by the button's place
  // (the captions are translated).
  void DialogPage(const std::wstring& name, size_t answer) {
    Dialog d = WaitForDialog(p_->Id());
    ASSERT_NE(d.hwnd, nullptr) << Narrow(name);
    Page(d.hwnd, name);
    const std::vector<HWND> buttons = Descendants(d.hwnd, L"FXButton", true);
    ASSERT_LT(answer, buttons.size()) << Narrow(name);
    Click(buttons[answer]);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(d.hwnd) || !::IsWindowVisible(d.hwnd); })) << Narrow(name);
  }
  void Next(HWND form, const std::wstring& page) {
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(NextButton(form)); }));
    Click(NextButton(form));
    if (!page.empty()) {
      ASSERT_TRUE(WaitForPage(form, page, 60s)) << Narrow(page) << " " << Narrow(run_.language);
    }
  }

  void CheckLanguageMenu(HWND form, const std::wstring& where);
  void HeldProgressPage(HWND form, const std::wstring& page, const std::wstring& name, const std::wstring& question);

  void InstallerWalk(const TRun& run);
  void UninstallerWalk(const TRun& run);
  void ErrorPages(const TRun& run);

  TRun run_;
  int checked_ = 0;
  std::vector<std::string> cut_;
  std::vector<std::string> keys_;
  std::vector<std::string> drawn_;
  int linesRead_ = 0;
  int shots_ = 0;
  std::chrono::steady_clock::duration shotTime_{};
  bool dark_ = false;
  std::set<std::string> seen_;
};

// The visible button with that control name's place: the page's action button (the lowest one
// above the strip) or the strip's left-most one (the info button).
HWND PageButton(HWND form) {
  HWND next = NextButton(form), best = nullptr;
  LONG bestTop = 0;
  RECT strip;
  ::GetWindowRect(next, &strip);
  for (HWND b : Descendants(form, L"FXButton", true)) {
    RECT r;
    ::GetWindowRect(b, &r);
    if (r.top >= strip.top || (best && r.top <= bestTop)) continue;
    best = b;
    bestTop = r.top;
  }
  return best;
}

// How many lines of text the control showed.
int TextLinesOf(HWND control) {
  const std::vector<Painted> painted = PaintedBy(control);
  return static_cast<int>(std::count_if(painted.begin(), painted.end(), [](const Painted& p) { return p.kind == 'T'; }));
}

HWND InfoButton(HWND form) {
  HWND best = nullptr;
  LONG left = 0;
  for (HWND b : Descendants(form, L"FXButton", true)) {
    RECT r;
    ::GetWindowRect(b, &r);
    if (!WindowText(b).empty() || (best && r.left >= left)) continue;
    best = b;
    left = r.left;
  }
  return best;
}

// The screen's pixels under a window, as 0xBBGGRR colours, row by row.
struct Pixels {
  int width = 0, height = 0;
  std::vector<COLORREF> at;
  COLORREF operator()(int x, int y) const { return at[static_cast<size_t>(y) * width + x]; }
};

Pixels ReadPixels(HWND window) {
  Pixels out;
  RECT r;
  ::GetWindowRect(window, &r);
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  if (out.width <= 0 || out.height <= 0) return {};
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), out.width, -out.height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  ::BitBlt(mem, 0, 0, out.width, out.height, screen, r.left, r.top, SRCCOPY);
  ::GdiFlush();
  const auto* bgra = static_cast<const uint32_t*>(bits);
  out.at.resize(static_cast<size_t>(out.width) * out.height);
  for (size_t i = 0; i < out.at.size(); ++i) {
    const uint32_t v = bgra[i];
    out.at[i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  ::SelectObject(mem, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return out;
}

// The item the keyboard picked in a menu as the screen shows it: its fill (the commonest colour
// but the menu's own) and the text inside it, the pixel of most contrast to the fill. Empty (no
// fill) while no item is picked.
struct PickedItem {
  bool found = false;
  COLORREF fill = 0, text = 0;
};

// The band of an item filled with fill: the rows around the fullest one that are at least half
// as full, and their columns that are mostly fill (not the accent mark of the chosen language,
// whatever its colour); empty when that is no item's size (text pixels of one colour make none).
RECT FilledBand(const Pixels& menu, COLORREF fill, int inset) {
  std::vector<int> rows(static_cast<size_t>(menu.height), 0);
  for (int y = 0; y < menu.height; ++y) {
    for (int x = 0; x < menu.width; ++x) rows[static_cast<size_t>(y)] += menu(x, y) == fill;
  }
  if (rows.empty()) return {};
  const int fullest = static_cast<int>(std::max_element(rows.begin(), rows.end()) - rows.begin());
  const int full = rows[static_cast<size_t>(fullest)];
  RECT band{0, fullest, 0, fullest + 1};
  while (band.top > 0 && rows[static_cast<size_t>(band.top - 1)] * 2 >= full) --band.top;
  while (band.bottom < menu.height && rows[static_cast<size_t>(band.bottom)] * 2 >= full) ++band.bottom;
  band.left = menu.width;
  for (int x = 0; x < menu.width; ++x) {
    int n = 0;
    for (int y = band.top; y < band.bottom; ++y) n += menu(x, y) == fill;
    if (n * 2 < band.bottom - band.top) continue;
    band.left = std::min<LONG>(band.left, x);
    band.right = x + 1;
  }
  if (band.bottom - band.top < 4 * inset || band.right - band.left < 8 * inset) return {};
  return band;
}

PickedItem ReadPickedItem(const Pixels& menu, int inset) {
  std::map<COLORREF, int> counts;
  for (COLORREF c : menu.at) ++counts[c];
  std::vector<std::pair<int, COLORREF>> common;
  for (const auto& [c, n] : counts) common.emplace_back(n, c);
  std::sort(common.rbegin(), common.rend());
  PickedItem item;
  if (common.size() < 2) return item;
  // The menu's own colour is the commonest (passed over); the fill one of the next few.
  COLORREF fill = 0;
  RECT band{};
  for (size_t i = 1; i < std::min<size_t>(common.size(), 5) && ::IsRectEmpty(&band); ++i) {
    fill = common[i].second;
    band = FilledBand(menu, fill, inset);
  }
  if (::IsRectEmpty(&band)) return item;
  item.found = true;
  item.fill = fill;
  // The text: inside the band, clear of its edges.
  double best = 0;
  for (int y = band.top + inset; y < band.bottom - inset; ++y) {
    for (int x = band.left + inset; x < band.right - inset; ++x) {
      const double ratio = vexa::ContrastRatio(menu(x, y), fill);
      if (ratio > best) best = ratio, item.text = menu(x, y);
    }
  }
  return item;
}

// The hidden window of the process that draws its menus (class "FXPopupMenuHost"); null: none.
HWND MenuHostOf(DWORD processId) {
  for (HWND h = ::FindWindowExW(nullptr, nullptr, L"FXPopupMenuHost", nullptr); h;
       h = ::FindWindowExW(nullptr, h, L"FXPopupMenuHost", nullptr)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid == processId) return h;
  }
  return nullptr;
}

// The language menu opened from its button, its first item picked by the keyboard. The screen
// must show the item picked, its text standing out from its fill; and what the menu drew
// (answered by the host of its drawing, as a control answers) is checked as a page's controls
// are: the keyboard's ring is there, and every text and the ring stand out by 4.5 : 1 from what
// they were drawn on, icons by 3 : 1.
void WindowFit::CheckLanguageMenu(HWND form, const std::wstring& where) {
  HWND language = nullptr;
  LONG widest = 0;
  for (HWND b : Descendants(form, L"FXButton", true)) {
    RECT r;
    ::GetWindowRect(b, &r);
    if (!WindowText(b).empty() || r.right - r.left <= widest) continue;
    language = b;
    widest = r.right - r.left;
  }
  ASSERT_NE(language, nullptr);
  Click(language);
  HWND menu = WaitForTopWindow(p_->Id(), L"#32768");
  ASSERT_NE(menu, nullptr);
  ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PickedItem item;
  EXPECT_TRUE(WaitFor([&] { return (item = ReadPickedItem(ReadPixels(menu), Scaled(5))).found; }, 5s))
      << "no item of the language menu shows as picked";
  // The picked item has drawn by now: the screen shows it.
  const std::vector<Painted> painted = item.found ? PaintedBy(MenuHostOf(p_->Id())) : std::vector<Painted>{};
  ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(menu) || !::IsWindowVisible(menu); }));
  if (!item.found) return;
  const auto fault = [&](const char* what, COLORREF colour, COLORREF on) {
    char text[160];
    std::snprintf(text, sizeof(text), "%s %06lX on %06lX: %.2f : 1", what, static_cast<unsigned long>(colour),
                  static_cast<unsigned long>(on), vexa::ContrastRatio(colour, on));
    Fault(where, menu, text);
  };
  if (vexa::ContrastRatio(item.text, item.fill) < vexa::MinimumContrast) fault("picked item's text on screen", item.text, item.fill);
  linesRead_ += static_cast<int>(painted.size());
  const long rings = std::count_if(painted.begin(), painted.end(), [](const Painted& p) { return p.kind == 'F'; });
  if (rings != 1) Fault(where, menu, std::to_string(rings) + " focus rings drawn, not one");
  for (const Painted& p : painted) {
    const double needed = p.kind == 'G' ? 3.0 : vexa::MinimumContrast;
    if (vexa::ContrastRatio(p.color, p.background) >= needed) continue;
    fault(p.kind == 'F' ? "focus ring" : p.kind == 'G' ? "icon" : "text", p.color, p.background);
  }
}

// Whether the screen shows window again as it drew itself (not a window that covered it): a
// text's background where the text box drew it, waited for after a repaint.
bool ShowsOnScreen(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  if (!WaitForPaints(window)) return false;
  return WaitFor([&] {
    for (HWND text : Descendants(window, L"FXTextBox", true)) {
      const std::vector<Painted> drawn = PaintedBy(text);
      if (drawn.empty()) continue;
      POINT corner{0, 0};
      ::ClientToScreen(text, &corner);
      HDC screen = ::GetDC(nullptr);
      const COLORREF shown = ::GetPixel(screen, corner.x, corner.y);
      ::ReleaseDC(nullptr, screen);
      return shown == drawn.front().background;
    }
    return false;
  }, 5s);
}

// The progress page with a step marked, its percentage and work shown: the question before
// stopping, asked once a step is marked, comes between two steps (a close waits for the running
// step's end) and holds the steps. The page is checked and saved with the question hidden, the
// mark still there; then the question, answered No: the steps go on.
void WindowFit::HeldProgressPage(HWND form, const std::wstring& page, const std::wstring& name,
                                 const std::wstring& question) {
  ASSERT_FALSE(WaitForMarkedStep(form, page).empty()) << "no step marked on " << Narrow(page);
  ::PostMessageW(form, WM_CLOSE, 0, 0);
  Dialog d = WaitForDialog(p_->Id(), 30s);
  ASSERT_NE(d.hwnd, nullptr) << "no question before stopping";
  // The question and the form's dimming under it out of the page's picture, then back: hidden,
  // not moved (a dialog moved drags its owner along), shown again in the reverse order with the
  // question on top.
  struct Aside {
    DWORD process;
    HWND form;
    std::vector<HWND> windows;
  } aside{p_->Id(), form, {}};
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* a = reinterpret_cast<Aside*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(h, &owner);
        if (owner == a->process && h != a->form && ::IsWindowVisible(h)) a->windows.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&aside));
  const auto place = [&](bool away) {
    if (away) {
      for (HWND h : aside.windows) ::ShowWindow(h, SW_HIDE);
      return;
    }
    for (auto it = aside.windows.rbegin(); it != aside.windows.rend(); ++it) ::ShowWindow(*it, SW_SHOWNA);
    ::SetWindowPos(d.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  };
  place(true);
  EXPECT_TRUE(ShowsOnScreen(form)) << "the page does not show again behind its question";
  EXPECT_FALSE(WaitForMarkedStep(form, page, 0s).empty()) << "the mark is gone while the steps wait";
  Page(form, name);
  place(false);
  EXPECT_TRUE(ShowsOnScreen(d.hwnd)) << "the question does not show again";
  DialogPage(question, 1);
}

// Every page, the dialogs on the way and the package sheet, to the end; the texts of the pages
// not yet shown are also asked on the first page.
void WindowFit::InstallerWalk(const TRun& run) {
  Begin(run);
  Process app(AppExe(), L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));
  // A folder of other files where the default path points: the Settings page refuses it.
  ::SHCreateDirectoryExW(nullptr, install::UserInstallDir().c_str(), nullptr);
  const std::wstring otherFile = install::UserInstallDir() + L"letter.txt";
  WriteFileBytes(otherFile, "not ours");
  HWND form = Start(InstallerExe(), L"--language " + run.language);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
  Page(form, L"installer_Page_InstallPick", true);
  if (run.language == L"en") {
    CheckLanguageMenu(form, L"language menu");
    if (run.darkToo) {
      EXPECT_TRUE(SwitchTheme(form, !dark_));
      dark_ = !dark_;
      CheckLanguageMenu(form, L"language menu");
    }
  }
  Click(NextButton(form));
  DialogPage(L"installer_dialog_installtype", 0);
  // The second install type: this user.
  Click(Descendants(form, L"FXButton", true).at(1));
  Next(form, L"Page_Welcome");
  Page(form, L"installer_Page_Welcome");
  Next(form, L"Page_Processes");
  Page(form, L"installer_Page_Processes");
  Click(PageButton(form));
  DialogPage(L"installer_dialog_terminate", 0);
  ASSERT_TRUE(WaitFor([] { return install::AppProcesses().empty(); }));
  Next(form, L"Page_License");
  Page(form, L"installer_Page_License");
  // The licence's lines are among what is checked.
  EXPECT_GE(TextLinesOf(Descendants(form, L"FXTextArea", true).at(0)), 5);
  // Next waits for Agree.
  Click(Descendants(form, L"FXRadioButton", true).at(0));
  Next(form, L"Page_Settings");
  Page(form, L"installer_Page_Settings");
  // The path, one line as the box shows it.
  EXPECT_EQ(TextLinesOf(Descendants(form, L"FXEdit", true).at(0)), 1);
  Next(form, L"");
  DialogPage(L"installer_dialog_otherfiles", 0);
  ::DeleteFileW(otherFile.c_str());
  Next(form, L"Page_Ready");
  Page(form, L"installer_Page_Ready");
  Click(InfoButton(form));
  HWND sheet = WaitForTopWindow(p_->Id(), L"FXDialogForm");
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !WindowText(Descendants(sheet, L"FXTextArea", true).at(0)).empty(); }));
  Page(sheet, L"installer_sheet");
  EXPECT_GE(TextLinesOf(Descendants(sheet, L"FXTextArea", true).at(0)), 5);
  ::PostMessageW(sheet, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(sheet); }));
  // The question before quitting, answered No: the wizard stays where it was.
  ::PostMessageW(form, WM_CLOSE, 0, 0);
  DialogPage(L"installer_dialog_quit", 1);
  ASSERT_TRUE(WaitForPage(form, L"Page_Ready"));
  Next(form, L"Page_Installing");
  HeldProgressPage(form, L"Page_Installing", L"installer_Page_Installing", L"installer_dialog_stop");
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  Page(form, L"installer_Page_Success");
  p_->Close();
}

// Welcome, the running programs with Terminate All's question, the question before quitting,
// the uninstall and its result.
void WindowFit::UninstallerWalk(const TRun& run) {
  Begin(run);
  const RunResult installed = RunThroughCmd(InstallerExe(), L"--silent --user");
  ASSERT_EQ(installed.exitCode, 0u) << installed.output;
  ::SHCreateDirectoryExW(nullptr, uninstall::AppDataDir().c_str(), nullptr);
  Process app(AppExe(), L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));
  HWND form = Start(UninstallerExe(), L"--language " + run.language);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  Page(form, L"uninstaller_Page_Welcome", true);
  Next(form, L"Page_Processes");
  Page(form, L"uninstaller_Page_Processes");
  Click(PageButton(form));
  DialogPage(L"uninstaller_dialog_terminate", 0);
  ASSERT_TRUE(WaitFor([] { return install::AppProcesses().empty(); }));
  ::PostMessageW(form, WM_CLOSE, 0, 0);
  DialogPage(L"uninstaller_dialog_quit", 1);
  ASSERT_TRUE(WaitForPage(form, L"Page_Processes"));
  Next(form, L"Page_Uninstall");
  HeldProgressPage(form, L"Page_Uninstall", L"uninstaller_Page_Uninstall", L"uninstaller_dialog_stop");
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  Page(form, L"uninstaller_Page_Success");
  p_->Close();
}

// The error pages: the installer with a file where its folder belongs, the uninstaller with a
// record that names the profile folder (refused).
void WindowFit::ErrorPages(const TRun& run) {
  Begin(run);
  const std::wstring blocker = install::UserInstallDir().substr(0, install::UserInstallDir().size() - 1);
  ::SHCreateDirectoryExW(nullptr, blocker.substr(0, blocker.rfind(L'\\')).c_str(), nullptr);
  WriteFileBytes(blocker, "not a folder");
  HWND form = Start(InstallerExe(), L"--language " + run.language + L" --user --start");
  ASSERT_TRUE(WaitForPage(form, L"Page_Error", 60s));
  Page(form, L"installer_Page_Error");
  p_->Close();
  ::DeleteFileW(blocker.c_str());

  install::WriteRecord(HKEY_CURRENT_USER, Env(L"USERPROFILE") + L"\\", L"1.0.4.0");
  form = Start(UninstallerExe(), L"--language " + run.language + L" --start");
  ASSERT_TRUE(WaitForPage(form, L"Page_Error", 60s));
  Page(form, L"uninstaller_Page_Error");
  p_->Close();
}

// Every language at 100 % light and dark to the end, at 150 % in high contrast to the end; the
// error pages likewise.
TEST_F(WindowFit, InstallerAt100) {
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(Narrow(language));
    InstallerWalk({language, 96, false, true});
  }
}

TEST_F(WindowFit, InstallerAt150) {
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(Narrow(language));
    InstallerWalk({language, 144, true, false});
  }
}

TEST_F(WindowFit, UninstallerAt100) {
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(Narrow(language));
    UninstallerWalk({language, 96, false, true});
  }
}

TEST_F(WindowFit, UninstallerAt150) {
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(Narrow(language));
    UninstallerWalk({language, 144, true, false});
  }
}

// Without a data folder the uninstaller's welcome page has no box to show: its text follows
// the heading as closely as the box does when it shows.
TEST_F(WindowFit, UninstallerWelcomeWithoutDataFolderLeavesNoGap) {
  Begin({L"en", 96, false, false});
  ::SHCreateDirectoryExW(nullptr, install::UserInstallDir().c_str(), nullptr);
  install::WriteRecord(HKEY_CURRENT_USER, install::UserInstallDir(), L"1.0.4.0");
  HWND form = Start(UninstallerExe(), L"--language en");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  Page(form, L"uninstaller_Page_Welcome_nodata");
  EXPECT_TRUE(Descendants(form, L"FXCheckBox", true).empty());
  RECT heading{}, text{};
  for (HWND h : Descendants(form, L"FXTextBox", true)) {
    const std::wstring shown = WindowText(h);
    if (shown.rfind(L"Welcome to the", 0) == 0) ::GetWindowRect(h, &heading);
    if (shown.rfind(L"This application will help you", 0) == 0) ::GetWindowRect(h, &text);
  }
  ASSERT_GT(heading.bottom, 0);
  ASSERT_GT(text.bottom, 0);
  // The box's place: 80 px from the page's top, the heading's bottom above it.
  EXPECT_LE(text.top - heading.bottom, 30) << "text " << text.top << ", heading's bottom " << heading.bottom;
  p_->Close();
}

TEST_F(WindowFit, ErrorPages) {
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(Narrow(language));
    ErrorPages({language, 96, false, true});
    ErrorPages({language, 144, true, false});
  }
}

}  // namespace
}  // namespace e2e
