// The lines of a run's log and the plan an install run writes into it (and prints on --dry-run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/install_fixtures.h"
#include "installer/logic/InstallPlan.h"
#include "system/Log.h"
#include "system/Text.h"

namespace {

std::string U8(const std::u16string& s) { return tvr::Utf16ToUtf8(s); }

TEST(LogLine, StampProcessAndOneLinePerEvent) {
  const tvr::TLogTime t{2026, 3, 7, 9, 5, 4, 12};
  struct Case {
    std::u16string text;
    std::string line;
  };
  const Case cases[] = {
      {u"Step 1 (Prepare) started", "2026-03-07 09:05:04.012 [4711] Step 1 (Prepare) started\r\n"},
      // A message with line breaks stays one line; CR LF counts once.
      {u"Cannot delete\r\nC:\\a\nb", "2026-03-07 09:05:04.012 [4711] Cannot delete | C:\\a | b\r\n"},
      // UTF-8 beyond ASCII.
      {u"C:\\Programme\\P\u00e9linor \u65e5", "2026-03-07 09:05:04.012 [4711] C:\\Programme\\P\xc3\xa9linor \xe6\x97\xa5\r\n"},
      {u"", "2026-03-07 09:05:04.012 [4711] \r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(tvr::LogLine(t, 4711, c.text), c.line) << U8(c.text);
}

TEST(LogFileName, StampedWithTheTime) {
  EXPECT_EQ(U8(tvr::LogFileName(u"TavsInstaller", {2026, 12, 14, 21, 46, 3, 999})), "TavsInstaller_20261214_214603.log");
  EXPECT_EQ(U8(tvr::LogFileName(u"x", {987, 1, 2, 3, 4, 5, 6})), "x_09870102_030405.log");
}

class InstallPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    install_test::UseEmptySystem();
    auto& app = installer::AppInfo;
    app.InstallPath = u"C:\\Users\\u\\AppData\\Local\\Tavrin Software\\Pelinor Desktop\\";
    app.InstallPick = installer::TInstallPick::User;
    app.EnableUninstaller = true;
    app.EnableRegistry = true;
    app.AllowCreateShortcut = true;
    app.CreateDesktop = true;
  }
  void TearDown() override { install_test::RestoreSystem(); }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const auto& line : installer::InstallPlanLines(installer::AppInfo, previous_)) lines.push_back(U8(line));
    return lines;
  }
  setup::TPreviousInstall previous_;
};

TEST_F(InstallPlan, FreshPerUserInstall) {
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Install kind: this user",
                         "Install folder: C:\\Users\\u\\AppData\\Local\\Tavrin Software\\Pelinor Desktop\\",
                         "New installation of version 1.0.4.0",
                         "Uninstaller: C:\\Users\\u\\AppData\\Local\\Tavrin Software\\Pelinor Desktop\\Uninstall.exe",
                         "Uninstall record: HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelinor",
                         "Shortcuts: desktop, Start menu entry of the app registration",
                     }));
}

TEST_F(InstallPlan, UpdateForAllUsersWithoutRecordUninstallerOrShortcuts) {
  auto& app = installer::AppInfo;
  app.InstallPick = installer::TInstallPick::AllUser;
  app.InstallPath = u"C:\\Program Files\\Peli\\";
  app.EnableUninstaller = false;
  app.EnableRegistry = false;
  app.CreateDesktop = false;
  previous_.Exists = true;
  previous_.Version = tvr::TVersion::Create(1, 0, 3, 9);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Install kind: all users");
  EXPECT_EQ(lines[2], "Update of version 1.0.3.9 to 1.0.4.0");
  EXPECT_EQ(lines[3], "Uninstaller: none");
  EXPECT_EQ(lines[4], "Uninstall record: none");
  EXPECT_EQ(lines[5], "Shortcuts: Start menu entry of the app registration");
}

TEST_F(InstallPlan, WizardStillToChoose) {
  installer::AppInfo.InstallPick = installer::TInstallPick::Unset;
  installer::AppInfo.InstallPath.clear();
  const auto lines = Lines();
  EXPECT_EQ(lines[0], "Install kind: chosen in the wizard");
  EXPECT_EQ(lines[1], "Install folder: chosen in the wizard");
  EXPECT_EQ(lines[3], "Uninstaller: Uninstall.exe in the install folder");
}

}  // namespace
