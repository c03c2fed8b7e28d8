#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "unit/install_fixtures.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/InstallPipeline.h"
#include "setup/logic/ErrorCode.h"
#include "setup/logic/InstallerShared.h"
#include "system/PathTemplates.h"
#include "system/Text.h"

using namespace installer;
namespace errors = setup::errors;
using namespace setup;

namespace {

const std::u16string kInstall = u"C:\\Apps\\Pelinor\\";
const std::u16string kStaging = u"C:\\Apps\\Pelinor.new-abcdefghij";
const std::u16string kTemp = u"C:\\Temp\\run\\";

// Records every action as one line; actions named in `fail` answer false, those in `raise` raise.
class FakeActions final : public TInstallActions {
 public:
  std::vector<std::string> calls;
  std::set<std::string> fail;
  std::set<std::string> raise;
  std::set<std::u16string> folders{kInstall, kStaging};
  std::u16string beforeHook, afterHook;

  bool CheckPayload() override { return Act("check-payload"); }
  bool RepairInterruptedRuns(const std::u16string& f) override { return Act("repair " + U8(f)); }
  bool CheckInstallFolder(const std::u16string& f) override { return Act("check-folder " + U8(f)); }
  bool CheckFreeSpace(const std::u16string& f) override { return Act("space " + U8(f)); }
  bool CheckUpdateBase(const std::u16string& f) override { return Act("base " + U8(f)); }
  std::u16string CreateStaging(const std::u16string& f) override { return Act("stage " + U8(f)) ? kStaging : u""; }
  bool OpenPayload() override { return Act("open-payload"); }
  bool SaveResource(const std::u16string& n, const std::u16string& f) override { return Act("save " + U8(n) + " > " + U8(f)); }
  bool WriteUninstaller(const std::u16string& f) override { return Act("uninstaller > " + U8(f)); }
  bool KeepInstaller(const std::u16string& f) override { return Act("keep-installer > " + U8(f)); }
  bool ExtractPayload(const std::u16string& f) override { return Act("extract > " + U8(f)); }
  bool DirectoryExists(const std::u16string& f) override {
    calls.push_back("exists? " + U8(f));
    return folders.count(f) > 0;
  }
  bool CreateFolders(const std::u16string& f) override { return Act("mkdir " + U8(f)); }
  bool CopyToTarget(const std::u16string& a, const std::u16string& b) override { return Act("copy " + U8(a) + " > " + U8(b)); }
  bool WriteManifest(const std::u16string& f) override { return Act("manifest " + U8(f)); }
  bool SwitchIn(const std::u16string& f, const std::u16string& s) override { return Act("switch " + U8(s) + " > " + U8(f)); }
  void EndSwitch() override { calls.push_back("end-switch"); }
  void DiscardStaging(const std::u16string& s) override { calls.push_back("discard " + U8(s)); }
  void InstallIconFont(bool all) override { calls.push_back(std::string("font all=") + (all ? "1" : "0")); }
  std::u16string UserShellFolder(int i) override { return u"user" + tvr::IntToText(i); }
  std::u16string CommonShellFolder(int i) override { return u"common" + tvr::IntToText(i); }
  void CreateShortcutIn(const std::u16string& f) override { calls.push_back("shortcut " + U8(f)); }
  void RegisterAppModel(bool global) override { Act(std::string("register global=") + (global ? "1" : "0"), true); }
  void WriteUninstallRecord() override { Act("record", true); }
  std::u16string BeforeInstallHook() override {
    Act("before-hook", true);
    return beforeHook;
  }
  std::u16string AfterInstallHook() override {
    Act("after-hook", true);
    return afterHook;
  }

 private:
  static std::string U8(const std::u16string& s) { return tvr::Utf16ToUtf8(s); }
  // The key of an action is its first word (and the resource for saves).
  static std::string Key(const std::string& call) {
    const auto gt = call.find(" >");
    const auto space = call.find(' ');
    return call.rfind("save ", 0) == 0 ? call.substr(0, gt) : call.substr(0, space);
  }
  bool Act(const std::string& call, bool raising = false) {
    calls.push_back(call);
    const std::string key = Key(call);
    if (raise.count(key)) throw std::runtime_error("raised by " + key);
    if (fail.count(key)) {
      if (raising) throw std::runtime_error("failed " + key);
      return false;
    }
    return true;
  }
};

class InstallPipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    install_test::UseEmptySystem();
    AppInfo.InstallPath = kInstall;
    AppInfo.InstallPick = TInstallPick::User;
    AppInfo.AllowCreateShortcut = true;
    AppInfo.CreateDesktop = true;
    AppInfo.EnableUninstaller = true;
    AppInfo.EnableRegistry = true;
    InstallError.clear();
    StagingFolder.clear();
    TempFolder = kTemp;
  }
  void TearDown() override {
    install_test::RestoreSystem();
    TempFolder.clear();
    InstallError.clear();
    StagingFolder.clear();
  }
  void RunAll(TResourceMap map = {}) {
    for (int step = 1; step <= 5; ++step) RunInstallStep(step, actions_, map);
  }
  bool Called(const std::string& prefix) const { return Count(prefix) > 0; }
  size_t Count(const std::string& prefix) const {
    return static_cast<size_t>(std::count_if(actions_.calls.begin(), actions_.calls.end(),
                                             [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  FakeActions actions_;
};

TEST_F(InstallPipeline, FreshPerUserInstallRunsEveryActionInOrder) {
  RunAll();
  EXPECT_EQ(InstallError, u"");
  const std::vector<std::string> expected = {
      // Everything that can refuse the install looks before anything is written.
      "check-payload",
      "repair C:\\Apps\\Pelinor\\",
      "base C:\\Apps\\Pelinor\\",
      "check-folder C:\\Apps\\Pelinor\\",
      "space C:\\Apps\\Pelinor\\",
      "stage C:\\Apps\\Pelinor\\",
      "before-hook",
      "open-payload",
      "extract > C:\\Apps\\Pelinor.new-abcdefghij",
      // The staged installation is made whole before it is switched in...
      "uninstaller > C:\\Apps\\Pelinor.new-abcdefghij\\Uninstall.exe",
      "keep-installer > C:\\Apps\\Pelinor.new-abcdefghij\\Repair.exe",
      "manifest C:\\Apps\\Pelinor.new-abcdefghij",
      "switch C:\\Apps\\Pelinor.new-abcdefghij > C:\\Apps\\Pelinor\\",
      // ...and what points at it follows the switch, under its lock, the record last.
      "font all=0",
      "shortcut user14",
      "register global=0",
      "record",
      "end-switch",
      "after-hook",
      "exists? C:\\Apps\\Pelinor\\",
  };
  EXPECT_EQ(actions_.calls, expected);
  EXPECT_EQ(StagingFolder, u"") << "switched in: nothing left to discard";
}

TEST_F(InstallPipeline, AllUsersInstallUsesCommonFoldersAndGlobalRegistration) {
  AppInfo.InstallPick = TInstallPick::AllUser;
  AppInfo.CreateStartMenu = true;
  RunAll();
  EXPECT_TRUE(Called("font all=1"));
  EXPECT_TRUE(Called("shortcut common5"));  // Common Programs
  EXPECT_TRUE(Called("shortcut common3"));  // Common Desktop
  EXPECT_TRUE(Called("register global=1"));
  EXPECT_FALSE(Called("shortcut user"));
}

TEST_F(InstallPipeline, SwitchesLeaveOutTheirActionsWithoutAnError) {
  AppInfo.AllowCreateShortcut = false;  // --no-shortcuts: CreateDesktop stays as it was
  AppInfo.EnableUninstaller = false;
  AppInfo.EnableRegistry = false;
  RunAll();
  EXPECT_EQ(InstallError, u"");
  EXPECT_FALSE(Called("shortcut"));
  EXPECT_FALSE(Called("uninstaller"));
  EXPECT_FALSE(Called("record"));
  EXPECT_TRUE(Called("register"));  // the app registration still runs
}

TEST_F(InstallPipeline, EmptyInstallPathIsNeitherPreparedNorVerified) {
  AppInfo.InstallPath.clear();
  RunAll();
  EXPECT_FALSE(Called("repair"));
  EXPECT_FALSE(Called("stage"));
  EXPECT_FALSE(Called("extract"));
  EXPECT_FALSE(Called("exists?"));
  EXPECT_TRUE(Called("before-hook"));
  EXPECT_EQ(InstallError, errors::kUnzipInstallDir) << "nowhere to extract to";
}

// The dry run makes step 1's checks through the one list: the same checks in the same order, and
// the code the install would leave. Where the install stops at the first failure, the dry run
// goes on with every check that does not look at a folder already refused.
TEST_F(InstallPipeline, TheDryRunMakesStepOnesChecksAndLeavesItsCode) {
  struct Case {
    const char* name;
    std::set<std::string> fail, raise;
    std::u16string code;
    std::vector<std::string> dryRunChecks;
  };
  const std::string payload = "check-payload", repair = "repair " + tvr::Utf16ToUtf8(kInstall),
                    base = "base " + tvr::Utf16ToUtf8(kInstall), folder = "check-folder " + tvr::Utf16ToUtf8(kInstall), space = "space " + tvr::Utf16ToUtf8(kInstall);
  const Case cases[] = {
      {.name = "AllPass", .code = u"", .dryRunChecks = {payload, repair, base, folder, space}},
      {.name = "PayloadRefused", .fail = {"check-payload"}, .code = errors::kUnzipInstallDir,
       .dryRunChecks = {payload, repair, base, folder, space}},
      {.name = "RepairFails", .fail = {"repair"}, .code = errors::kCreateDir, .dryRunChecks = {payload, repair}},
      // An update over another version: the folder is not judged further.
      {.name = "NotTheUpdatesBase", .fail = {"base"}, .code = errors::kUpdateBase, .dryRunChecks = {payload, repair, base}},
      {.name = "FolderCheckRaises", .raise = {"check-folder"}, .code = errors::kCreateDir,
       .dryRunChecks = {payload, repair, base, folder}},
      {.name = "DiskSpace", .fail = {"space"}, .code = errors::kDiskSpace,
       .dryRunChecks = {payload, repair, base, folder, space}},
      {.name = "FirstFailureDecides", .fail = {"check-payload", "space"}, .code = errors::kUnzipInstallDir,
       .dryRunChecks = {payload, repair, base, folder, space}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallError.clear();
    StagingFolder.clear();
    FakeActions install;
    install.fail = c.fail;
    install.raise = c.raise;
    RunInstallStep(1, install, {});
    FakeActions dryRun;
    dryRun.fail = c.fail;
    dryRun.raise = c.raise;
    EXPECT_EQ(RunInstallChecks(dryRun, kInstall, TCheckRun::ReportAll), c.code);
    EXPECT_EQ(InstallError, c.code);
    EXPECT_EQ(dryRun.calls, c.dryRunChecks);
    // Up to the first failure the install made the same checks, and stopped there.
    const auto stop = std::find_if(install.calls.begin(), install.calls.end(), [](const std::string& call) {
      return call.rfind("stage", 0) == 0 || call == "before-hook";
    });
    const std::vector<std::string> installChecks(install.calls.begin(), stop);
    if (c.code.empty()) {
      EXPECT_EQ(installChecks, c.dryRunChecks) << "every check of step 1 is in the dry run";
    } else {
      ASSERT_FALSE(installChecks.empty());
      EXPECT_TRUE(std::equal(installChecks.begin(), installChecks.end(), c.dryRunChecks.begin()));
      EXPECT_TRUE(c.fail.count(installChecks.back().substr(0, installChecks.back().find(' '))) ||
                  c.raise.count(installChecks.back().substr(0, installChecks.back().find(' '))))
          << "the install stops at the first check that fails";
    }
  }
  StagingFolder.clear();
}

struct FailureCase {
  const char* name;
  std::set<std::string> fail, raise;
  std::u16string beforeHook, afterHook;
  bool folderGoneAtEnd;
  std::u16string code;
  std::vector<std::string> stillCalled, notCalled;
};

class InstallFailures : public InstallPipeline, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InstallFailures, LeaveTheirCodeAndStopOrGoOnAsTheStepSays) {
  const FailureCase& c = GetParam();
  actions_.fail = c.fail;
  actions_.raise = c.raise;
  actions_.beforeHook = c.beforeHook;
  actions_.afterHook = c.afterHook;
  if (c.folderGoneAtEnd) actions_.folders.clear();
  RunAll();
  EXPECT_EQ(tvr::Utf16ToUtf8(InstallError), tvr::Utf16ToUtf8(c.code));
  for (const auto& s : c.stillCalled) EXPECT_TRUE(Called(s)) << s;
  for (const auto& s : c.notCalled) EXPECT_FALSE(Called(s)) << s;
}

const std::string kWriteUninstaller = "uninstaller";
const std::string kDiscard = "discard C:\\Apps\\Pelinor.new-abcdefghij";

INSTANTIATE_TEST_SUITE_P(
    Codes, InstallFailures,
    ::testing::Values(
        // Refusals in step 1 write nothing; the hook runs also after them.
        FailureCase{.name = "PayloadRefused", .fail = {"check-payload"}, .code = errors::kUnzipInstallDir,
                    .stillCalled = {"before-hook"},
                    .notCalled = {"exists?", "repair", "stage", "open-payload", "extract", "record", "discard"}},
        // A failed fresh install leaves no folder: the code of the failure stays.
        FailureCase{.name = "PayloadRefusedFolderMissing", .fail = {"check-payload"}, .folderGoneAtEnd = true,
                    .code = errors::kUnzipInstallDir, .notCalled = {"stage"}},
        FailureCase{.name = "RepairFails", .fail = {"repair"}, .code = errors::kCreateDir,
                    .stillCalled = {"before-hook"}, .notCalled = {"check-folder", "stage"}},
        FailureCase{.name = "FolderNotOurs", .fail = {"check-folder"}, .code = errors::kCreateDir,
                    .stillCalled = {"before-hook"},
                    .notCalled = {"exists?", "space", "stage", "extract", "register", "record", "discard"}},
        FailureCase{.name = "FolderNotOursThenFolderMissing", .fail = {"check-folder"}, .folderGoneAtEnd = true,
                    .code = errors::kCreateDir, .notCalled = {"stage"}},
        FailureCase{.name = "FolderCheckRaises", .raise = {"check-folder"}, .code = errors::kCreateDir,
                    .stillCalled = {"before-hook"}, .notCalled = {"extract"}},
        FailureCase{.name = "DiskSpace", .fail = {"space"}, .code = errors::kDiskSpace, .stillCalled = {"before-hook"},
                    .notCalled = {"stage", "extract", "discard"}},
        FailureCase{.name = "StagingNotCreated", .fail = {"stage"}, .code = errors::kCreateDir,
                    .stillCalled = {"before-hook"}, .notCalled = {"extract", "discard"}},
        FailureCase{.name = "StagingRaises", .raise = {"stage"}, .code = errors::kCreateDir,
                    .stillCalled = {"before-hook"}, .notCalled = {"extract", "discard"}},
        // From here on a staging folder exists: every failure before the switch discards it.
        FailureCase{.name = "BeforeHookText", .beforeHook = u"No disk", .code = u"CPI_No disk",
                    .stillCalled = {kDiscard}, .notCalled = {"open-payload"}},
        FailureCase{.name = "BeforeHookRaises", .raise = {"before-hook"}, .code = errors::kHookRaised,
                    .stillCalled = {kDiscard}, .notCalled = {"open-payload"}},
        FailureCase{.name = "OpenPayload", .fail = {"open-payload"}, .code = errors::kSaveInstallDir,
                    .stillCalled = {kDiscard}, .notCalled = {"extract", "register"}},
        FailureCase{.name = "OpenPayloadRaises", .raise = {"open-payload"}, .code = errors::kSaveInstallDir,
                    .stillCalled = {kDiscard}, .notCalled = {"extract"}},
        FailureCase{.name = "Extract", .fail = {"extract"}, .code = errors::kUnzipInstallDir, .stillCalled = {kDiscard},
                    .notCalled = {"exists?", "switch", "font", "shortcut", "register", "record", "after-hook"}},
        // No manifest after it: over a damaged resource the manifest fails too and its code would hide this one.
        FailureCase{.name = "Uninstaller", .fail = {kWriteUninstaller}, .code = errors::kExtractUninstaller,
                    .stillCalled = {kDiscard, "after-hook"},
                    .notCalled = {"manifest", "switch", "shortcut", "register", "record"}},
        // The kept installer comes with the uninstaller and fails as it does.
        FailureCase{.name = "KeptInstaller", .fail = {"keep-installer"}, .code = errors::kExtractUninstaller,
                    .stillCalled = {kDiscard, "after-hook"}, .notCalled = {"manifest", "switch", "record"}},
        FailureCase{.name = "Manifest", .fail = {"manifest"}, .code = errors::kCreateManifest,
                    .stillCalled = {kDiscard, "after-hook"}, .notCalled = {"switch", "record"}},
        FailureCase{.name = "ManifestRaises", .raise = {"manifest"}, .code = errors::kCreateManifest,
                    .stillCalled = {kDiscard}, .notCalled = {"switch"}},
        // A switch that fails has left the previous installation as it was: nothing points anywhere new.
        FailureCase{.name = "Switch", .fail = {"switch"}, .code = errors::kCreateDir,
                    .stillCalled = {kDiscard, "after-hook"},
                    .notCalled = {"font", "shortcut", "register", "record", "end-switch"}},
        FailureCase{.name = "SwitchRaises", .raise = {"switch"}, .code = errors::kCreateDir, .stillCalled = {kDiscard},
                    .notCalled = {"record"}},
        // After the switch the new installation stays; the items after it are independent.
        FailureCase{.name = "Register", .fail = {"register"}, .code = errors::kModelIdReg,
                    .stillCalled = {"record", "end-switch", "after-hook"}, .notCalled = {"discard"}},
        FailureCase{.name = "RegisterAndRecordLaterWins", .fail = {"register", "record"},
                    .code = errors::kCreateRegistry, .stillCalled = {"end-switch", "after-hook"},
                    .notCalled = {"discard"}},
        FailureCase{.name = "AfterHookText", .afterHook = u"Late", .code = u"CPI_Late", .stillCalled = {"record"},
                    .notCalled = {"discard"}},
        FailureCase{.name = "AfterHookRaises", .raise = {"after-hook"}, .code = errors::kHookRaised,
                    .notCalled = {"discard"}},
        FailureCase{.name = "FolderGone", .folderGoneAtEnd = true, .code = errors::kFinalNotFound,
                    .stillCalled = {"record"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The staging folder is discarded once, by the step that failed, and never by a later one.
TEST_F(InstallPipeline, StagingIsDiscardedOnceByTheFailingStep) {
  actions_.fail = {"extract"};
  for (int step = 1; step <= 3; ++step) RunInstallStep(step, actions_, {});
  EXPECT_EQ(actions_.calls.back(), kDiscard);
  EXPECT_EQ(StagingFolder, u"");
  RunInstallStep(4, actions_, {});
  RunInstallStep(5, actions_, {});
  EXPECT_EQ(Count("discard"), 1u);
}

TEST_F(InstallPipeline, AnEarlierCodeStopsStepsOneToFourAndStays) {
  InstallError = errors::kSaveEula;
  for (int step = 1; step <= 4; ++step) RunInstallStep(step, actions_, {});
  EXPECT_TRUE(actions_.calls.empty());
  actions_.folders.clear();
  RunInstallStep(5, actions_, {});
  EXPECT_EQ(InstallError, errors::kSaveEula) << "a folder missing after a failure is the rolled-back state";
  InstallError.clear();
  RunInstallStep(5, actions_, {});
  EXPECT_EQ(InstallError, errors::kFinalNotFound);
}

TEST_F(InstallPipeline, StepNumbersOutsideOneToFiveDoNothing) {
  for (int step : {-1, 0, 6, 100}) RunInstallStep(step, actions_, {});
  EXPECT_TRUE(actions_.calls.empty());
  EXPECT_EQ(InstallError, u"");
}

// A map of our own: the configuration's is empty.
const std::array<TResourceMapEntry, 4> kMap = {{
    {u"RES_A", u"%installdir%\\extra\\a.dat"},
    {u"RES_B", u"%INSTALLDIR%\\b.dat"},
    {u"RES_C", u"%installdir%\\deep\\er\\c.dat"},
    {u"RES_D", u"D:\\Shared\\d.dat"},
}};

// Files for the install folder are staged with the payload; others go where they are meant to.
TEST_F(InstallPipeline, ResourceMapIsSavedToTempAndCopiedToExpandedTargets) {
  actions_.folders.insert(u"D:\\Shared");
  RunAll(kMap);
  EXPECT_EQ(InstallError, u"");
  for (const char* call : {"save RES_A > C:\\Temp\\run\\RES_A", "save RES_B > C:\\Temp\\run\\RES_B",
                           "save RES_C > C:\\Temp\\run\\RES_C", "mkdir C:\\Apps\\Pelinor.new-abcdefghij\\extra",
                           "copy C:\\Temp\\run\\RES_A > C:\\Apps\\Pelinor.new-abcdefghij\\extra\\a.dat",
                           "copy C:\\Temp\\run\\RES_B > C:\\Apps\\Pelinor.new-abcdefghij\\b.dat",
                           "mkdir C:\\Apps\\Pelinor.new-abcdefghij\\deep\\er",
                           "copy C:\\Temp\\run\\RES_C > C:\\Apps\\Pelinor.new-abcdefghij\\deep\\er\\c.dat",
                           "copy C:\\Temp\\run\\RES_D > D:\\Shared\\d.dat"}) {
    EXPECT_TRUE(Called(call)) << call;
  }
  EXPECT_EQ(Count("mkdir C:\\Apps\\Pelinor.new-abcdefghij\\extra"), 1u);
  EXPECT_FALSE(Called("mkdir D:")) << "an existing folder is not created again";
  EXPECT_FALSE(Called("mkdir C:\\Apps\\Pelinor\\")) << "nothing goes into the install folder before the switch";
}

TEST_F(InstallPipeline, ResourceMapSaveFailureGoesOnWithTheNextPair) {
  actions_.fail = {"save RES_A"};
  RunInstallStep(1, actions_, kMap);
  RunInstallStep(2, actions_, kMap);
  EXPECT_EQ(InstallError, errors::kSaveResMap);
  EXPECT_TRUE(Called("save RES_B"));
  EXPECT_TRUE(Called("save RES_C"));
}

TEST_F(InstallPipeline, ResourceMapCopyFailureGoesOnButFolderFailureStops) {
  actions_.fail = {"copy"};
  StagingFolder = kStaging;
  RunInstallStep(3, actions_, kMap);
  EXPECT_EQ(InstallError, errors::kUnzipResMap);
  EXPECT_TRUE(Called("copy C:\\Temp\\run\\RES_C"));

  actions_.calls.clear();
  actions_.fail = {"mkdir"};
  InstallError.clear();
  StagingFolder = kStaging;
  RunInstallStep(3, actions_, kMap);
  EXPECT_EQ(InstallError, errors::kUnzipResMapDir);
  EXPECT_FALSE(Called("copy")) << "the remaining pairs are not handled";
  EXPECT_FALSE(Called("mkdir C:\\Apps\\Pelinor.new-abcdefghij\\deep"));
}

}  // namespace
