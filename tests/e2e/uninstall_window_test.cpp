// The uninstaller's window driven through its child windows after a real silent install: the
// pages, the data choice, the running application, the result pages, closing and the language.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <optional>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"
#include "wizard_gui.h"

namespace e2e::uninstall {
namespace {

using namespace std::chrono_literals;
using namespace e2e::gui;
using install::kRecordKey;

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

class UninstallWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    EndTemporaryCopies();
    ResetSystemState();
    SetDarkTheme(false);
  }
  void TearDown() override {
    install::EndAppProcesses();
    EndTemporaryCopies();
    ResetSystemState();
  }

  static void InstallForUser() {
    const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --user");
    ASSERT_EQ(r.exitCode, 0u) << r.output;
  }
  static void WriteAppData() {
    ::SHCreateDirectoryExW(nullptr, AppDataDir().c_str(), nullptr);
    WriteFileBytes(AppDataDir() + L"\\settings.json", "{}");
  }

  // The uninstaller started from outside the install folder: no temporary copy, its own window.
  HWND Start(const std::wstring& arguments) {
    p_.emplace(UninstallerExe(), arguments);
    return WaitForTopWindow(p_->Id(), L"FXForm");
  }

  std::optional<Process> p_;
};

void NextTo(HWND form, const std::wstring& caption, const std::wstring& page,
            std::chrono::milliseconds timeout = 10s) {
  ASSERT_TRUE(ClickButton(form, caption)) << Narrow(caption);
  ASSERT_TRUE(WaitForPage(form, page, timeout))
      << "expected " << Narrow(page) << ", showing " << Narrow(VisiblePage(form));
}

// The buttons without a caption (only the language button has none).
size_t IconButtonCount(HWND form) {
  const auto buttons = Descendants(form, L"FXButton", true);
  return std::count_if(buttons.begin(), buttons.end(), [](HWND b) { return WindowText(b).empty(); });
}

// Every page the window shows until page appears (polling), in order, without repeats.
std::vector<std::wstring> PagesUntil(HWND form, const std::wstring& page, std::chrono::milliseconds timeout = 60s) {
  std::vector<std::wstring> seen;
  WaitFor(
      [&] {
        const std::wstring now = VisiblePage(form);
        if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
        return now == page && WaitForPage(form, page, 0ms);
      },
      timeout);
  return seen;
}

TEST_F(UninstallWindow, UninstallExeCopyOpensOnWelcomeUninstallsKeepsUncheckedDataAndDeletesItself) {
  InstallForUser();
  WriteAppData();
  const std::wstring dir = install::UserInstallDir();
  CopyWatcher copy(L"uninstaller_temp_");
  Process first(dir + L"Uninstall.exe", L"--language en");
  ASSERT_TRUE(copy.WaitForStart());
  HWND form = WaitForTopWindow(copy.id, L"FXForm");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(first.Running()) << "Uninstall.exe waits for the window's uninstall";
  EXPECT_EQ(WindowText(form), L"Pelinor Desktop Uninstaller");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  EXPECT_NE(FindControl(form, L"FXTextBox", L"Welcome to the Pelinor Desktop uninstaller"), nullptr);
  EXPECT_EQ(IconButtonCount(form), 1u) << "the language button shows on the welcome page";

  HWND keep = WaitForControl(form, L"FXCheckBox", L"Remove program settings and data");
  ASSERT_NE(keep, nullptr);
  EXPECT_TRUE(IsChecked(keep));
  Click(keep);
  ASSERT_TRUE(WaitFor([&] { return !IsChecked(keep); }));

  NextTo(form, L"Uninstall", L"Page_Uninstall");
  EXPECT_EQ(IconButtonCount(form), 0u);
  EXPECT_EQ(FindControl(form, L"FXButton", L"Next"), nullptr) << "no button while the steps run";
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  EXPECT_NE(FindControl(form, L"FXTextBox", L"The application was successfully uninstalled"), nullptr);
  EXPECT_FALSE(DirectoryExists(dir));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_EQ(ReadFileBytes(AppDataDir() + L"\\settings.json"), "{}") << "the unchecked box keeps the data";

  EXPECT_TRUE(first.Running()) << "until the window ends";
  ASSERT_TRUE(ClickButton(form, L"Close"));
  ASSERT_TRUE(copy.WaitForEnd(30s));
  EXPECT_EQ(copy.exitCode, 0u);
  EXPECT_EQ(first.Wait(), 0u) << "Uninstall.exe ends with the window's uninstall";
  EXPECT_TRUE(WaitFor([&] { return !FileExists(copy.path); }, 15s)) << "the copy did not delete itself";
}

// A program that starts the record's UninstallString as written and waits for it learns how the
// window's uninstall ended: 0 when all went, 2 when a file in use stayed (the record with it).
TEST_F(UninstallWindow, TheRecordsUninstallStringWaitsForTheWindowAndEndsWithItsCode) {
  for (const bool fileInUse : {false, true}) {
    SCOPED_TRACE(fileInUse ? "a file in use" : "nothing in use");
    InstallForUser();
    const std::wstring dir = install::UserInstallDir();
    std::wstring command;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"UninstallString", command));
    EXPECT_EQ(command, L"\"" + dir + L"Uninstall.exe\"");
    HANDLE held = INVALID_HANDLE_VALUE;
    if (fileInUse) {
      held = ::CreateFileW((dir + L"source\\web\\app.js").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    CopyWatcher copy(L"uninstaller_temp_");
    // The switches that make the window run its uninstall and close by itself.
    const RunResult r = RunCommandLine(command + L" --language en --start --auto-close");
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, fileInUse ? 2u : 0u);
    ASSERT_TRUE(copy.WaitForEnd(30s)) << "no window's copy ran";
    EXPECT_EQ(copy.exitCode, r.exitCode);
    EXPECT_EQ(RegKeyExists(HKEY_CURRENT_USER, kRecordKey), fileInUse);
    EXPECT_EQ(DirectoryExists(dir), fileInUse);
    if (fileInUse) EXPECT_TRUE(FileExists(dir + L"Uninstall.exe")) << "the record's uninstaller is put back";
    EXPECT_TRUE(WaitFor([&] { return TemporaryCopies().empty(); }, 15s));
    EndTemporaryCopies();
    ResetSystemState();
  }
}

TEST_F(UninstallWindow, ClosingOnWelcomeRemovesNothingAndTheCopyStillDeletesItself) {
  InstallForUser();
  WriteAppData();
  const std::wstring dir = install::UserInstallDir();
  CopyWatcher copy(L"uninstaller_temp_");
  Process first(dir + L"Uninstall.exe", L"--language en");
  ASSERT_TRUE(copy.WaitForStart());
  HWND form = WaitForTopWindow(copy.id, L"FXForm");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ::PostMessageW(form, WM_CLOSE, 0, 0);  // the title bar's close button
  ASSERT_TRUE(AnswerDialogWith(WaitForDialog(copy.id), IDYES)) << "the question before quitting";
  ASSERT_TRUE(copy.WaitForEnd(30s));
  EXPECT_EQ(copy.exitCode, 0u);
  EXPECT_TRUE(WaitFor([&] { return !FileExists(copy.path); }, 15s));
  EXPECT_TRUE(FileExists(dir + L"PelinorDesktop.exe"));
  EXPECT_TRUE(FileExists(dir + L"Uninstall.exe"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_TRUE(FileExists(AppDataDir() + L"\\settings.json"));
}

TEST_F(UninstallWindow, RunningApplicationShowsProcessesPageUntilTerminated) {
  InstallForUser();
  Process app(install::UserInstallDir() + L"PelinorDesktop.exe", L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));
  HWND form = Start(L"--language en");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  // No data folder: nothing to choose.
  EXPECT_EQ(FindControl(form, L"FXCheckBox", L"Remove program settings and data"), nullptr);

  NextTo(form, L"Uninstall", L"Page_Processes");
  EXPECT_NE(FindControl(form, L"FXLinearStringsList", L"PelinorDesktop.exe"), nullptr);
  // The page speaks of the uninstall, not of an installation.
  const std::wstring waits = L"Next waits until these programs have closed. Close them yourself, or press Terminate All.";
  EXPECT_NE(FindControl(form, L"FXTextBox",
                        L"The following programs must be closed before the uninstall can go on. Please save any work "
                        L"you may have, and close them."),
            nullptr);
  EXPECT_EQ(FindControl(form, L"FXTextBox", waits), nullptr);
  // Next stays while the application runs, and says why.
  ASSERT_TRUE(ClickButton(form, L"Next"));
  EXPECT_TRUE(WaitFor([&] { return FindControl(form, L"FXTextBox", waits) != nullptr; }));
  EXPECT_EQ(VisiblePage(form), L"Page_Processes");
  EXPECT_TRUE(FileExists(install::UserInstallDir() + L"PelinorDesktop.exe"));

  ASSERT_TRUE(ClickButton(form, L"Terminate All"));
  ASSERT_TRUE(AnswerDialog(WaitForDialog(p_->Id()), L"Yes"));
  ASSERT_TRUE(WaitFor([] { return install::AppProcesses().empty(); }));
  EXPECT_EQ(VisiblePage(form), L"Page_Processes") << "terminating does not change the page";
  // The emptied list changes the heading and text; nothing to wait for any more.
  EXPECT_TRUE(WaitFor([&] { return FindControl(form, L"FXTextBox", L"All programs are closed") != nullptr; }));
  EXPECT_NE(FindControl(form, L"FXTextBox", L"Nothing is in the way any more. Press Next to go on."), nullptr);
  EXPECT_EQ(FindControl(form, L"FXTextBox", L"The following processes need to be closed"), nullptr);
  EXPECT_EQ(FindControl(form, L"FXTextBox", waits), nullptr);
  NextTo(form, L"Next", L"Page_Uninstall");
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p_->Wait(), 0u);
}

// The uninstalling page is the installer's: the step that runs marked with its work in plain
// words, the percentage and count below the bar, and the bar full before the success page.
TEST_F(UninstallWindow, ProgressPageMarksEachStepAndEndsFull) {
  InstallForUser();
  HWND form = Start(L"--language en");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_TRUE(ClickButton(form, L"Uninstall"));
  const ProgressWatch watch = WatchProgress(form, L"Page_Uninstall");
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  install::ExpectProgressShown(watch, {L"Remove shortcuts", L"Delete files", L"Unregister", L"Clean up"},
                               {L"Removing the shortcuts\u2026", L"Deleting the application's files\u2026",
                                L"Removing the application from the list of installed programs\u2026",
                                L"Cleaning up\u2026"});
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p_->Wait(), 0u);
}

TEST_F(UninstallWindow, StartOpensOnTheUninstallPageAndKeepAppDataIsCarried) {
  InstallForUser();
  WriteAppData();
  HWND form = Start(L"--language en --start --keep-app-data");
  ASSERT_NE(form, nullptr);
  const std::vector<std::wstring> pages = PagesUntil(form, L"Page_Success");
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.front(), L"Page_Uninstall");
  EXPECT_EQ(pages.back(), L"Page_Success");
  EXPECT_EQ(std::count(pages.begin(), pages.end(), L"Page_Welcome"), 0);
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_EQ(ReadFileBytes(AppDataDir() + L"\\settings.json"), "{}");
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p_->Wait(), 0u);
}

TEST_F(UninstallWindow, AutoCloseEndsByItselfAfterTheLastTick) {
  InstallForUser();
  WriteAppData();
  HWND form = Start(L"--language en --start --auto-close");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(p_->Wait(), 0u);
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_FALSE(DirectoryExists(AppDataDir()));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
}

TEST_F(UninstallWindow, RefusedRecordEndsOnTheErrorPageWithItsCodeAndTwo) {
  const std::wstring profile = Env(L"USERPROFILE");
  const std::wstring sentinel = profile + L"\\peli-sentinel.txt";
  WriteFileBytes(sentinel, "keep");
  install::WriteRecord(HKEY_CURRENT_USER, profile + L"\\", L"1.0.4.0");
  HWND form = Start(L"--language en");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  NextTo(form, L"Uninstall", L"Page_Uninstall");
  ASSERT_TRUE(WaitForPage(form, L"Page_Error", 60s));
  EXPECT_NE(FindControl(form, L"FXTextBox", L"DELETE_FILES"), nullptr);
  EXPECT_NE(FindControl(form, L"FXTextBox", L"The recorded folder does not hold this application:\r\n" + profile + L"\\"),
            nullptr);
  // Why nothing was removed and what to do, the code and the log, which the page's button opens.
  install::ExpectErrorPage(form,
                           L"The folder in the uninstall record does not hold this application, so nothing was "
                           L"removed. Install the application again to repair it, then uninstall it.",
                           L"DELETE_FILES", "does not hold this application");
  EXPECT_EQ(ReadFileBytes(sentinel), "keep");
  // Hands off: the record stays, so the user can repair or retry.
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p_->Wait(), 2u);
  ::DeleteFileW(sentinel.c_str());
}

// A desktop shortcut that cannot be deleted (held open without delete sharing) fails step 1, but
// every step still runs: the files and the record go, and the error page names the shortcut.
TEST_F(UninstallWindow, UndeletableShortcutStillEndsWithTheRecordRemovedAndIsNamed) {
  InstallForUser();
  const std::wstring link = install::UserDesktopLink();
  HANDLE held = ::CreateFileW(link.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HWND form = Start(L"--language en --start");
  ASSERT_NE(form, nullptr);
  const bool shown = WaitForPage(form, L"Page_Error", 60s);
  ::CloseHandle(held);
  ASSERT_TRUE(shown) << "showing " << Narrow(VisiblePage(form));
  EXPECT_NE(FindControl(form, L"FXTextBox", L"DELETE_SHORTCUT"), nullptr);
  EXPECT_NE(FindControl(form, L"FXTextBox",
                        L"A shortcut of the application could not be deleted. Delete it yourself, or restart the "
                        L"computer and run the uninstaller again."),
            nullptr);
  EXPECT_NE(FindControl(form, L"FXTextBox", L"Not removed:\r\n" + link), nullptr);
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p_->Wait(), 2u);
}

// The language menu's first item is "Deutsch".
void ChooseDeutsch(DWORD processId, HWND form) {
  const auto buttons = Descendants(form, L"FXButton", true);
  const auto language = std::find_if(buttons.begin(), buttons.end(), [](HWND b) { return WindowText(b).empty(); });
  ASSERT_NE(language, buttons.end());
  Click(*language);
  HWND menu = WaitForTopWindow(processId, L"#32768");
  ASSERT_NE(menu, nullptr);
  ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

TEST_F(UninstallWindow, LanguageChangeInTheCopyRestartsItAndTheRestartedOneDeletesTheFile) {
  InstallForUser();
  CopyWatcher copy(L"uninstaller_temp_");
  Process first(install::UserInstallDir() + L"Uninstall.exe", L"--language en");
  ASSERT_TRUE(copy.WaitForStart());
  HWND form = WaitForTopWindow(copy.id, L"FXForm");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ChooseDeutsch(copy.id, form);
  ASSERT_TRUE(copy.WaitForEnd(30s));
  EXPECT_EQ(copy.exitCode, 4u);
  EXPECT_TRUE(first.Running()) << "Uninstall.exe waits on for the restarted window";

  // The same file runs again, in German, still told to delete itself.
  std::vector<DWORD> restarted;
  ASSERT_TRUE(WaitFor([&] {
    restarted = install::ProcessesNamed(copy.path.substr(copy.path.find_last_of(L'\\') + 1));
    return !restarted.empty();
  }, 30s));
  HWND german = WaitForTopWindow(restarted[0], L"FXForm");
  ASSERT_NE(german, nullptr);
  EXPECT_NE(WaitForControl(german, L"FXButton", L"Deinstallieren"), nullptr) << Narrow(WindowText(german));
  ::Sleep(3500);
  EXPECT_TRUE(FileExists(copy.path)) << "the process that changed the language deleted the file";
  ::PostMessageW(german, WM_CLOSE, 0, 0);
  ASSERT_TRUE(AnswerDialogWith(WaitForDialog(restarted[0]), IDYES)) << "the question before quitting";
  EXPECT_TRUE(WaitFor([&] { return !FileExists(copy.path); }, 20s)) << "the restarted copy did not delete itself";
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_EQ(first.Wait(), 0u) << "closed on the welcome page: nothing removed, no error";
}

}  // namespace
}  // namespace e2e::uninstall
