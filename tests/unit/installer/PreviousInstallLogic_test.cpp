#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "unit/install_fixtures.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/PreviousInstallLogic.h"
#include "installer/logic/UninstallRecordValues.h"
#include "setup/logic/InstallerConfig.h"
#include "system/PathTemplates.h"
#include "system/Text.h"

using namespace installer;
using namespace setup;

namespace {

std::string U8(const std::u16string& s) { return tvr::Utf16ToUtf8(s); }

// --- Reading a record ---------------------------------------------------------------------

struct RecordCase {
  const char* name;
  TUninstallRecordRead read;
  bool exists;
  std::u16string path;
  TInstallSupport kind;
  tvr::TVersion version;
  size_t logLines;
};

class RecordReading : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordReading, GivesThePreviousInstallation) {
  const RecordCase& c = GetParam();
  std::vector<std::u16string> log;
  const TPreviousInstall p = PreviousInstallFromRecord(c.read, [&](const std::u16string& l) { log.push_back(l); });
  EXPECT_EQ(p.Exists, c.exists);
  EXPECT_EQ(U8(p.InstallPath), U8(c.path));
  EXPECT_EQ(p.Kind, c.kind);
  EXPECT_EQ(U8(p.Version.ToString()), U8(c.version.ToString()));
  EXPECT_EQ(log.size(), c.logLines);
  EXPECT_EQ(p.UserInstall(), c.kind == TInstallSupport::ThisUser);
}

const tvr::TVersion V(int a, int b, int c, int d) { return tvr::TVersion::Create(a, b, c, d); }

INSTANTIATE_TEST_SUITE_P(
    Records, RecordReading,
    ::testing::Values(
        RecordCase{.name = "NotFound", .read = {}, .exists = false, .path = u"", .kind = TInstallSupport::Both,
                   .version = V(0, 0, 0, 0), .logLines = 0},
        RecordCase{.name = "PerUser", .read = {true, TInstallSupport::ThisUser, u"C:\\P\\", u"1.0.10.0"},
                   .exists = true, .path = u"C:\\P\\", .kind = TInstallSupport::ThisUser, .version = V(1, 0, 10, 0),
                   .logLines = 0},
        RecordCase{.name = "AllUsersCommaVersion", .read = {true, TInstallSupport::AllUser, u"D:\\Q", u"2,1"},
                   .exists = true, .path = u"D:\\Q", .kind = TInstallSupport::AllUser, .version = V(2, 1, 0, 0),
                   .logLines = 0},
        // Key found but not readable (no rights) or empty: nothing but the kind is known.
        RecordCase{.name = "NoValues", .read = {true, TInstallSupport::AllUser, std::nullopt, std::nullopt},
                   .exists = true, .path = u"", .kind = TInstallSupport::AllUser, .version = V(0, 0, 0, 0),
                   .logLines = 0},
        // Not a version: 0.0.0.0 and one console line instead of ending start-up.
        RecordCase{.name = "UnparsableVersion", .read = {true, TInstallSupport::ThisUser, u"C:\\P\\", u"1.0.beta"},
                   .exists = true, .path = u"C:\\P\\", .kind = TInstallSupport::ThisUser, .version = V(0, 0, 0, 0),
                   .logLines = 1},
        RecordCase{.name = "PartlyParsedIsCleared", .read = {true, TInstallSupport::ThisUser, u"C:\\P\\", u"3.x.1"},
                   .exists = true, .path = u"C:\\P\\", .kind = TInstallSupport::ThisUser, .version = V(0, 0, 0, 0),
                   .logLines = 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Adopting it -----------------------------------------------------------------------------

class Adoption : public ::testing::Test {
 protected:
  void SetUp() override {
    AppInfo = {};
    AppInfo.InstallPathAll = u"C:\\Program Files\\Tavrin Software\\Pelinor Desktop\\";
    AppInfo.InstallPathUser = u"C:\\Users\\ann\\AppData\\Local\\Tavrin Software\\Pelinor Desktop\\";
    AppInfo.AllowCustomPath = true;
    AppInfo.AllowCreateShortcut = true;
    AppInfo.CreateDesktop = true;
    TitleSuffix.clear();
    Forced = false;
    IsAdmin = true;
  }
  void TearDown() override {
    Forced = false;
    IsAdmin = false;
    TitleSuffix.clear();
    AppInfo = {};
  }
  AdoptVerdict Adopt(TPreviousInstall& p) {
    AdoptContext c;
    c.directoryExists = [this](const std::u16string& f) { return folders_.count(f) > 0; };
    c.confirmOlderVersion = [this] {
      ++questions_;
      return answer_;
    };
    c.consoleLog = [this](const std::u16string& l) { log_.push_back(l); };
    return AdoptPreviousInstallInto(p, c);
  }
  static TPreviousInstall Previous(TInstallSupport kind, std::u16string path, tvr::TVersion version = {}) {
    TPreviousInstall p;
    p.Exists = true;
    p.Kind = kind;
    p.InstallPath = std::move(path);
    p.Version = version;
    return p;
  }
  std::set<std::u16string> folders_ = {u"E:\\Peli\\"};
  bool answer_ = true;
  int questions_ = 0;
  std::vector<std::u16string> log_;
};

TEST_F(Adoption, NoPreviousInstallationChangesNothing) {
  TPreviousInstall p;
  EXPECT_EQ(Adopt(p), AdoptVerdict::Continue);
  EXPECT_EQ(AppInfo.InstallPath, u"");
  EXPECT_TRUE(AppInfo.CreateDesktop);
  EXPECT_TRUE(AppInfo.AllowCustomPath);
  EXPECT_EQ(AppInfo.InstallSupport, TInstallSupport::Both);
  EXPECT_EQ(TitleSuffix, u"");
}

TEST_F(Adoption, PerUserUpdateGoesIntoThePreviousLocationWithItsType) {
  TPreviousInstall p = Previous(TInstallSupport::ThisUser, u"E:\\Peli");
  EXPECT_EQ(Adopt(p), AdoptVerdict::Continue);
  for (const auto* path : {&AppInfo.InstallPath, &AppInfo.InstallPathAll, &AppInfo.InstallPathUser}) {
    EXPECT_EQ(U8(*path), "E:\\Peli\\");
  }
  EXPECT_FALSE(AppInfo.AllowCustomPath);
  EXPECT_EQ(AppInfo.InstallSupport, TInstallSupport::ThisUser);
  EXPECT_EQ(AppInfo.InstallPick, TInstallPick::User);
  EXPECT_FALSE(AppInfo.CreateDesktop) << "an update does not create the desktop shortcut again";
  EXPECT_EQ(TitleSuffix, u" - Update to new version");
  EXPECT_EQ(questions_, 0);
}

TEST_F(Adoption, TheRecordedLocationIsTakenInItsNormalForm) {
  for (const char16_t* spelling : {u"e:/Peli/", u"\\\\?\\E:\\Peli", u"E:\\Peli. \\"}) {
    SetUp();
    TPreviousInstall p = Previous(TInstallSupport::ThisUser, spelling);
    EXPECT_EQ(Adopt(p), AdoptVerdict::Continue);
    EXPECT_EQ(U8(AppInfo.InstallPath), "E:\\Peli\\") << U8(spelling);
  }
  // A location that names no folder is kept as it is: step 1 refuses it rather than guessing.
  SetUp();
  TPreviousInstall relative = Previous(TInstallSupport::ThisUser, u"Peli\\..\\x");
  EXPECT_EQ(Adopt(relative), AdoptVerdict::Continue);
  EXPECT_EQ(U8(AppInfo.InstallPath), "Peli\\..\\x\\");
}

TEST_F(Adoption, MissingPreviousFolderKeepsTheCustomPathAllowed) {
  TPreviousInstall p = Previous(TInstallSupport::AllUser, u"F:\\Gone\\");
  EXPECT_EQ(Adopt(p), AdoptVerdict::Continue);
  EXPECT_TRUE(AppInfo.AllowCustomPath);
  EXPECT_EQ(AppInfo.InstallPick, TInstallPick::AllUser);
  EXPECT_EQ(AppInfo.InstallPath, u"F:\\Gone\\");
}

struct VersionCase {
  tvr::TVersion installed;
  bool forced;
  bool answer;
  int questions;
  AdoptVerdict verdict;
};

class VersionQuestion : public Adoption, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionQuestion, IsAskedOnlyForANewerInstalledVersionWithoutForce) {
  const VersionCase& c = GetParam();
  Forced = c.forced;
  answer_ = c.answer;
  TPreviousInstall p = Previous(TInstallSupport::ThisUser, u"E:\\Peli\\", c.installed);
  EXPECT_EQ(Adopt(p), c.verdict);
  EXPECT_EQ(questions_, c.questions);
  if (c.verdict == AdoptVerdict::Declined) {
    EXPECT_EQ(TitleSuffix, u"") << "a declined update goes no further";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionQuestion,
    ::testing::Values(
        // 10 > 4 as numbers, not as text.
        VersionCase{.installed = tvr::TVersion::Create(1, 0, 10, 0), .forced = false, .answer = false, .questions = 1,
                    .verdict = AdoptVerdict::Declined},
        VersionCase{.installed = tvr::TVersion::Create(1, 0, 10, 0), .forced = false, .answer = true, .questions = 1,
                    .verdict = AdoptVerdict::Continue},
        VersionCase{.installed = tvr::TVersion::Create(2, 0, 0, 0), .forced = true, .answer = false, .questions = 0,
                    .verdict = AdoptVerdict::Continue},
        VersionCase{.installed = tvr::TVersion::Create(1, 0, 4, 0), .forced = false, .answer = false, .questions = 0,
                    .verdict = AdoptVerdict::Continue},
        VersionCase{.installed = tvr::TVersion::Create(0, 9, 9, 9), .forced = false, .answer = false, .questions = 0,
                    .verdict = AdoptVerdict::Continue}));

TEST_F(Adoption, AllUsersInstallationWithoutAdministratorRightsRestarts) {
  IsAdmin = false;
  TPreviousInstall p = Previous(TInstallSupport::AllUser, u"E:\\Peli\\");
  EXPECT_EQ(Adopt(p), AdoptVerdict::RestartElevated);
  EXPECT_EQ(AppInfo.InstallSupport, TInstallSupport::AllUser);

  // Without rights the location could not be read: still a restart, never "no installation".
  TPreviousInstall unreadable = Previous(TInstallSupport::AllUser, u"");
  EXPECT_EQ(Adopt(unreadable), AdoptVerdict::RestartElevated);
  EXPECT_TRUE(unreadable.Exists);
}

TEST_F(Adoption, RecordWithoutLocationIsNoInstallationNeverTheDriveRoot) {
  for (TInstallSupport kind : {TInstallSupport::ThisUser, TInstallSupport::AllUser}) {
    SetUp();
    log_.clear();
    TPreviousInstall p = Previous(kind, u"", tvr::TVersion::Create(9, 0, 0, 0));
    EXPECT_EQ(Adopt(p), AdoptVerdict::Continue);
    EXPECT_FALSE(p.Exists);
    EXPECT_EQ(AppInfo.InstallPath, u"") << "a lone separator would name the drive root";
    EXPECT_EQ(AppInfo.InstallSupport, TInstallSupport::Both);
    EXPECT_TRUE(AppInfo.CreateDesktop);
    EXPECT_EQ(questions_, 0);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_TRUE(tvr::StartsWith(log_[0], u"(!) "));
  }
}

// --- Refusing a non-empty --installpath ------------------------------------------------------

struct RefusalCase {
  const char* name;
  bool asksNoQuestion, given, previous, forced;
  TFolderHolds holds;
  bool refused;
};

class InstallPathRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// A run that asks nothing never empties a folder that is not ours, --force or not; it replaces
// our own installation only with --force.
TEST_P(InstallPathRefusalTest, OnlyOurInstallationAndOnlyWithForce) {
  const RefusalCase& c = GetParam();
  std::vector<std::u16string> asked;
  const std::u16string why = InstallPathRefusal(c.asksNoQuestion, c.given, c.previous, c.forced, u"D:\\Data\\",
                                                [&](const std::u16string& f) {
                                                  asked.push_back(f);
                                                  return TFolderVerdict{c.holds, u"it holds letters"};
                                                });
  EXPECT_EQ(!why.empty(), c.refused);
  if (c.refused) {
    EXPECT_NE(why.find(u"D:\\Data\\"), std::u16string::npos);
    EXPECT_EQ(why.find(u"--force") != std::u16string::npos, c.holds == TFolderHolds::OurInstallation) << "actionable";
    EXPECT_EQ(asked, std::vector<std::u16string>{u"D:\\Data\\"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallPathRefusalTest,
    ::testing::Values(RefusalCase{.name = "Foreign", .asksNoQuestion = true, .given = true, .previous = false,
                                  .forced = false, .holds = TFolderHolds::SomethingElse, .refused = true},
                      RefusalCase{.name = "ForeignForced", .asksNoQuestion = true, .given = true, .previous = false,
                                  .forced = true, .holds = TFolderHolds::SomethingElse, .refused = true},
                      RefusalCase{.name = "Ours", .asksNoQuestion = true, .given = true, .previous = false,
                                  .forced = false, .holds = TFolderHolds::OurInstallation, .refused = true},
                      RefusalCase{.name = "OursForced", .asksNoQuestion = true, .given = true, .previous = false,
                                  .forced = true, .holds = TFolderHolds::OurInstallation, .refused = false},
                      RefusalCase{.name = "Empty", .asksNoQuestion = true, .given = true, .previous = false,
                                  .forced = false, .holds = TFolderHolds::NoEntries, .refused = false},
                      RefusalCase{.name = "Missing", .asksNoQuestion = true, .given = true, .previous = false,
                                  .forced = false, .holds = TFolderHolds::Nothing, .refused = false},
                      RefusalCase{.name = "UpdateIgnoresInstallPath", .asksNoQuestion = true, .given = true,
                                  .previous = true, .forced = false, .holds = TFolderHolds::SomethingElse,
                                  .refused = false},
                      RefusalCase{.name = "DefaultPath", .asksNoQuestion = true, .given = false, .previous = false,
                                  .forced = false, .holds = TFolderHolds::SomethingElse, .refused = false},
                      RefusalCase{.name = "WizardAsksItself", .asksNoQuestion = false, .given = true, .previous = false,
                                  .forced = false, .holds = TFolderHolds::SomethingElse, .refused = false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The record's values ---------------------------------------------------------------------

class RecordValues : public ::testing::Test {
 protected:
  void SetUp() override {
    install_test::UseEmptySystem();
    AppInfo.InstallPath = u"C:\\Apps\\Pelinor\\";
    AppInfo.EnableUninstaller = true;
    env_.fileExists = [this](const std::u16string& f) { return f == existingFile_; };
    env_.folderSize = [this](const std::u16string& f) {
      measured_ = f;
      return size_;
    };
    env_.today = [] { return TDate{2026, 3, 7}; };
  }
  void TearDown() override { install_test::RestoreSystem(); }
  std::vector<std::string> Names(const std::vector<TRecordValue>& v) {
    std::vector<std::string> n;
    for (const auto& x : v) n.push_back(U8(x.name));
    return n;
  }
  const TRecordValue& Value(const std::vector<TRecordValue>& v, const char* name) {
    for (const auto& x : v)
      if (U8(x.name) == name) return x;
    throw std::runtime_error(std::string("no value ") + name);
  }
  TRecordEnvironment env_;
  std::u16string existingFile_ = u"C:\\Apps\\Pelinor\\PelinorDesktop.exe";
  std::u16string measured_;
  int64_t size_ = 5000;
};

TEST_F(RecordValues, AllSeventeenInTheirOrderWithTheirContent) {
  const auto v = UninstallRecordValues(AppInfo, env_);
  EXPECT_EQ(Names(v), (std::vector<std::string>{"DisplayIcon", "DisplayName", "DisplayVersion", "EstimatedSize",
                                                "InstallLocation", "NoModify", "NoRepair", "ModifyPath",
                                                "Publisher", "UninstallString", "URLInfoAbout", "HelpLink", "URLUpdateInfo",
                                                "QuietUninstallString", "InstallDate", "VersionMajor",
                                                "VersionMinor"}));
  EXPECT_EQ(U8(Value(v, "DisplayIcon").text), "C:\\Apps\\Pelinor\\PelinorDesktop.exe");
  EXPECT_EQ(U8(Value(v, "DisplayName").text), "Pelinor Desktop");
  EXPECT_EQ(U8(Value(v, "DisplayVersion").text), "1.0.4.0");
  EXPECT_EQ(Value(v, "EstimatedSize").type, TRecordValue::Type::Dword);
  EXPECT_EQ(Value(v, "EstimatedSize").number, 4u);  // 5000 bytes
  EXPECT_EQ(U8(measured_), "C:\\Apps\\Pelinor\\");
  EXPECT_EQ(U8(Value(v, "InstallLocation").text), "C:\\Apps\\Pelinor\\");
  // The system's list offers Modify and Repair, both through the kept installer.
  EXPECT_EQ(Value(v, "NoModify").number, 0u);
  EXPECT_EQ(Value(v, "NoRepair").number, 0u);
  EXPECT_EQ(Value(v, "NoRepair").type, TRecordValue::Type::Dword);
  EXPECT_EQ(U8(Value(v, "ModifyPath").text), "\"C:\\Apps\\Pelinor\\Repair.exe\"");
  EXPECT_EQ(U8(Value(v, "Publisher").text), "Tavrin Software");
  // Both quoted, so that a folder with spaces stays one program path.
  EXPECT_EQ(U8(Value(v, "UninstallString").text), "\"C:\\Apps\\Pelinor\\Uninstall.exe\"");
  EXPECT_EQ(Value(v, "URLInfoAbout").text, config::HelpLink);
  EXPECT_EQ(Value(v, "HelpLink").text, config::SupportLink);
  EXPECT_EQ(Value(v, "URLUpdateInfo").text, config::UpdateLink);
  EXPECT_EQ(U8(Value(v, "QuietUninstallString").text), "\"C:\\Apps\\Pelinor\\Uninstall.exe\" --silent");
  EXPECT_EQ(U8(Value(v, "InstallDate").text), "20260307");
  EXPECT_EQ(Value(v, "VersionMajor").type, TRecordValue::Type::Dword);
  EXPECT_EQ(Value(v, "VersionMajor").number, static_cast<uint32_t>(config::AppVersion.Major));
  EXPECT_EQ(Value(v, "VersionMinor").type, TRecordValue::Type::Dword);
  EXPECT_EQ(Value(v, "VersionMinor").number, static_cast<uint32_t>(config::AppVersion.Minor));
}

TEST_F(RecordValues, WithoutUninstallerTheStringIsTheFolderAndThereIsNoQuietOneNorRepair) {
  AppInfo.EnableUninstaller = false;
  const auto v = UninstallRecordValues(AppInfo, env_);
  // Quoted too, without the separator that would escape the closing quote.
  EXPECT_EQ(U8(Value(v, "UninstallString").text), "\"C:\\Apps\\Pelinor\"");
  EXPECT_THROW(Value(v, "QuietUninstallString"), std::runtime_error);
  // No installer is kept without the uninstaller: nothing to modify or repair with.
  EXPECT_EQ(Value(v, "NoModify").number, 1u);
  EXPECT_EQ(Value(v, "NoRepair").number, 1u);
  EXPECT_THROW(Value(v, "ModifyPath"), std::runtime_error);
}

TEST_F(RecordValues, NoIconWithoutTheExecutable) {
  existingFile_.clear();
  const auto v = UninstallRecordValues(AppInfo, env_);
  EXPECT_EQ(v.size(), 16u);
  EXPECT_EQ(U8(v.front().name), "DisplayName");
}

TEST_F(RecordValues, SizeFailureRaises) {
  env_.folderSize = [](const std::u16string&) -> int64_t { throw std::runtime_error("no folder"); };
  EXPECT_THROW(UninstallRecordValues(AppInfo, env_), std::runtime_error);
}

TEST(UninstallRecord, KeyPathAndSizeInKibibytes) {
  EXPECT_EQ(U8(UninstallKeyPath(u"Pelinor")), "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelinor");
  EXPECT_EQ(EstimatedSizeKiB(1023), 0u);
  EXPECT_EQ(EstimatedSizeKiB(1024), 1u);
  EXPECT_EQ(EstimatedSizeKiB(5000), 4u);
  EXPECT_EQ(EstimatedSizeKiB(0), 0u);
  EXPECT_EQ(EstimatedSizeKiB(int64_t{1} << 50), 0xFFFFFFFFu) << "capped, not wrapped";
  EXPECT_EQ(U8(InstallDateText({2026, 12, 31})), "20261231");
  EXPECT_EQ(U8(InstallDateText({987, 1, 2})), "09870102");
}

}  // namespace
