// The uninstaller's start-up as a user at a command prompt sees it: help, no installation, the
// language of the message, and the relocation of "Uninstall.exe" into a temporary copy.

#include <gtest/gtest.h>

#include <cwctype>

#include "Harness.h"
#include "PrivateDescriptor.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"
#include "wizard_gui.h"

namespace e2e::uninstall {
namespace {

using namespace std::chrono_literals;

const std::vector<std::wstring> kHelpLines = {
    L"Avalabile Parameters:",
    L"",
    L"------------------------",
    L"--help -> Shows this information",
    L"--language <id> -- Select language",
    L"--silent -> Installs the program in the background with no GUI",
    L"--start -> Starts the instalation process after opening the program",
    L"--auto-close -> Close the uninstaller after the operation completed",
    L"--keep-app-data -> Set the install path",
    L"--auto-delete -> Auto-delete installer when closed",
    L"",
};

class UninstallerStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    EndTemporaryCopies();
    ResetSystemState();
  }
  void TearDown() override {
    install::EndAppProcesses();
    EndTemporaryCopies();
    ResetSystemState();
  }
};

TEST_F(UninstallerStartup, HelpPrintsTheTenLinesAndAnEmptyOne) {
  // Start-up reads the record before the switches: help needs an installation to be found.
  install::WriteRecord(HKEY_CURRENT_USER, TempFolder() + L"\\peli-none\\", L"1.0.4.0");
  for (const wchar_t* spelling : {L"--help", L"--HELP --silent", L"/-help"}) {
    const RunResult r = RunThroughCmd(UninstallerExe(), spelling);
    EXPECT_EQ(r.exitCode, 0u) << spelling;
    EXPECT_EQ(r.lines, kHelpLines) << spelling;
  }
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, install::kRecordKey)) << "help removes nothing";
}

TEST_F(UninstallerStartup, NoInstallationEndsWithTen) {
  const RunResult r = RunThroughCmd(UninstallerExe(), L"--silent");
  EXPECT_EQ(r.exitCode, 10u);
  EXPECT_EQ(LinesBeforeLog(r), std::vector<std::wstring>{L"There is no version of this software installed."});
}

// Silent means no window: with nothing installed, neither the uninstaller nor the installer's
// hand-over shows the message in a dialog (no command prompt to print it to here); each ends
// with 10 at once.
TEST_F(UninstallerStartup, NoInstallationSilentlyShowsNoWindowAndEndsWithTenAtOnce) {
  auto started = std::chrono::steady_clock::now();
  const RunResult direct = RunDirect(UninstallerExe(), L"--silent", 20s);
  EXPECT_FALSE(direct.timedOut) << "a dialog waits for a click";
  EXPECT_EQ(direct.exitCode, 10u);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

  CopyWatcher copy(L"uninstaller_temp_i_");
  started = std::chrono::steady_clock::now();
  const RunResult handOver = RunDirect(InstallerExe(), L"--uninstall --silent", 20s);
  EXPECT_FALSE(handOver.timedOut);
  ASSERT_TRUE(copy.WaitForStart(10s));
  EXPECT_TRUE(copy.WaitForEnd(10s)) << "the copy waits (for a click on a dialog?)";
  EXPECT_EQ(copy.exitCode, 10u);
  EXPECT_LT(copy.endedAt - started, 10s);
}

TEST_F(UninstallerStartup, NoInstallationMessageIsTranslated) {
  const RunResult german = RunThroughCmd(UninstallerExe(), L"--silent --language de");
  EXPECT_EQ(german.exitCode, 10u);
  EXPECT_EQ(LinesBeforeLog(german), std::vector<std::wstring>{L"Von dieser Software ist keine Version installiert."});
  // A language the package lacks is ignored.
  const RunResult unknown = RunThroughCmd(UninstallerExe(), L"--silent --language sv");
  EXPECT_EQ(LinesBeforeLog(unknown), std::vector<std::wstring>{L"There is no version of this software installed."});
}

TEST_F(UninstallerStartup, UninstallExeMovesToATemporaryCopyThatWaitsForTheUser) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring dir = install::UserInstallDir();
  CopyWatcher copy(L"uninstaller_temp_");
  // The directory comparison ignores letter case.
  std::wstring upper = dir;
  for (auto& c : upper) c = static_cast<wchar_t>(::towupper(c));
  Process first(upper + L"UNINSTALL.EXE", L"--keep-app-data \"two words\"");
  ASSERT_TRUE(copy.WaitForStart());
  const CopyArguments given = SplitCopyArguments(copy.commandLine);
  EXPECT_FALSE(given.reportTo.empty()) << "Uninstall.exe waits for the window's result: " << copy.commandLine;
  // Letter case aside: the paths are spelt as the system spells them.
  std::wstring rest;
  for (const std::wstring& argument : given.rest) rest += (rest.empty() ? L"" : L"|") + argument;
  const std::wstring expected = L"--auto-delete|--installed-in|" + upper.substr(0, upper.size() - 1) + L"|--keep-app-data|two words";
  EXPECT_EQ(_wcsicmp(rest.c_str(), expected.c_str()), 0) << copy.commandLine;
  // Under Wine every run has administrator rights: the copy's folder is a private one.
  const std::wstring folder = copy.path.substr(0, copy.path.find_last_of(L'\\'));
  EXPECT_EQ(testsupport::WhyNotPrivate(folder), "") << folder;
  // The copy opens its window: nothing is removed until the user says so.
  HWND form = gui::WaitForTopWindow(copy.id, L"FXForm");
  ASSERT_NE(form, nullptr);
  ::Sleep(1500);
  EXPECT_TRUE(FileExists(dir + L"PelinorDesktop.exe"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, install::kRecordKey));
  EXPECT_TRUE(first.Running()) << "until the window ends";
  ::PostMessageW(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(gui::AnswerDialogWith(gui::WaitForDialog(copy.id), IDYES)) << "the question before quitting";
  ASSERT_TRUE(copy.WaitForEnd(30s));
  EXPECT_EQ(copy.exitCode, 0u);
  EXPECT_EQ(first.Wait(), 0u) << "closed before its uninstall: nothing removed, no error";
  EXPECT_TRUE(WaitFor([&] { return !FileExists(copy.path); }, 15s)) << "the copy did not delete itself";
  EXPECT_TRUE(FileExists(dir + L"PelinorDesktop.exe"));
  EXPECT_TRUE(FileExists(dir + L"Uninstall.exe"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, install::kRecordKey));
}

}  // namespace
}  // namespace e2e::uninstall
