// The installer's start-up as a user at a command prompt sees it.
#include <gtest/gtest.h>

#include <regex>

#include "Harness.h"
#include "install_helpers.h"
#include "PrivateDescriptor.h"
#include "uninstall_helpers.h"

using namespace e2e;

namespace {

// Runs the built installer as a separate process and judges it by exit code, printed lines,
// folders and registry. Short runs go through RunThroughCmd, which returns once the output is
// complete. Tests about overlapping runs instead hold a Process open and use a running application
// to keep a silent install waiting. Such tests count RunFolders() to learn when an install has got
// going, and must close the application before they wait for the installers to end.
class InstallerStartup : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystemState(); }
  // gtest calls this even when a failed ASSERT has left the test body early, so the next test does
  // not depend on this one finishing.
  void TearDown() override { ResetSystemState(); }

  // The runs' temporary folders: under Wine every run has administrator rights and makes a private one.
  static std::vector<std::wstring> RunFolders() { return install::InstallerTempEntries(); }
};

// Compared whole with the program's output, so blank lines, the double space after "<BOOLEAN> --"
// and the empty last entry all count. A change to the help text needs the same change here.
const std::vector<std::wstring> kHelpLines = {
    L"Avalabile Parameters:",
    L"",
    L"------------------------",
    L"--help -- Shows this information",
    L"--language <id> -- Select language",
    L"--silent -- Installs the program in the background with no GUI",
    L"--start -- Starts the GUI install immediately",
    L"--force -- Permit multiple instances of the installer and bypass dialog confirmations",
    L"--auto-delete -- Auto-delete installer when closed",
    L"",
    L"--auto-execute -- Close installer and execute the app after installation",
    L"--auto-close -- Close the installer after installation",
    L"",
    L"--user -- Install application for this user",
    L"--alluser -- Install application for all users",
    L"--installpath <PATH> -- Set the install path",
    L"--option-<ID> <BOOLEAN> --  Set one of the 3 options to a specified boolean value",
    L"",
    L"--bypass-registry -- Force bypass registry",
    L"--bypass-uninstaller -- Force bypass uninstaller",
    L"--no-shortcuts -- Disable standard shortcut creation",
    L"--no-desktop-shortcut -- Disable desktop shortcut creation",
    L"--no-startmenu-shortcut -- Disable start menu shortcut creation",
    L"",
    L"--uninstall -- Runs uninstaller instead",
    L"",
};

}  // namespace

TEST_F(InstallerStartup, HelpPrintsTheTwentySixLines) {
  // Upper case and a leading "/-" must give the same result as the plain switch.
  for (const wchar_t* spelling : {L"--help", L"--HELP", L"/-help"}) {
    const RunResult r = RunThroughCmd(InstallerExe(), spelling);
    EXPECT_EQ(r.exitCode, 0u) << spelling;
    EXPECT_EQ(r.lines, kHelpLines) << spelling;
  }
}

TEST_F(InstallerStartup, InstallPathWithMissingParentEndsWithEleven) {
  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --installpath C:\\NoSuchParent\\Peli");
  EXPECT_EQ(r.exitCode, 11u);
  EXPECT_NE(r.output.find(L"The installation path given is invalid."), std::wstring::npos) << r.output;
  // The refused path's parent must not be created on the way to the error.
  EXPECT_FALSE(DirectoryExists(L"C:\\NoSuchParent"));

  // The switch as last argument, with no value after it, ends with the same code.
  const RunResult noValue = RunThroughCmd(InstallerExe(), L"--silent --installpath");
  EXPECT_EQ(noValue.exitCode, 11u);
}

TEST_F(InstallerStartup, UninstallRefusedWhenTheUninstallerIsBypassed) {
  const RunResult r = RunThroughCmd(InstallerExe(), L"--uninstall --bypass-uninstaller");
  // The refusal is told by the message alone: the exit code is still 0.
  EXPECT_EQ(r.exitCode, 0u);
  const std::vector<std::wstring> expected = {L"", L"(!) Uninstaller is not configured correctly."};
  EXPECT_EQ(r.lines, expected);
  EXPECT_TRUE(uninstall::TemporaryCopies().empty());
}

TEST_F(InstallerStartup, UninstallWritesAndStartsATemporaryUninstallerCopy) {
  const RunResult r = RunThroughCmd(InstallerExe(), L"--uninstall");
  EXPECT_EQ(r.exitCode, 0u);
  std::vector<std::wstring> copies;
  // regex_match needs the whole name to fit: "uninstaller_temp_i_" and exactly eight letters or
  // digits, then ".exe".
  const std::wregex pattern(L"uninstaller_temp_i_[A-Za-z0-9]{8}\\.exe");
  // In a private folder of its own (every run under Wine has administrator rights).
  for (const auto& folder : PrivateFolders(L"tavs-uninstall-")) {
    for (const auto& name : ListFolder(SystemTempFolder() + L"\\" + folder)) {
      if (std::regex_match(name, pattern)) copies.push_back(SystemTempFolder() + L"\\" + folder + L"\\" + name);
    }
    EXPECT_EQ(testsupport::WhyNotPrivate(SystemTempFolder() + L"\\" + folder), "") << folder;
  }
  // An ASSERT, because copies[0] is read next.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadFileBytes(copies[0]), ReadFileBytes(UninstallerExe()));
  // With nothing installed the copy waits on its "no version installed" message: end it.
  e2e::uninstall::EndTemporaryCopies();
}

TEST_F(InstallerStartup, EachRunHasItsOwnTemporaryFolderRemovedAtExit) {
  // While the application runs, a silent install waits: both runs are alive at the same time.
  Process app(AppExe(), L"");
  // The shared parent has to exist before the installs start: a path with a missing parent ends
  // with 11. Only "one" and "two" are left to the installers.
  const std::wstring base = TempFolder() + L"\\peli-tests";
  ::CreateDirectoryW(base.c_str(), nullptr);
  // Without --force the run that comes second would end with 5 instead of waiting beside the
  // other.
  Process first(InstallerExe(), L"--silent --force --installpath \"" + base + L"\\one\"");
  Process second(InstallerExe(), L"--silent --force --installpath \"" + base + L"\\two\"");
  ASSERT_TRUE(WaitFor([&] { return RunFolders().size() == 2; }, std::chrono::seconds(20)));
  const auto folders = RunFolders();
  // Lower-case hex digits in groups of 8-4-4-4-12; an upper-case digit fails the match.
  const std::wregex guid(L"tavs-installer-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  for (const auto& f : folders) {
    EXPECT_TRUE(std::regex_match(f, guid)) << f;
    EXPECT_EQ(testsupport::WhyNotPrivate(SystemTempFolder() + L"\\" + f), "") << f;
  }
  EXPECT_NE(folders[0], folders[1]);

  // Both installs wait for the application, so it closes first; the folders are checked only after
  // both have ended.
  ASSERT_TRUE(app.Close());
  first.Wait();
  second.Wait();
  EXPECT_FALSE(first.Running());
  EXPECT_FALSE(second.Running());
  EXPECT_TRUE(RunFolders().empty());
  RemoveTree(base);
}

TEST_F(InstallerStartup, SecondInstanceEndsWithFiveUnlessForced) {
  Process app(AppExe(), L"");
  const std::wstring base = TempFolder() + L"\\peli-guard";
  ::CreateDirectoryW(base.c_str(), nullptr);
  Process first(InstallerExe(), L"--silent --installpath \"" + base + L"\\one\"");
  // The first run's folder shows that it is under way; starting the next run sooner would leave
  // open which of them comes first.
  ASSERT_TRUE(WaitFor([&] { return RunFolders().size() == 1; }, std::chrono::seconds(20)));

  // Even a run that would only print the help is refused.
  const RunResult refused = RunThroughCmd(InstallerExe(), L"--help");
  EXPECT_EQ(refused.exitCode, 5u);
  EXPECT_NE(refused.output.find(L"Another instance of the installer is already running"), std::wstring::npos);
  // A second install changes nothing: no folder, no record, no temporary folder of its own.
  const RunResult second = RunThroughCmd(InstallerExe(), L"--silent --user --installpath \"" + base + L"\\two\"");
  EXPECT_EQ(second.exitCode, 5u) << second.output;
  EXPECT_FALSE(DirectoryExists(base + L"\\two"));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelinor"));
  // Still the one folder of the first run, which is waiting all this time.
  EXPECT_EQ(RunFolders().size(), 1u);

  // The switch counts although it comes after --help, and the first run is still alive here.
  const RunResult forced = RunThroughCmd(InstallerExe(), L"--help --force");
  EXPECT_EQ(forced.exitCode, 0u);
  EXPECT_EQ(forced.lines, kHelpLines);

  ASSERT_TRUE(app.Close());
  first.Wait();
  RemoveTree(base);
}
