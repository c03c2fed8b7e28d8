#include <gtest/gtest.h>

#include <string>

#include "system/CommandLine.h"
#include "uninstaller/logic/AppInfo.h"
#include "uninstaller/logic/Switches.h"

using namespace uninstaller;

namespace {

struct SwitchCase {
  const char16_t* line;
  UninstallMode mode;
  bool autoDelete, closeAfterFinish, removeProgramData;
};

class UninstallSwitches : public ::testing::TestWithParam<SwitchCase> {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    tvr::SetArgumentsSource(nullptr);
    Reset();
  }
  static void Reset() {
    AppInfo = TAppInfo{};
    AutoDelete = false;
    CloseAfterFinish = false;
  }
};

TEST_P(UninstallSwitches, SetTheFlagsAndTheMode) {
  const SwitchCase& c = GetParam();
  const std::u16string line = c.line;
  tvr::SetArgumentsSource([line] { return tvr::TArguments(u"C:\\Temp\\u.exe", u"u.exe " + line); });
  AppInfo.RemoveProgramData = false;  // the switches decide it afresh
  EXPECT_EQ(ApplyUninstallSwitches(), c.mode);
  EXPECT_EQ(AutoDelete, c.autoDelete);
  EXPECT_EQ(CloseAfterFinish, c.closeAfterFinish);
  EXPECT_EQ(AppInfo.RemoveProgramData, c.removeProgramData);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UninstallSwitches,
    ::testing::Values(SwitchCase{u"", UninstallMode::Window, false, false, true},
                      SwitchCase{u"--start", UninstallMode::Normal, false, false, true},
                      SwitchCase{u"--silent", UninstallMode::Silent, false, false, true},
                      SwitchCase{u"--silent --start", UninstallMode::Silent, false, false, true},
                      SwitchCase{u"--start --silent", UninstallMode::Silent, false, false, true},
                      SwitchCase{u"--ad", UninstallMode::Window, true, false, true},
                      SwitchCase{u"--auto-delete --closeafterfinish", UninstallMode::Window, true, true, true},
                      SwitchCase{u"--AUTO-CLOSE /-keep-app-data", UninstallMode::Window, false, true, false},
                      // What the elevated restart puts first means nothing here.
                      SwitchCase{u"--alluser --force --silent --keep-app-data", UninstallMode::Silent, false, false,
                                 false},
                      // A switch's value is not a switch of its own.
                      SwitchCase{u"--language silent", UninstallMode::Window, false, false, true},
                      SwitchCase{u"-silent start keep-app-data", UninstallMode::Window, false, false, true}));

TEST_F(UninstallSwitches, NeverClearAFlagThatIsAlreadySet) {
  tvr::SetArgumentsSource([] { return tvr::TArguments(u"C:\\Temp\\u.exe", u"u.exe --silent"); });
  AutoDelete = true;
  CloseAfterFinish = true;
  ApplyUninstallSwitches();
  EXPECT_TRUE(AutoDelete);
  EXPECT_TRUE(CloseAfterFinish);
}

}  // namespace
