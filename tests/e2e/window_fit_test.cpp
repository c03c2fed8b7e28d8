// Every page of both windows in every language at 100 % and 150 %: each control is asked
// whether its text fits its box as it measures it with its own font ("FXQueryTextFit"). One
// program start per language and scale walks the pages up to the last one before the work
// starts (English and Japanese at 100 % to the end); the later pages' texts are asked while
// still hidden, on the first page. The system's animations are off meanwhile, which the windows
// follow: no slide to wait for.
// Saved to bin\screenshots to be looked at: every page at 100 % in every language, English
// and Japanese also dark (100 %) and in high contrast (150 %).

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <functional>
#include <set>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"
#include "window_test.h"
#include "wizard_gui.h"
#include "system/Text.h"
#include "ui/logic/AccessKeys.h"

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
// started with TAVS_HIGH_CONTRAST=1: Wine 8 cannot switch the system to high contrast.
void SetHighContrastColours(bool on) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Colors", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return;
  }
  const std::pair<const wchar_t*, const wchar_t*> hc[] = {{L"Window", L"0 0 0"},          {L"WindowText", L"255 255 255"},
                                                          {L"Highlight", L"26 235 255"},  {L"HighlightText", L"0 0 0"},
                                                          {L"GrayText", L"63 242 63"}};
  const std::pair<const wchar_t*, const wchar_t*> normal[] = {{L"Window", L"255 255 255"},  {L"WindowText", L"0 0 0"},
                                                              {L"Highlight", L"0 120 215"}, {L"HighlightText", L"255 255 255"},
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
  // Fit and access keys, then the screenshot (and the dark one where asked).
  void Page(HWND window, const std::wstring& name, bool hiddenToo = false) {
    CheckFit(window, name, hiddenToo);
    CheckAccessKeys(window, name);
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

  void InstallerWalk(const TRun& run, bool toTheEnd);
  void UninstallerWalk(const TRun& run, bool toTheEnd);
  void ErrorPages(const TRun& run);

  TRun run_;
  int checked_ = 0;
  std::vector<std::string> cut_;
  std::vector<std::string> keys_;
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

// Every page, the dialogs on the way and the package sheet; the texts of the pages not yet
// shown are asked on the first page. Only a walk to the end installs (the installing and
// success pages shown).
void WindowFit::InstallerWalk(const TRun& run, bool toTheEnd) {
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
  if (toTheEnd) {
    Next(form, L"Page_Installing");
    CheckFit(form, L"Page_Installing");
    ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
    Page(form, L"installer_Page_Success");
    p_->Close();
    return;
  }
  // The question before quitting, answered Yes.
  ::PostMessageW(form, WM_CLOSE, 0, 0);
  DialogPage(L"installer_dialog_quit", 0);
  EXPECT_EQ(p_->Wait(), 0u);
}

// Welcome, the running programs with Terminate All's question, the uninstall and its result.
// A walk that stops before the uninstall needs no installation, only its record.
void WindowFit::UninstallerWalk(const TRun& run, bool toTheEnd) {
  Begin(run);
  if (toTheEnd) {
    const RunResult installed = RunThroughCmd(InstallerExe(), L"--silent --user");
    ASSERT_EQ(installed.exitCode, 0u) << installed.output;
  } else {
    ::SHCreateDirectoryExW(nullptr, install::UserInstallDir().c_str(), nullptr);
    install::WriteRecord(HKEY_CURRENT_USER, install::UserInstallDir(), L"1.0.4.0");
  }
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
  if (!toTheEnd) {
    ::PostMessageW(form, WM_CLOSE, 0, 0);
    DialogPage(L"uninstaller_dialog_quit", 0);
    EXPECT_EQ(p_->Wait(), 0u);
    return;
  }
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

bool ShownInThemes(const wchar_t* language) {
  return std::wstring(language) == L"en" || std::wstring(language) == L"ja";
}

TEST_F(WindowFit, InstallerAt100) {
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(Narrow(language));
    InstallerWalk({language, 96, false, ShownInThemes(language)}, ShownInThemes(language));
  }
}

TEST_F(WindowFit, InstallerAt150) {
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(Narrow(language));
    InstallerWalk({language, 144, ShownInThemes(language), false, ShownInThemes(language)}, false);
  }
}

TEST_F(WindowFit, UninstallerAt100) {
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(Narrow(language));
    UninstallerWalk({language, 96, false, ShownInThemes(language)}, ShownInThemes(language));
  }
}

TEST_F(WindowFit, UninstallerAt150) {
  for (const wchar_t* language : kLanguages) {
    SCOPED_TRACE(Narrow(language));
    UninstallerWalk({language, 144, ShownInThemes(language), false, ShownInThemes(language)}, false);
  }
}

TEST_F(WindowFit, ErrorPages) {
  ErrorPages({L"en", 96, false, true});
  ErrorPages({L"ja", 144, true, false});
}

}  // namespace
}  // namespace e2e
