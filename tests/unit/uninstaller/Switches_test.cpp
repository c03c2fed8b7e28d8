#include <gtest/gtest.h>

#include <string>

#include "system/CommandLine.h"
#include "uninstaller/logic/Switches.h"
#include "uninstaller/logic/UninstallRun.h"

using namespace uninstaller;

namespace {

struct SwitchCase {
  const char16_t* line;
  UninstallMode mode;
  bool autoDelete, closeAfterFinish, removeProgramData;
};

// Test listings show the command line instead of the case's bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << '"';
  for (const char16_t* p = c.line; *p; ++p) *os << static_cast<char>(*p);
  *os << '"';
}

class UninstallSwitches : public ::testing::TestWithParam<SwitchCase> {
 protected:
  void TearDown() override { tvr::SetArgumentsSource(nullptr); }
  TUninstallRun run;
};

TEST_P(UninstallSwitches, SetTheFlagsAndTheMode) {
  const SwitchCase& c = GetParam();
  const std::u16string line = c.line;
  tvr::SetArgumentsSource([line] { return tvr::TArguments(u"C:\\Temp\\u.exe", u"u.exe " + line); });
  run.AppInfo.RemoveProgramData = false;  // the switches decide it afresh
  EXPECT_EQ(ApplyUninstallSwitches(run), c.mode);
  EXPECT_EQ(run.AutoDelete, c.autoDelete);
  EXPECT_EQ(run.CloseAfterFinish, c.closeAfterFinish);
  EXPECT_EQ(run.AppInfo.RemoveProgramData, c.removeProgramData);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UninstallSwitches,
    ::testing::Values(SwitchCase{.line = u"", .mode = UninstallMode::Window, .autoDelete = false,
                                 .closeAfterFinish = false, .removeProgramData = true},
                      SwitchCase{.line = u"--start", .mode = UninstallMode::Normal, .autoDelete = false,
                                 .closeAfterFinish = false, .removeProgramData = true},
                      SwitchCase{.line = u"--silent", .mode = UninstallMode::Silent, .autoDelete = false,
                                 .closeAfterFinish = false, .removeProgramData = true},
                      SwitchCase{.line = u"--silent --start", .mode = UninstallMode::Silent, .autoDelete = false,
                                 .closeAfterFinish = false, .removeProgramData = true},
                      SwitchCase{.line = u"--start --silent", .mode = UninstallMode::Silent, .autoDelete = false,
                                 .closeAfterFinish = false, .removeProgramData = true},
                      SwitchCase{.line = u"--ad", .mode = UninstallMode::Window, .autoDelete = true,
                                 .closeAfterFinish = false, .removeProgramData = true},
                      SwitchCase{.line = u"--auto-delete --closeafterfinish", .mode = UninstallMode::Window,
                                 .autoDelete = true, .closeAfterFinish = true, .removeProgramData = true},
                      SwitchCase{.line = u"--AUTO-CLOSE /-keep-app-data", .mode = UninstallMode::Window,
                                 .autoDelete = false, .closeAfterFinish = true, .removeProgramData = false},
                      // What the elevated restart puts first means nothing here.
                      SwitchCase{.line = u"--alluser --force --silent --keep-app-data", .mode = UninstallMode::Silent,
                                 .autoDelete = false, .closeAfterFinish = false, .removeProgramData = false},
                      // A switch's value is not a switch of its own.
                      SwitchCase{.line = u"--language silent", .mode = UninstallMode::Window, .autoDelete = false,
                                 .closeAfterFinish = false, .removeProgramData = true},
                      SwitchCase{.line = u"-silent start keep-app-data", .mode = UninstallMode::Window,
                                 .autoDelete = false, .closeAfterFinish = false, .removeProgramData = true}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) {
      // "L3_start_silent": the line's letters and digits, so a failure names its command line.
      std::string name = "L" + std::to_string(info.index);
      for (const char16_t* c = info.param.line; *c; ++c) {
        const bool alnum = (*c >= u'a' && *c <= u'z') || (*c >= u'A' && *c <= u'Z') || (*c >= u'0' && *c <= u'9');
        if (alnum) name += static_cast<char>(*c);
        else if (name.back() != '_') name += '_';
      }
      return name;
    });

TEST_F(UninstallSwitches, NeverClearAFlagThatIsAlreadySet) {
  tvr::SetArgumentsSource([] { return tvr::TArguments(u"C:\\Temp\\u.exe", u"u.exe --silent"); });
  run.AutoDelete = true;
  run.CloseAfterFinish = true;
  ApplyUninstallSwitches(run);
  EXPECT_TRUE(run.AutoDelete);
  EXPECT_TRUE(run.CloseAfterFinish);
}

}  // namespace
