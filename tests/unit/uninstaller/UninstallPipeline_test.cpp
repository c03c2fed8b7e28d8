#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "setup/logic/ErrorCode.h"
#include "system/PathTemplates.h"
#include "system/Text.h"
#include "uninstaller/logic/UninstallFlow.h"
#include "uninstaller/logic/UninstallPipeline.h"
#include "uninstaller/logic/UninstallRun.h"

using namespace uninstaller;
using setup::TFolderHolds;
using setup::TFolderVerdict;
namespace errors = setup::errors;

namespace {

const std::u16string kInstall = u"C:\\Apps\\Pelinor\\";
const std::u16string kData = u"C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\Pelinor Desktop";

// Records every action as one line. Actions whose first word is in `raise` raise; folders in
// `refused` or `partly` answer that removal outcome; `holds` says what a folder holds (ours
// when not named).
class FakeActions final : public TUninstallActions {
 public:
  std::vector<std::string> calls;
  std::vector<std::u16string> lines;
  std::set<std::string> raise;
  std::set<std::u16string> folders{kInstall, kData};
  std::set<std::u16string> refused, partly;
  std::set<std::u16string> held;  // removed but for the emptied folder itself, which another program keeps
  std::vector<std::u16string> kept;  // what the installation's removal leaves on purpose
  std::map<std::u16string, TFolderVerdict> holds;
  std::u16string beforeHook, afterHook;
  std::u16string userDesktop = u"user14";
  std::optional<setup::TInstallManifest> manifest;  // none: from before manifests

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
  TFolderVerdict JudgeInstallFolder(const std::u16string& f) override {
    Act("judge " + U8(f));
    const auto it = holds.find(f);
    return it == holds.end() ? TFolderVerdict{TFolderHolds::OurInstallation, {}} : it->second;
  }
  std::optional<setup::TInstallManifest> ReadManifest(const std::u16string&) override { return manifest; }
  bool DirectoryExists(const std::u16string& f) override { return folders.count(f) > 0; }
  TTreeRemovalResult RemoveTree(const std::u16string& f, bool installation) override {
    Act(std::string(installation ? "remove-installation " : "remove ") + U8(f));
    if (refused.count(f)) return {TTreeRemoval::Refused, {}, u"a protected folder"};
    if (partly.count(f)) return {TTreeRemoval::PartlyRemoved, f + u"in use.exe", {}, installation ? kept : std::vector<std::u16string>{}};
    return {TTreeRemoval::Removed, {}, {}, installation ? kept : std::vector<std::u16string>{},
            held.count(f) ? f : std::u16string()};
  }
  void RemoveFolderIfEmpty(const std::u16string& f) override { Act("rmdir-if-empty " + U8(f)); }
  void RemoveUninstallRecord(bool perUser) override { Act(std::string("record perUser=") + (perUser ? "1" : "0")); }
  void Log(const std::u16string& line) override { lines.push_back(line); }

 private:
  static std::string U8(const std::u16string& s) { return tvr::Utf16ToUtf8(s); }
  void Act(const std::string& call) {
    calls.push_back(call);
    const std::string key = call.substr(0, call.find(' '));
    if (raise.count(key)) throw std::runtime_error("raised by " + key);
  }
};

// Without a manifest that names folders above, only the installers' temporary root.
const std::vector<std::string> kFinishUp = {
    "rmdir-if-empty C:\\Users\\u\\AppData\\Local\\Temp\\tavrinsoft\\installer",
    "rmdir-if-empty C:\\Users\\u\\AppData\\Local\\Temp\\tavrinsoft",
};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

class UninstallPipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    tvr::PathSources sources;
    sources.environment = [](std::u16string_view name) -> std::optional<std::u16string> {
      const std::map<std::u16string, std::u16string> env = {
          {u"PROGRAMFILES", u"C:\\Program Files"}, {u"LOCALAPPDATA", u"C:\\Users\\u\\AppData\\Local"},
          {u"APPDATA", u"C:\\Users\\u\\AppData\\Roaming"}, {u"TEMP", u"C:\\Users\\u\\AppData\\Local\\Temp"}};
      const auto it = env.find(tvr::UpperAscii(name));
      return it == env.end() ? std::nullopt : std::optional(it->second);
    };
    sources.shellFolders = [](bool) { return std::vector<std::pair<std::u16string, std::u16string>>{}; };
    tvr::SetPathSources(sources);
  }
  void TearDown() override { tvr::ResetPathSources(); }
  // A fresh run of a per-user installation and fresh actions, for the next case.
  void Fresh() {
    run = PerUserRun();
    actions = FakeActions{};
  }
  static TUninstallRun PerUserRun() {
    TUninstallRun fresh;
    fresh.AppInfo.InstallPath = kInstall;
    fresh.AppInfo.AppDataPath = kData;
    fresh.AppInfo.UserInstall = true;
    return fresh;
  }
  void RunAll() {
    for (int step = 1; step <= 4; ++step) RunUninstallStep(run, step, actions);
  }
  bool Logged(std::u16string_view start) const {
    for (const auto& l : actions.lines)
      if (tvr::StartsWith(l, start)) return true;
    return false;
  }
  TUninstallRun run = PerUserRun();
  FakeActions actions;
};

TEST_F(UninstallPipeline, PerUserInstallationIsUndoneInOrder) {
  RunAll();
  const std::vector<std::string> expected = Then(
      {
          "judge C:\\Apps\\Pelinor\\",
          "before-hook",
          "shortcut user14",  // the Start-menu link goes with the registration
          "unregister perUser=1",
          "remove-installation C:\\Apps\\Pelinor\\",
          "remove C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\Pelinor Desktop",
          "record perUser=1",
          "after-hook",
      },
      kFinishUp);
  EXPECT_EQ(actions.calls, expected);
  EXPECT_EQ(run.UninstallError, u"");
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_TRUE(run.UninstallOutcome.left.empty());
  EXPECT_TRUE(actions.lines.empty());
}

TEST_F(UninstallPipeline, AllUsersInstallationUsesTheCommonDesktopAndEveryRegistration) {
  run.AppInfo.UserInstall = false;
  RunAll();
  const std::vector<std::string> expected = Then(
      {
          "judge C:\\Apps\\Pelinor\\", "before-hook", "shortcut common3", "unregister perUser=0",
          "remove-installation C:\\Apps\\Pelinor\\",
          "remove C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\Pelinor Desktop", "record perUser=0", "after-hook",
      },
      kFinishUp);
  EXPECT_EQ(actions.calls, expected);
}

TEST_F(UninstallPipeline, AbsentFoldersAreSkippedAndTheRecordGoes) {
  actions.folders.clear();       // the user deleted the install folder; no data folder
  actions.userDesktop.clear();   // a system that names no desktop folder
  RunAll();
  EXPECT_EQ(actions.calls,
            Then({"judge C:\\Apps\\Pelinor\\", "before-hook", "unregister perUser=1", "record perUser=1", "after-hook"},
                 kFinishUp));
  EXPECT_EQ(run.UninstallError, u"");
}

TEST_F(UninstallPipeline, KeptDataFolderIsNotTouched) {
  run.AppInfo.RemoveProgramData = false;
  RunUninstallStep(run, 1, actions);
  actions.calls.clear();
  RunUninstallStep(run, 2, actions);
  EXPECT_EQ(actions.calls, std::vector<std::string>{"remove-installation C:\\Apps\\Pelinor\\"});
}

TEST_F(UninstallPipeline, StepsOutsideOneToFourDoNothing) {
  run.UninstallError = u"EARLIER";
  for (int step : {0, 5, -1, 100}) RunUninstallStep(run, step, actions);
  EXPECT_TRUE(actions.calls.empty());
  EXPECT_EQ(run.UninstallError, u"EARLIER");
}

// A record that names a folder of the user's, another product's or none at all: nothing is
// touched (not even a shortcut, which may belong to the real installation), the record stays,
// and the console says why.
TEST_F(UninstallPipeline, AFolderThatIsNotOursIsLeftWholeWithTheRecord) {
  struct Case {
    const char* name;
    std::u16string installPath;
    std::optional<TFolderVerdict> holds;
  };
  const Case cases[] = {
      {"documents", u"C:\\Users\\u\\Documents\\", TFolderVerdict{TFolderHolds::SomethingElse, u"it holds no installation"}},
      {"refused", u"C:\\Windows\\", TFolderVerdict{TFolderHolds::SomethingElse, u"it is a protected folder"}},
      {"no location", u"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    run.AppInfo.InstallPath = c.installPath;
    if (c.holds) actions.holds[c.installPath] = *c.holds;
    RunAll();
    for (const std::string& call : actions.calls) EXPECT_EQ(call.rfind("judge ", 0), 0u) << call;
    EXPECT_EQ(run.UninstallError, errors::kDeleteFiles);
    EXPECT_EQ(run.ExitCode(), 2);
    EXPECT_TRUE(run.UninstallOutcome.refused);
    ASSERT_EQ(run.UninstallOutcome.left.size(), 1u);
    EXPECT_TRUE(run.UninstallOutcome.left[0].notOurs);
    EXPECT_EQ(run.UninstallOutcome.left[0].path, c.installPath);
    EXPECT_TRUE(Logged(u"(!) The recorded folder does not hold this application: " + c.installPath + u" ("));
    EXPECT_TRUE(Logged(u"(!) Nothing was removed and the uninstall record is kept"));
  }
}

// Success means done: a file that stays is a failure that names it, and the record stays so a
// second run can finish; a shortcut that stays is named too, and the record goes all the same.
TEST_F(UninstallPipeline, WhatStaysIsNamedAndOnlyInstallFilesKeepTheRecord) {
  actions.partly = {kInstall};
  RunAll();
  EXPECT_EQ(run.UninstallError, errors::kDeleteFiles);
  ASSERT_EQ(run.UninstallOutcome.left.size(), 1u);
  EXPECT_EQ(run.UninstallOutcome.left[0].path, kInstall + u"in use.exe");
  EXPECT_TRUE(Logged(u"(!) Not deleted: " + kInstall + u"in use.exe"));
  EXPECT_TRUE(Logged(u"(!) The uninstall record is kept"));
  EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "record perUser=1"), 0);

  Fresh();
  actions.raise = {"shortcut"};
  RunAll();
  EXPECT_EQ(run.UninstallError, errors::kDeleteShortcut);
  ASSERT_EQ(run.UninstallOutcome.left.size(), 1u);
  EXPECT_EQ(run.UninstallOutcome.left[0].path, u"user14\\Pelinor.lnk");
  EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "record perUser=1"), 1);

  Fresh();
  actions.partly = {kData};
  RunAll();
  EXPECT_EQ(run.UninstallError, errors::kDeleteData);
  EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "record perUser=1"), 1)
      << "the data folder is not what the record describes";
}

// What the installation's manifest does not list stays: named, and no failure. The record goes
// as after a complete removal, and the result is success.
TEST_F(UninstallPipeline, WhatTheManifestDoesNotListIsKeptNamedAndNoFailure) {
  actions.kept = {kInstall + u"settings.json", kInstall + u"backup"};
  RunAll();
  EXPECT_EQ(run.UninstallError, u"");
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.UninstallOutcome.kept, actions.kept);
  EXPECT_TRUE(run.UninstallOutcome.left.empty());
  EXPECT_TRUE(Logged(u"(!) Kept, not installed by Pelinor Desktop: " + kInstall + u"settings.json"));
  EXPECT_TRUE(Logged(u"(!) Kept, not installed by Pelinor Desktop: " + kInstall + u"backup"));
  EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "record perUser=1"), 1);
  EXPECT_EQ(KeptText(run.UninstallOutcome.kept, u"K:"),
            u"K:\r\n" + kInstall + u"settings.json\r\n" + kInstall + u"backup");

  // Beside a file of ours that stays, the kept ones are named too, and the record stays.
  Fresh();
  actions.kept = {kInstall + u"settings.json"};
  actions.partly = {kInstall};
  RunAll();
  EXPECT_EQ(run.UninstallError, errors::kDeleteFiles);
  EXPECT_EQ(run.UninstallOutcome.kept.size(), 1u);
  EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "record perUser=1"), 0);
}

// Only the emptied install folder stays, kept by another program (a prompt whose current folder it
// is): the uninstall is complete, the record goes, one line says why the folder is still there.
// Such a data folder is no concern of the result.
TEST_F(UninstallPipeline, AnEmptiedInstallFolderThatAnotherProgramKeepsIsNoFailure) {
  actions.held = {kInstall, kData};
  RunAll();
  EXPECT_EQ(run.UninstallError, u"");
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_TRUE(run.UninstallOutcome.left.empty());
  EXPECT_EQ(run.UninstallOutcome.emptyFolderStays, kInstall);
  EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "record perUser=1"), 1);
  EXPECT_EQ(std::count(actions.lines.begin(), actions.lines.end(), EmptyFolderStaysLine(kInstall)), 1);
  EXPECT_EQ(ResultPage(run.UninstallError), PageSuccess);
}

// An elevated run works in folders of its own and touches no name in the user's temporary folder.
TEST_F(UninstallPipeline, AnElevatedRunLeavesTheUsersTemporaryFolderAlone) {
  actions.manifest = setup::TInstallManifest{};
  actions.manifest->dataParents = {u"C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\"};
  run.IsAdmin = true;
  RunAll();
  for (const std::string& call : actions.calls) EXPECT_EQ(call.find("Temp"), std::string::npos) << call;
  EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(),
                       "rmdir-if-empty C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\"),
            1);
}

// Step 4 removes (when empty) the folders above the install and data folders that the manifest
// says the installation made, innermost first, and no other: not the publisher's folders of the
// configured roots, which may have been there before, nor a recorded folder that is not above
// the data folder.
TEST_F(UninstallPipeline, OnlyTheFoldersAboveThatTheInstallationMadeAreRemoved) {
  actions.manifest = setup::TInstallManifest{};
  actions.manifest->folder = kInstall;
  actions.manifest->parents = {u"C:\\Apps\\"};
  actions.manifest->dataParents = {u"C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\",
                                   u"C:\\Users\\u\\AppData\\Roaming\\",  // a known folder: the action refuses it
                                   u"C:\\Elsewhere\\", u"D:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\"};
  RunAll();
  const std::vector<std::string> tail(actions.calls.end() - 5, actions.calls.end());
  EXPECT_EQ(tail, Then({"rmdir-if-empty C:\\Users\\u\\AppData\\Roaming\\Tavrin Software\\",
                        "rmdir-if-empty C:\\Users\\u\\AppData\\Roaming\\", "rmdir-if-empty C:\\Apps\\"},
                       kFinishUp));
  for (const std::string& call : actions.calls) {
    EXPECT_EQ(call.find("Elsewhere"), std::string::npos) << call;
    EXPECT_EQ(call.find("D:"), std::string::npos) << call;
  }
  // A folder that is not ours is left whole, and so is every folder above it.
  run.UninstallOutcome = {};
  actions.calls.clear();
  actions.holds[kInstall] = {TFolderHolds::SomethingElse, u"another product"};
  RunAll();
  for (const std::string& call : actions.calls) EXPECT_EQ(call.find("rmdir"), std::string::npos) << call;
}

// Which code one failure leaves, and that the rest of the run still happens.
struct FailureCase {
  const char* name;
  std::set<std::string> raise;
  std::set<std::u16string> refused;
  std::u16string beforeHook, afterHook;
  std::u16string code;
  bool recordRemoved;
};

class UninstallFailure : public UninstallPipeline, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UninstallFailure, LeavesItsCodeAndEveryActionStillRuns) {
  const FailureCase& c = GetParam();
  actions.raise = c.raise;
  actions.refused = c.refused;
  actions.beforeHook = c.beforeHook;
  actions.afterHook = c.afterHook;
  RunAll();
  EXPECT_EQ(run.UninstallError, c.code);
  EXPECT_EQ(run.ExitCode(), c.code.empty() ? 0 : 2);
  std::vector<std::string> expected = {
      "judge C:\\Apps\\Pelinor\\", "before-hook", "shortcut user14", "unregister perUser=1",
      "remove-installation C:\\Apps\\Pelinor\\", "remove " + tvr::Utf16ToUtf8(kData)};
  if (c.recordRemoved) expected.push_back("record perUser=1");
  expected.push_back("after-hook");
  EXPECT_EQ(actions.calls, Then(expected, kFinishUp));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, UninstallFailure,
    ::testing::Values(FailureCase{.name = "BeforeHookText", .beforeHook = u"NOPE", .code = u"CPI_NOPE",
                                  .recordRemoved = true},
                      FailureCase{.name = "BeforeHookRaises", .raise = {"before-hook"}, .code = errors::kHookRaised,
                                  .recordRemoved = true},
                      FailureCase{.name = "AfterHookText", .afterHook = u"LATE", .code = u"CPI_LATE",
                                  .recordRemoved = true},
                      FailureCase{.name = "AfterHookRaises", .raise = {"after-hook"}, .code = errors::kHookRaised,
                                  .recordRemoved = true},
                      FailureCase{.name = "ShortcutLocked", .raise = {"shortcut"}, .code = errors::kDeleteShortcut,
                                  .recordRemoved = true},
                      FailureCase{.name = "Unregister", .raise = {"unregister"}, .code = errors::kModelIdUnreg,
                                  .recordRemoved = true},
                      FailureCase{.name = "BothRemovalsRaiseTheLastWins", .raise = {"remove-installation", "remove"},
                                  .code = errors::kDeleteData, .recordRemoved = false},
                      FailureCase{.name = "InstallFolderRefused", .refused = {kInstall}, .code = errors::kDeleteFiles,
                                  .recordRemoved = false},
                      FailureCase{.name = "DataFolderRefused", .refused = {kData}, .code = errors::kDeleteData,
                                  .recordRemoved = true},
                      FailureCase{.name = "Record", .raise = {"record"}, .code = errors::kRemoveRegistry,
                                  .recordRemoved = true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UninstallPipeline, TheLastFailureWinsAndNothingClearsIt) {
  actions.raise = {"shortcut", "unregister", "record"};
  RunUninstallStep(run, 1, actions);
  EXPECT_EQ(run.UninstallError, errors::kModelIdUnreg);
  actions.refused = {kInstall};
  RunUninstallStep(run, 2, actions);
  EXPECT_EQ(run.UninstallError, errors::kDeleteFiles);
  actions.raise.clear();
  actions.refused.clear();
  RunUninstallStep(run, 3, actions);  // runs after the failures; the record stays with the files
  EXPECT_EQ(run.UninstallError, errors::kDeleteFiles);
  EXPECT_EQ(actions.calls.back(), "after-hook");
}

// The error page's text: a folder that is not ours says so; files left are listed, a few of them.
TEST(UninstallLeftovers, ErrorPageText) {
  EXPECT_EQ(LeftoverText({}, u"N:", u"L:"), u"");
  EXPECT_EQ(LeftoverText({{false, u"a.lnk"}, {true, u"C:\\Docs\\"}}, u"N:", u"L:"), u"N:\r\nC:\\Docs\\");
  EXPECT_EQ(LeftoverText({{false, u"a.lnk"}, {false, u"b.exe"}}, u"N:", u"L:"), u"L:\r\na.lnk\r\nb.exe");
  EXPECT_EQ(LeftoverText({{false, u"1"}, {false, u"2"}, {false, u"3"}, {false, u"4"}}, u"N:", u"L:"),
            u"L:\r\n1\r\n2\r\n3\r\n\u2026");
}

}  // namespace
