#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "system/Text.h"
#include "uninstaller/logic/AppInfo.h"
#include "uninstaller/logic/UninstallPipeline.h"

using namespace uninstaller;

namespace {

const std::u16string kInstall = u"C:\\Apps\\Pelinor\\";
const std::u16string kData = u"C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\Pelinor Desktop";

// Records every action as one line. Actions whose first word is in `raise` raise; folders in
// `refused` or `partly` answer that removal outcome.
class FakeActions final : public TUninstallActions {
 public:
  std::vector<std::string> calls;
  std::set<std::string> raise;
  std::set<std::u16string> folders{kInstall, kData};
  std::set<std::u16string> refused, partly;
  std::u16string beforeHook, afterHook;
  std::u16string userDesktop = u"user14";

  std::u16string BeforeUninstallHook() override {
    Act("before-hook");
    return beforeHook;
  }
  std::u16string AfterUninstallHook() override {
    Act("after-hook");
    return afterHook;
  }
  std::u16string UserShellFolder(int i) override { return i == 14 ? userDesktop : u"user" + tvr::IntToText(i); }
  std::u16string CommonShellFolder(int i) override { return u"common" + tvr::IntToText(i); }
  void DeleteShortcutIn(const std::u16string& f) override { Act("shortcut " + U8(f)); }
  void UnregisterAppModel(bool perUser) override { Act(std::string("unregister perUser=") + (perUser ? "1" : "0")); }
  bool DirectoryExists(const std::u16string& f) override { return folders.count(f) > 0; }
  TTreeRemoval RemoveTree(const std::u16string& f) override {
    Act("remove " + U8(f));
    if (refused.count(f)) return TTreeRemoval::Refused;
    return partly.count(f) ? TTreeRemoval::PartlyRemoved : TTreeRemoval::Removed;
  }
  void RemoveUninstallRecord(bool perUser) override { Act(std::string("record perUser=") + (perUser ? "1" : "0")); }

 private:
  static std::string U8(const std::u16string& s) { return tvr::Utf16ToUtf8(s); }
  void Act(const std::string& call) {
    calls.push_back(call);
    const std::string key = call.substr(0, call.find(' '));
    if (raise.count(key)) throw std::runtime_error("raised by " + key);
  }
};

class UninstallPipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    AppInfo = TAppInfo{};
    AppInfo.InstallPath = kInstall;
    AppInfo.AppDataPath = kData;
    AppInfo.UserInstall = true;
    UninstallError.clear();
  }
  void TearDown() override {
    AppInfo = TAppInfo{};
    UninstallError.clear();
  }
  void RunAll() {
    for (int step = 1; step <= 4; ++step) RunUninstallStep(step, actions);
  }
  FakeActions actions;
};

TEST_F(UninstallPipeline, PerUserInstallationIsUndoneInOrder) {
  RunAll();
  const std::vector<std::string> expected = {
      "before-hook",
      "shortcut user14",  // the Start-menu link goes with the registration
      "unregister perUser=1",
      "remove C:\\Apps\\Pelinor\\",
      "remove C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\Pelinor Desktop",
      "record perUser=1",
      "after-hook",
  };
  EXPECT_EQ(actions.calls, expected);
  EXPECT_EQ(UninstallError, u"");
  EXPECT_EQ(UninstallExitCode(), 0);
}

TEST_F(UninstallPipeline, AllUsersInstallationUsesTheCommonDesktopAndEveryRegistration) {
  AppInfo.UserInstall = false;
  RunAll();
  const std::vector<std::string> expected = {
      "before-hook", "shortcut common3", "unregister perUser=0", "remove C:\\Apps\\Pelinor\\",
      "remove C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\Pelinor Desktop", "record perUser=0", "after-hook",
  };
  EXPECT_EQ(actions.calls, expected);
}

TEST_F(UninstallPipeline, WhatIsAbsentOrUnnamedIsSkippedWithoutError) {
  AppInfo.InstallPath.clear();   // a record without a location
  actions.folders = {kInstall};  // and no data folder
  actions.userDesktop.clear();   // a system that names no desktop folder
  RunAll();
  const std::vector<std::string> expected = {"before-hook", "unregister perUser=1", "record perUser=1", "after-hook"};
  EXPECT_EQ(actions.calls, expected);
  EXPECT_EQ(UninstallError, u"");
}

TEST_F(UninstallPipeline, KeptDataFolderIsNotTouched) {
  AppInfo.RemoveProgramData = false;
  RunUninstallStep(2, actions);
  EXPECT_EQ(actions.calls, std::vector<std::string>{"remove C:\\Apps\\Pelinor\\"});
}

TEST_F(UninstallPipeline, StepsOutsideOneToThreeDoNothing) {
  UninstallError = u"EARLIER";
  for (int step : {0, 4, 5, -1, 100}) RunUninstallStep(step, actions);
  EXPECT_TRUE(actions.calls.empty());
  EXPECT_EQ(UninstallError, u"EARLIER");
}

// Which code one failure leaves, and that the rest of the run still happens.
struct FailureCase {
  const char* name;
  std::set<std::string> raise;
  std::set<std::u16string> refused, partly;
  std::u16string beforeHook, afterHook;
  std::u16string code;
};

class UninstallFailure : public UninstallPipeline, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UninstallFailure, LeavesItsCodeAndEveryActionStillRuns) {
  const FailureCase& c = GetParam();
  actions.raise = c.raise;
  actions.refused = c.refused;
  actions.partly = c.partly;
  actions.beforeHook = c.beforeHook;
  actions.afterHook = c.afterHook;
  RunAll();
  EXPECT_EQ(UninstallError, c.code);
  EXPECT_EQ(UninstallExitCode(), c.code.empty() ? 0 : 2);
  const std::vector<std::string> expected = {
      "before-hook", "shortcut user14", "unregister perUser=1", "remove C:\\Apps\\Pelinor\\",
      "remove " + tvr::Utf16ToUtf8(kData), "record perUser=1", "after-hook"};
  EXPECT_EQ(actions.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, UninstallFailure,
    ::testing::Values(FailureCase{"BeforeHookText", {}, {}, {}, u"NOPE", u"", u"CPI_NOPE"},
                      FailureCase{"BeforeHookRaises", {"before-hook"}, {}, {}, u"", u"", u"CPI_EXEPT"},
                      FailureCase{"AfterHookText", {}, {}, {}, u"", u"LATE", u"CPI_LATE"},
                      FailureCase{"AfterHookRaises", {"after-hook"}, {}, {}, u"", u"", u"CPI_EXEPT"},
                      FailureCase{"ShortcutLocked", {"shortcut"}, {}, {}, u"", u"", u"DELETE_SHORTCUT"},
                      FailureCase{"Unregister", {"unregister"}, {}, {}, u"", u"", u"MODEL_ID_UNREG"},
                      FailureCase{"BothRemovalsRaiseTheLastWins", {"remove"}, {}, {}, u"", u"", u"DELETE_DATA"},
                      FailureCase{"InstallFolderRefused", {}, {kInstall}, {}, u"", u"", u"DELETE_FILES"},
                      FailureCase{"DataFolderRefused", {}, {kData}, {}, u"", u"", u"DELETE_DATA"},
                      FailureCase{"FilesInUseAreNoFailure", {}, {}, {kInstall, kData}, u"", u"", u""},
                      FailureCase{"Record", {"record"}, {}, {}, u"", u"", u"REMOVE_REGISTRY"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UninstallPipeline, TheLastFailureWinsAndNothingClearsIt) {
  actions.raise = {"shortcut", "unregister", "record"};
  actions.refused = {kInstall};
  RunUninstallStep(1, actions);
  EXPECT_EQ(UninstallError, u"MODEL_ID_UNREG");
  RunUninstallStep(2, actions);
  EXPECT_EQ(UninstallError, u"DELETE_FILES");
  actions.raise.clear();
  actions.refused.clear();
  RunUninstallStep(3, actions);  // runs in full after the failures, and succeeds
  EXPECT_EQ(UninstallError, u"DELETE_FILES");
  EXPECT_EQ(actions.calls.back(), "after-hook");
}

}  // namespace
