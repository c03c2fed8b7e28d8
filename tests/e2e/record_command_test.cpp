// The uninstall record's command as other programs start it: Wine's own Add/Remove Programs
// ("uninstaller --remove <key>") with a program planted where an unquoted path with spaces would
// lead, and a record written by an earlier version, whose command was a bare path.

#include <gtest/gtest.h>

#include "window_test.h"

namespace e2e::install {
namespace {

using namespace std::chrono_literals;

// Where the system's program search looks first for "C:\Program Files\...\Uninstall.exe"
// unquoted: the planted program leaves "<its path>.ran" when it is started.
const std::wstring kPlanted = L"C:\\Program.exe";
const std::wstring kPlantedRan = kPlanted + L".ran";

class RecordCommand : public ProgramWindowTest {
 protected:
  void TearDown() override {
    ::DeleteFileW(kPlanted.c_str());
    ::DeleteFileW(kPlantedRan.c_str());
    ProgramWindowTest::TearDown();
  }
};

TEST_F(RecordCommand, AddRemoveProgramsRemovesEverythingAndNeverStartsAPlantedProgram) {
  const RunResult installed = RunThroughCmd(InstallerExe(), L"--silent --alluser");
  ASSERT_EQ(installed.exitCode, 0u) << installed.output;
  const std::wstring dir = AllUsersInstallDir();
  ASSERT_NE(dir.find(L' '), std::wstring::npos) << "the test needs a folder with spaces: " << dir.c_str();
  std::wstring command;
  ASSERT_TRUE(RegReadString(HKEY_LOCAL_MACHINE, kRecordKey, L"UninstallString", command));
  EXPECT_EQ(command, L"\"" + dir + L"Uninstall.exe\"");
  ASSERT_TRUE(::CopyFileW((BinFolder() + L"\\stray_marker.exe").c_str(), kPlanted.c_str(), FALSE));

  // Wine's Add/Remove Programs starts the record's command and waits for it; "Uninstall.exe"
  // hands over to its temporary copy, whose window the user goes through.
  uninstall::CopyWatcher copy(L"uninstaller_temp_");
  Process panel(Env(L"WINDIR") + L"\\system32\\uninstaller.exe", L"--remove Pelinor");
  ASSERT_TRUE(copy.WaitForStart()) << "the record's command did not start our uninstaller";
  HWND form = gui::WaitForTopWindow(copy.id, L"FXForm");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(gui::WaitForPage(form, L"Page_Welcome"));
  gui::Click(gui::NextButton(form));
  ASSERT_TRUE(gui::WaitForPage(form, L"Page_Success", 60s)) << "showing " << gui::VisiblePage(form).c_str();
  gui::Click(gui::NextButton(form));
  ASSERT_TRUE(copy.WaitForEnd(30s));
  EXPECT_EQ(copy.exitCode, 0u);
  EXPECT_EQ(panel.Wait(30s), 0u);

  EXPECT_FALSE(DirectoryExists(dir));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kRecordKey));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kModelKey));
  EXPECT_FALSE(FileExists(CommonDesktopLink()));
  EXPECT_FALSE(FileExists(StartMenuLink(true)));
  EXPECT_FALSE(FileExists(kPlantedRan)) << "the planted C:\\Program.exe was started";
}

TEST_F(RecordCommand, UpdateQuotesTheBareCommandOfAnEarlierVersion) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  // As an earlier version wrote it.
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kRecordKey.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key),
            ERROR_SUCCESS);
  const std::wstring bare = dir + L"Uninstall.exe";
  ::RegSetValueExW(key, L"UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(bare.c_str()),
                   static_cast<DWORD>((bare.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);

  // An update writes it quoted, and a deployment tool that runs it as a command line gets the
  // whole uninstall.
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent").exitCode, 0u);
  std::wstring command;
  ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"UninstallString", command));
  EXPECT_EQ(command, L"\"" + bare + L"\"");
  const RunResult removed = RunCommandLine(L"cmd.exe /c " + command + L" --silent");
  EXPECT_EQ(removed.exitCode, 0u) << removed.output;
  EXPECT_FALSE(DirectoryExists(dir));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
}

}  // namespace
}  // namespace e2e::install
