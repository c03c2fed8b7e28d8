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

#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "Harness.h"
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
  }

  void Begin(const TRun& run) {
    run_ = run;
    ResetSystemState();
    SetDarkTheme(false);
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

  // What each control drew, as laid out and coloured: a button's name split inside a word, a
  // wrapped line of Japanese or Chinese that starts with a closing mark or small kana or ends
  // its paragraph with one character, a text or focus mark below 4.5 : 1 against what it was
  // drawn on (an icon below 3 : 1; a disabled control's text is exempt, as WCAG has it), a
  // control closer to the window's edge than the theme's margin.
  void CheckDrawn(HWND root, const std::wstring& where) {
    RECT client;
    ::GetClientRect(root, &client);
    POINT origin{0, 0};
    ::ClientToScreen(root, &origin);
    // At a scale that is no whole multiple, each part of a layout rounds on its own: one pixel
    // less is rounding, not a narrower margin.
    const int margin = MulDiv(vexa::WindowMargin, run_.dpi, 96) - (run_.dpi % 96 ? 1 : 0);
    const bool cjk = run_.language == L"ja" || run_.language == L"zh";
    for (HWND h : Descendants(root, nullptr, true)) {
      const std::wstring cls = ClassOf(h);
      const std::vector<Painted> painted = PaintedBy(h);
      linesRead_ += static_cast<int>(painted.size());
      std::vector<std::wstring> lines;
      for (size_t i = 0; i < painted.size(); ++i) {
        const Painted& p = painted[i];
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
  }

  // Fit, access keys and what was drawn, then the screenshot (and the dark one where asked).
  void Page(HWND window, const std::wstring& name, bool hiddenToo = false) {
    CheckFit(window, name, hiddenToo);
    CheckAccessKeys(window, name);
    ::Sleep(50);  // the last paint
    CheckDrawn(window, name);
    Shot(window, name);
  }
  void Shot(HWND window, const std::wstring& name) {
    if (!run_.shots) return;
    ::Sleep(50);  // the last paint
    const wchar_t* theme = run_.highContrast ? L"hc" : L"light";
    EXPECT_TRUE(SaveScreenshot(window, ScreenshotFolder() + L"\\" + name + run_.Suffix(theme) + L".png"));
    if (run_.darkToo && !run_.highContrast) {
      SetDarkTheme(true);
      ::Sleep(300);  // the 100 ms poll, then the repaint
      dark_ = true;
      CheckDrawn(window, name);
      dark_ = false;
      EXPECT_TRUE(SaveScreenshot(window, ScreenshotFolder() + L"\\" + name + run_.Suffix(L"dark") + L".png"));
      SetDarkTheme(false);
      ::Sleep(300);
    }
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

  void InstallerWalk(const TRun& run);
  void UninstallerWalk(const TRun& run);
  void ErrorPages(const TRun& run);

  TRun run_;
  int checked_ = 0;
  std::vector<std::string> cut_;
  std::vector<std::string> keys_;
  std::vector<std::string> drawn_;
  int linesRead_ = 0;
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

// The process's windows off the screen, out of the pictures of the windows under test.
void MoveWindowsAway(DWORD processId) {
  struct Walk {
    DWORD id;
    int moved;
  } walk{processId, 0};
  WaitFor([&] {
    ::EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
          auto* w = reinterpret_cast<Walk*>(lp);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(h, &owner);
          if (owner == w->id && ::IsWindowVisible(h)) {
            ::SetWindowPos(h, HWND_BOTTOM, -4000, -4000, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
            ++w->moved;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    return walk.moved > 0;
  });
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
  // Next waits for Agree.
  Click(Descendants(form, L"FXRadioButton", true).at(0));
  Next(form, L"Page_Settings");
  Page(form, L"installer_Page_Settings");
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
  ::PostMessageW(sheet, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(sheet); }));
  // The question before quitting, answered No: the wizard stays where it was.
  ::PostMessageW(form, WM_CLOSE, 0, 0);
  DialogPage(L"installer_dialog_quit", 1);
  ASSERT_TRUE(WaitForPage(form, L"Page_Ready"));
  // The program running again holds the install on its progress page until it ends.
  std::optional<Process> again;
  again.emplace(AppExe(), L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));
  MoveWindowsAway(again->Id());
  Next(form, L"Page_Installing");
  Page(form, L"installer_Page_Installing");
  again.reset();
  install::EndAppProcesses();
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
  Page(form, L"uninstaller_Page_Uninstall");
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
