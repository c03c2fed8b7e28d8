#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "install_fixtures.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/InstallPipeline.h"
#include "setup/logic/InstallerShared.h"
#include "system/PathTemplates.h"
#include "system/Text.h"

using namespace installer;

namespace {

constexpr char16_t kPayload[] = u"R7933dfa03b67439bb12448cd66650d52";
constexpr char16_t kUninstaller[] = u"R4b292986746d4dbd838679042a140494";
const std::u16string kInstall = u"C:\\Apps\\Pelinor\\";
const std::u16string kTemp = u"C:\\Temp\\run\\";

// Records every action as one line; actions named in `fail` answer false, those in `raise` raise.
class FakeActions final : public TInstallActions {
 public:
  std::vector<std::string> calls;
  std::set<std::string> fail;
  std::set<std::string> raise;
  std::set<std::u16string> folders{kInstall};
  std::u16string beforeHook, afterHook;

  bool CheckPayload() override { return Act("check-payload"); }
  bool PrepareFolder(const std::u16string& f) override { return Act("prepare " + U8(f)); }
  bool WriteManifest(bool withFiles) override { return Act(std::string("manifest files=") + (withFiles ? "1" : "0")); }
  bool SaveResource(const std::u16string& n, const std::u16string& f) override { return Act("save " + U8(n) + " > " + U8(f)); }
  bool ExtractZip(const std::u16string& z, const std::u16string& f) override { return Act("extract " + U8(z) + " > " + U8(f)); }
  bool DirectoryExists(const std::u16string& f) override {
    calls.push_back("exists? " + U8(f));
    return folders.count(f) > 0;
  }
  bool CreateFolders(const std::u16string& f) override { return Act("mkdir " + U8(f)); }
  bool CopyToTarget(const std::u16string& a, const std::u16string& b) override { return Act("copy " + U8(a) + " > " + U8(b)); }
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
  // The key of an action is its first word (and the resource for saves, the kind of manifest).
  static std::string Key(const std::string& call) {
    const auto gt = call.find(" >");
    const auto space = call.find(' ');
    if (call.rfind("manifest ", 0) == 0) return call;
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
    TempFolder = kTemp;
  }
  void TearDown() override {
    install_test::RestoreSystem();
    TempFolder.clear();
    InstallError.clear();
  }
  void RunAll(TResourceMap map = {}) {
    for (int step = 1; step <= 5; ++step) RunInstallStep(step, actions_, map);
  }
  bool Called(const std::string& prefix) const {
    for (const auto& c : actions_.calls)
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }
  FakeActions actions_;
};

TEST_F(InstallPipeline, FreshPerUserInstallRunsEveryActionInOrder) {
  RunAll();
  EXPECT_EQ(InstallError, u"");
  const std::vector<std::string> expected = {
      "check-payload",
      "prepare C:\\Apps\\Pelinor\\",
      "manifest files=0",
      "before-hook",
      "save R7933dfa03b67439bb12448cd66650d52 > C:\\Temp\\run\\R7933dfa03b67439bb12448cd66650d52",
      "extract C:\\Temp\\run\\R7933dfa03b67439bb12448cd66650d52 > C:\\Apps\\Pelinor\\",
      "font all=0",
      "shortcut user14",
      "register global=0",
      // The uninstaller goes in before the record, so the record's size counts it.
      "save R4b292986746d4dbd838679042a140494 > C:\\Apps\\Pelinor\\Uninstall.exe",
      // The manifest lists the uninstaller too, and is in place before the record names the folder.
      "manifest files=1",
      "record",
      "after-hook",
      "exists? C:\\Apps\\Pelinor\\",
  };
  EXPECT_EQ(actions_.calls, expected);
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
  EXPECT_FALSE(Called("save R4b29"));
  EXPECT_FALSE(Called("record"));
  EXPECT_TRUE(Called("register"));  // the app registration still runs
}

TEST_F(InstallPipeline, EmptyInstallPathIsNeitherPreparedNorVerified) {
  AppInfo.InstallPath.clear();
  RunAll();
  EXPECT_FALSE(Called("prepare"));
  EXPECT_FALSE(Called("manifest"));
  EXPECT_FALSE(Called("exists?"));
  EXPECT_TRUE(Called("before-hook"));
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

const std::string kSavePayload = std::string("save R7933dfa03b67439bb12448cd66650d52");
const std::string kSaveUninstaller = std::string("save R4b292986746d4dbd838679042a140494");

INSTANTIATE_TEST_SUITE_P(
    Codes, InstallFailures,
    ::testing::Values(
        // The hook runs also after a failed preparation; nothing of steps 2 to 4 does.
        FailureCase{"CreateDir", {"prepare"}, {}, u"", u"", false, u"CREATE_DIR", {"before-hook", "exists?"},
                    {"save", "extract", "register", "record"}},
        FailureCase{"CreateDirThenFolderMissing", {"prepare"}, {}, u"", u"", true, u"FINAL_NOT_FOUND", {}, {"save"}},
        // A payload that cannot be extracted leaves the folder as it is.
        FailureCase{"PayloadRefused", {"check-payload"}, {}, u"", u"", false, u"UNZIP_INSTALLDIR", {"before-hook", "exists?"},
                    {"prepare", "save", "extract", "record"}},
        FailureCase{"PayloadRefusedFolderMissing", {"check-payload"}, {}, u"", u"", true, u"FINAL_NOT_FOUND", {}, {"prepare"}},
        FailureCase{"PrepareRaises", {}, {"prepare"}, u"", u"", false, u"CREATE_DIR", {"before-hook"}, {"extract"}},
        FailureCase{"FirstManifest", {"manifest files=0"}, {}, u"", u"", false, u"CREATE_DIR", {"before-hook"},
                    {"save", "extract"}},
        FailureCase{"CreateDirWritesNoManifest", {"prepare"}, {}, u"", u"", false, u"CREATE_DIR", {}, {"manifest"}},
        FailureCase{"BeforeHookText", {}, {}, u"No disk", u"", false, u"CPI_No disk", {}, {"save"}},
        FailureCase{"BeforeHookRaises", {}, {"before-hook"}, u"", u"", false, u"CPI_EXEPT", {}, {"save"}},
        FailureCase{"SavePayload", {kSavePayload}, {}, u"", u"", false, u"SAVE_INSTALLDIR", {}, {"extract", "register"}},
        FailureCase{"SavePayloadRaises", {}, {kSavePayload}, u"", u"", false, u"SAVE_INSTALLDIR", {}, {"extract"}},
        FailureCase{"Extract", {"extract"}, {}, u"", u"", false, u"UNZIP_INSTALLDIR", {"exists?"},
                    {"font", "shortcut", "register", "record", "after-hook"}},
        // Step 4's items are independent: the later ones still run.
        FailureCase{"Register", {"register"}, {}, u"", u"", false, u"MODEL_ID_REG", {kSaveUninstaller, "record", "after-hook"}, {}},
        FailureCase{"Uninstaller", {kSaveUninstaller}, {}, u"", u"", false, u"EXTRACT_UNINSTALLER", {"record", "after-hook"}, {}},
        // The record still goes in: it lets the user uninstall what is there.
        FailureCase{"FullManifest", {"manifest files=1"}, {}, u"", u"", false, u"CREATE_MANIFEST", {"record", "after-hook"}, {}},
        FailureCase{"FullManifestRaises", {}, {"manifest files=1"}, u"", u"", false, u"CREATE_MANIFEST", {"record"}, {}},
        FailureCase{"RegisterAndRecordLaterWins", {"register", "record"}, {}, u"", u"", false, u"CREATE_REGISTRY", {"after-hook"}, {}},
        FailureCase{"AfterHookText", {}, {}, u"", u"Late", false, u"CPI_Late", {"record"}, {}},
        FailureCase{"AfterHookRaises", {}, {"after-hook"}, u"", u"", false, u"CPI_EXEPT", {}, {}},
        FailureCase{"FolderGone", {}, {}, u"", u"", true, u"FINAL_NOT_FOUND", {"record"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallPipeline, AnEarlierCodeStopsStepsOneToFour) {
  InstallError = u"SAVE_EULA";
  for (int step = 1; step <= 4; ++step) RunInstallStep(step, actions_, {});
  EXPECT_TRUE(actions_.calls.empty());
  RunInstallStep(5, actions_, {});
  EXPECT_EQ(InstallError, u"SAVE_EULA");  // the folder is there
  actions_.folders.clear();
  RunInstallStep(5, actions_, {});
  EXPECT_EQ(InstallError, u"FINAL_NOT_FOUND");
}

TEST_F(InstallPipeline, StepNumbersOutsideOneToFiveDoNothing) {
  for (int step : {-1, 0, 6, 100}) RunInstallStep(step, actions_, {});
  EXPECT_TRUE(actions_.calls.empty());
  EXPECT_EQ(InstallError, u"");
}

// A map of our own: the configuration's is empty.
const std::array<TResourceMapEntry, 3> kMap = {{
    {u"RES_A", u"%installdir%\\extra\\a.dat"},
    {u"RES_B", u"%INSTALLDIR%\\b.dat"},
    {u"RES_C", u"%installdir%\\deep\\er\\c.dat"},
}};

TEST_F(InstallPipeline, ResourceMapIsSavedToTempAndCopiedToExpandedTargets) {
  actions_.folders.insert(u"C:\\Apps\\Pelinor");
  RunAll(kMap);
  EXPECT_EQ(InstallError, u"");
  for (const char* call : {"save RES_A > C:\\Temp\\run\\RES_A", "save RES_B > C:\\Temp\\run\\RES_B",
                           "save RES_C > C:\\Temp\\run\\RES_C", "mkdir C:\\Apps\\Pelinor\\extra",
                           "copy C:\\Temp\\run\\RES_A > C:\\Apps\\Pelinor\\extra\\a.dat",
                           "copy C:\\Temp\\run\\RES_B > C:\\Apps\\Pelinor\\b.dat", "mkdir C:\\Apps\\Pelinor\\deep\\er",
                           "copy C:\\Temp\\run\\RES_C > C:\\Apps\\Pelinor\\deep\\er\\c.dat"}) {
    EXPECT_TRUE(Called(call)) << call;
  }
  EXPECT_EQ(std::count(actions_.calls.begin(), actions_.calls.end(), "mkdir C:\\Apps\\Pelinor"), 0)
      << "an existing folder is not created again";
}

TEST_F(InstallPipeline, ResourceMapSaveFailureGoesOnWithTheNextPair) {
  actions_.fail = {"save RES_A"};
  RunInstallStep(1, actions_, kMap);
  RunInstallStep(2, actions_, kMap);
  EXPECT_EQ(InstallError, u"SAVE_RES_MAP");
  EXPECT_TRUE(Called("save RES_B"));
  EXPECT_TRUE(Called("save RES_C"));
}

TEST_F(InstallPipeline, ResourceMapCopyFailureGoesOnButFolderFailureStops) {
  actions_.fail = {"copy"};
  RunInstallStep(3, actions_, kMap);
  EXPECT_EQ(InstallError, u"UNZIP_RES_MAP");
  EXPECT_TRUE(Called("copy C:\\Temp\\run\\RES_C"));

  actions_.calls.clear();
  actions_.fail = {"mkdir"};
  InstallError.clear();
  RunInstallStep(3, actions_, kMap);
  EXPECT_EQ(InstallError, u"UNZIP_RES_MAP_DIR");
  EXPECT_FALSE(Called("copy")) << "the remaining pairs are not handled";
  EXPECT_FALSE(Called("mkdir C:\\Apps\\Pelinor\\deep"));
}

}  // namespace
