// The installer's silent run, end to end under Wine: what a user who types the command in a
// command prompt sees, and what the system holds afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <thread>

#include "Harness.h"
#include "install_helpers.h"

namespace e2e::install {
namespace {

const std::vector<std::wstring> kSuccessLines = {L"", L"(!) Installation type: silent", L"(!) Installation successfull"};

// What an update given another folder than its own says.
std::wstring NotUsedLine(const std::wstring& given, const std::wstring& installed) {
  return L"(!) The install path \"" + given + L"\" is not used: an update goes into the folder of the installed version, " +
         installed;
}

class SilentInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemState();
    tempBefore_ = InstallerTempEntries();
  }
  void TearDown() override {
    EndAppProcesses();
    EndProcessesNamed(L"TavsInstaller.exe");  // one left waiting for an answer by a failed test
    ResetSystemState();
  }

  RunResult Install(const std::wstring& arguments) { return RunThroughCmd(InstallerExe(), arguments); }

  // Exactly the payload's files plus the uninstaller, each of the payload's size, and what was
  // carried over from the previous installation.
  void ExpectPayloadIn(const std::wstring& dir, bool withUninstaller = true, const std::set<std::wstring>& carried = {}) {
    const auto payload = PayloadEntries(InstallerExe());
    ASSERT_FALSE(payload.empty());
    std::set<std::wstring> expected;
    for (const auto& [name, size] : payload) {
      expected.insert(name);
      EXPECT_EQ(FileSize(dir + name), size) << name.c_str();
    }
    if (withUninstaller) expected.insert({L"Uninstall.exe", L"Repair.exe"});
    expected.insert(L"TavsInstall.manifest");
    expected.insert(carried.begin(), carried.end());
    const auto found = ListFilesRecursive(dir);
    EXPECT_EQ(std::set<std::wstring>(found.begin(), found.end()), expected);
    EXPECT_EQ(ReadFileBytes(dir + L"PelinorDesktop.exe"), ReadFileBytes(AppExe()));
    if (withUninstaller) {
      EXPECT_EQ(ReadFileBytes(dir + L"Uninstall.exe"), ReadFileBytes(UninstallerExe()));
      EXPECT_TRUE(ReadFileBytes(dir + L"Repair.exe") == ReadFileBytes(InstallerExe())) << "the kept installer";
    }
  }

  // uninstaller: the path of "Uninstall.exe", or dir itself without one.
  void ExpectRecord(HKEY root, const std::wstring& dir, const std::wstring& uninstaller) {
    ASSERT_TRUE(RegKeyExists(root, kRecordKey));
    const bool withUninstaller = uninstaller != dir;
    // Quoted, so that no program the path's spaces cut out is started instead.
    const std::wstring uninstallString =
        L"\"" + (withUninstaller ? uninstaller : dir.substr(0, dir.size() - 1)) + L"\"";
    std::vector<std::wstring> names = {L"DisplayIcon",     L"DisplayName",  L"DisplayVersion", L"EstimatedSize",
                                       L"InstallLocation", L"NoModify",     L"NoRepair",       L"Publisher",
                                       L"UninstallString", L"URLInfoAbout", L"HelpLink",       L"URLUpdateInfo",
                                       L"InstallDate",     L"VersionMajor", L"VersionMinor"};
    if (withUninstaller) names.insert(names.end(), {L"QuietUninstallString", L"ModifyPath"});
    // The platform enumerates values in its own order (Wine sorts them); the write order is
    // checked by the host tests.
    auto found = RegValueNames(root, kRecordKey);
    auto sortedNames = names;
    std::sort(found.begin(), found.end());
    std::sort(sortedNames.begin(), sortedNames.end());
    EXPECT_EQ(found, sortedNames);
    const std::vector<std::pair<std::wstring, std::wstring>> texts = {
        {L"DisplayIcon", dir + L"PelinorDesktop.exe"},
        {L"DisplayName", L"Pelinor Desktop"},
        {L"DisplayVersion", L"1.0.4.0"},
        {L"InstallLocation", dir},
        {L"Publisher", L"Tavrin Software"},
        {L"UninstallString", uninstallString},
        {L"URLInfoAbout", L"https://www.tavrinsoft.com/pelinor"},
        {L"HelpLink", L"https://www.tavrinsoft.com/contact"},
        {L"URLUpdateInfo", L"https://www.tavrinsoft.com/pelinor"},
    };
    for (const auto& [name, want] : texts) {
      std::wstring value;
      EXPECT_TRUE(RegReadString(root, kRecordKey, name, value)) << name.c_str();
      EXPECT_EQ(value, want) << name.c_str();
    }
    DWORD size = 0, noModify = 0, noRepair = 0;
    EXPECT_TRUE(RegReadDword(root, kRecordKey, L"EstimatedSize", size));
    EXPECT_EQ(size, FolderSize(dir) / 1024);
    EXPECT_TRUE(RegReadDword(root, kRecordKey, L"NoModify", noModify));
    EXPECT_TRUE(RegReadDword(root, kRecordKey, L"NoRepair", noRepair));
    // Modify and Repair start the kept installer, which comes with the uninstaller.
    EXPECT_EQ(noModify, withUninstaller ? 0u : 1u);
    EXPECT_EQ(noRepair, withUninstaller ? 0u : 1u);
    if (withUninstaller) {
      std::wstring modify;
      EXPECT_TRUE(RegReadString(root, kRecordKey, L"ModifyPath", modify));
      EXPECT_EQ(modify, L"\"" + dir + L"Repair.exe\"");
    }
    // What deployment tools read: the quiet uninstall command, the date, the version's numbers.
    if (withUninstaller) {
      std::wstring quiet;
      EXPECT_TRUE(RegReadString(root, kRecordKey, L"QuietUninstallString", quiet));
      EXPECT_EQ(quiet, uninstallString + L" --silent");
    }
    std::wstring date;
    EXPECT_TRUE(RegReadString(root, kRecordKey, L"InstallDate", date));
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    wchar_t today[16];
    swprintf(today, 16, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    EXPECT_EQ(date, today);
    DWORD major = 99, minor = 99;
    EXPECT_TRUE(RegReadDword(root, kRecordKey, L"VersionMajor", major));
    EXPECT_TRUE(RegReadDword(root, kRecordKey, L"VersionMinor", minor));
    EXPECT_EQ(major, 1u);
    EXPECT_EQ(minor, 0u);
  }

  void ExpectLink(const std::wstring& link, const std::wstring& dir) {
    const LinkInfo info = ReadLink(link);
    ASSERT_TRUE(info.loaded) << link.c_str();
    EXPECT_EQ(info.target, dir + L"PelinorDesktop.exe");
    EXPECT_EQ(info.workingDirectory, dir);
    EXPECT_EQ(info.description, L"Peli Chat for Desktop");
  }

  void ExpectRegistration(HKEY root, bool allUsers, const std::wstring& dir) {
    std::wstring name, icon;
    DWORD show = 0;
    EXPECT_TRUE(RegReadString(root, kModelKey, L"DisplayName", name));
    EXPECT_EQ(name, L"Pelinor");
    EXPECT_TRUE(RegReadString(root, kModelKey, L"IconUri", icon));
    EXPECT_EQ(icon, dir + L"icon.ico");
    EXPECT_TRUE(RegReadDword(root, kModelKey, L"ShowInSettings", show));
    EXPECT_EQ(show, 1u);
    const LinkInfo start = ReadLink(StartMenuLink(allUsers));
    ASSERT_TRUE(start.loaded);
    EXPECT_EQ(start.target, dir + L"PelinorDesktop.exe");
    EXPECT_EQ(start.workingDirectory, dir);
    if (start.propertiesReadable) {
      EXPECT_EQ(start.appUserModelId, kModelId);
    }
  }

  // The run's temporary folder, and with it the payload copy, is gone.
  void ExpectTempCleared() { EXPECT_EQ(InstallerTempEntries(), tempBefore_); }

  std::vector<std::wstring> tempBefore_;
};

// A fresh install for the user or for all users: where each thing goes, and that the other
// type's places stay untouched.
struct FreshCase {
  const char* name;
  const wchar_t* arguments;
  bool allUsers;
};

class FreshInstall : public SilentInstall, public ::testing::WithParamInterface<FreshCase> {};

TEST_P(FreshInstall, PutsEverythingInItsPlace) {
  const bool all = GetParam().allUsers;
  const HKEY root = all ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const HKEY otherRoot = all ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  const std::wstring dir = all ? AllUsersInstallDir() : UserInstallDir();

  const RunResult r = Install(GetParam().arguments);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_EQ(r.lines, kSuccessLines);
  ExpectPayloadIn(dir);
  ExpectManifestDescribes(dir, all);
  ExpectTempCleared();
  ExpectRecord(root, dir, dir + L"Uninstall.exe");
  EXPECT_FALSE(RegKeyExists(otherRoot, kRecordKey));
  ExpectLink(all ? CommonDesktopLink() : UserDesktopLink(), dir);
  EXPECT_FALSE(FileExists(all ? UserDesktopLink() : CommonDesktopLink()));
  ExpectRegistration(root, all, dir);
  EXPECT_FALSE(RegKeyExists(otherRoot, kModelKey));
  EXPECT_FALSE(DirectoryExists(all ? UserInstallDir() : AllUsersInstallDir()));
}

INSTANTIATE_TEST_SUITE_P(Types, FreshInstall,
                         ::testing::Values(FreshCase{"PerUser", L"--silent --user", false},
                                           FreshCase{"AllUsers", L"--silent --alluser", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SilentInstall, UpdateReplacesTheFilesInThePreviousPlace) {
  ASSERT_EQ(Install(L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  WriteFileBytes(dir + L"only-in-first.txt", "old");
  ::CreateDirectoryW((dir + L"old-folder").c_str(), nullptr);
  WriteFileBytes(dir + L"old-folder\\old.dat", "old");
  ASSERT_TRUE(::DeleteFileW(UserDesktopLink().c_str()));

  const std::wstring elsewhere = TempFolder() + L"\\peli-elsewhere";
  const RunResult r = Install(L"--silent --alluser --installpath \"" + elsewhere + L"\"");
  EXPECT_EQ(r.exitCode, 0u);
  // The folder given is not used, and the run says so.
  std::vector<std::wstring> lines = kSuccessLines;
  lines.insert(lines.begin() + 1, NotUsedLine(elsewhere, dir));
  EXPECT_EQ(r.lines, lines);
  // What the previous manifest does not list moves on into the new installation, unlisted.
  const std::vector<std::wstring> carried = {L"old-folder\\old.dat", L"only-in-first.txt"};
  ExpectPayloadIn(dir, true, {carried.begin(), carried.end()});
  ExpectManifestDescribes(dir, false, carried);
  EXPECT_FALSE(FileExists(UserDesktopLink())) << "an update does not create the desktop shortcut again";
  EXPECT_FALSE(FileExists(CommonDesktopLink()));
  EXPECT_FALSE(DirectoryExists(elsewhere));
  EXPECT_FALSE(DirectoryExists(AllUsersInstallDir()));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kRecordKey));
  ExpectRecord(HKEY_CURRENT_USER, dir, dir + L"Uninstall.exe");
}

TEST_F(SilentInstall, UpdateGivenAnotherFolderWithForceStaysAndSaysSoInTheLogToo) {
  ASSERT_EQ(Install(L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  const std::wstring elsewhere = TempFolder() + L"\\peli-elsewhere";
  const std::wstring log = TempFolder() + L"\\peli-update.log";
  ::DeleteFileW(log.c_str());
  const RunResult r = Install(L"--silent --force --log \"" + log + L"\" --installpath \"" + elsewhere + L"\"");
  EXPECT_EQ(r.exitCode, 0u);
  const std::wstring line = NotUsedLine(elsewhere, dir);
  EXPECT_TRUE(Contains(r.lines, line)) << r.output;
  const std::string logged = "] " + std::string(line.begin(), line.end()) + "\r\n";  // the prefix's paths are ASCII
  EXPECT_NE(ReadFileBytes(log).find(logged), std::string::npos) << ReadFileBytes(log);
  EXPECT_FALSE(DirectoryExists(elsewhere));
  ExpectPayloadIn(dir);
  ExpectRecord(HKEY_CURRENT_USER, dir, dir + L"Uninstall.exe");
  // The same folder in another spelling is the folder of the update: nothing to say.
  std::wstring lower = dir;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(::towlower(c));
  const RunResult same = Install(L"--silent --installpath \"" + lower + L"\"");
  EXPECT_EQ(same.exitCode, 0u);
  EXPECT_EQ(same.lines, kSuccessLines);
  ::DeleteFileW(log.c_str());
}

TEST_F(SilentInstall, BypassUninstallerLeavesNoUninstallerAndPointsTheRecordAtTheFolder) {
  ASSERT_EQ(Install(L"--silent --user --bypass-uninstaller").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  ExpectPayloadIn(dir, false);
  ExpectManifestDescribes(dir, false);
  ExpectRecord(HKEY_CURRENT_USER, dir, dir);
}

TEST_F(SilentInstall, BypassRegistryWritesNoRecordAndTheNextRunIsNoUpdate) {
  ASSERT_EQ(Install(L"--silent --user --bypass-registry").exitCode, 0u);
  ExpectPayloadIn(UserInstallDir());
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kRecordKey));
  // No record: an all-users run goes to its own default place, not into the per-user folder.
  ASSERT_EQ(Install(L"--silent --alluser --bypass-registry").exitCode, 0u);
  EXPECT_TRUE(FileExists(AllUsersInstallDir() + L"PelinorDesktop.exe"));
}

TEST_F(SilentInstall, NoShortcutsStillRegistersTheApplication) {
  ASSERT_EQ(Install(L"--silent --user --no-shortcuts").exitCode, 0u);
  EXPECT_FALSE(FileExists(UserDesktopLink()));
  ExpectRegistration(HKEY_CURRENT_USER, false, UserInstallDir());
}

TEST_F(SilentInstall, AutoExecuteStartsTheInstalledApplication) {
  const RunResult r = Install(L"--silent --user --auto-execute");
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_EQ(r.lines, kSuccessLines);
  EXPECT_TRUE(WaitFor([] { return !AppProcesses().empty(); }, std::chrono::seconds(20)));
}

TEST_F(SilentInstall, WaitsWhileTheApplicationRuns) {
  Process app(AppExe(), L"");
  ASSERT_TRUE(WaitFor([] { return !AppProcesses().empty(); }, std::chrono::seconds(20)));
  RunResult r;
  std::thread run([&] { r = Install(L"--silent --user"); });
  // Once its temporary folder exists the installer is past start-up and polls once a second.
  EXPECT_TRUE(WaitFor([this] { return InstallerTempEntries() != tempBefore_; }, std::chrono::seconds(30)));
  ::Sleep(2600);
  const bool stillWaiting = !FileExists(UserInstallDir() + L"PelinorDesktop.exe");
  app.Close();
  run.join();
  EXPECT_TRUE(stillWaiting) << "nothing is installed while the application runs";
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_TRUE(Contains(r.lines, L"Waiting for program to quit (1)..."));
  EXPECT_TRUE(Contains(r.lines, L"Waiting for program to quit (2)..."));
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), L"(!) Installation successfull");
  ExpectPayloadIn(UserInstallDir());
}

TEST_F(SilentInstall, NewerInstalledVersionWithForceInstallsWithoutAQuestion) {
  const std::wstring dir = UserInstallDir();
  WriteRecord(HKEY_CURRENT_USER, dir, L"1.0.10.0");
  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --force", std::chrono::seconds(60));
  ASSERT_FALSE(r.timedOut) << "a question would wait for an answer";
  EXPECT_EQ(r.exitCode, 0u);
  ExpectPayloadIn(dir);
  ExpectRecord(HKEY_CURRENT_USER, dir, dir + L"Uninstall.exe");
}

// Silent means no window: the question about a newer installed version becomes console lines,
// the answer No, exit code 4. The wizard run asks it.
TEST_F(SilentInstall, NewerInstalledVersionIsAskedInTheWindowAndRefusedSilently) {
  const std::wstring dir = TempFolder() + L"\\peli-newer\\";
  WriteRecord(HKEY_CURRENT_USER, dir, L"1.0.10.0");
  const auto started = std::chrono::steady_clock::now();
  const RunResult silent = RunThroughCmd(InstallerExe(), L"--silent", std::chrono::seconds(30));
  ASSERT_FALSE(silent.timedOut) << "a question would wait for an answer";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  EXPECT_EQ(silent.exitCode, 4u);
  EXPECT_TRUE(Contains(silent.lines,
                       L"(!) Installed version is newer: The version of this application you are installing is older "
                       L"than the present version on this computer. Continue anyways?"))
      << silent.output;
  ASSERT_FALSE(silent.lines.empty());
  EXPECT_EQ(silent.lines.back(), L"(!) Nothing was installed; add --force to install this older version.");
  EXPECT_EQ(FindDialogButton(L"No"), nullptr);

  RunResult r;
  std::thread run([&] { r = RunThroughCmd(InstallerExe(), L"", std::chrono::seconds(60)); });
  HWND no = nullptr;
  const bool asked = WaitFor([&] { return (no = FindDialogButton(L"No")) != nullptr; }, std::chrono::seconds(40));
  if (asked) ::PostMessageW(no, BM_CLICK, 0, 0);
  run.join();
  ASSERT_TRUE(asked) << "the question about the newer version did not show";
  EXPECT_EQ(r.exitCode, 4u);
  EXPECT_FALSE(DirectoryExists(dir)) << "nothing is installed";
  std::wstring version;
  EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"DisplayVersion", version));
  EXPECT_EQ(version, L"1.0.10.0");
  ExpectTempCleared();
}

TEST_F(SilentInstall, RecordWithoutLocationIsANewInstallation) {
  WriteRecord(HKEY_CURRENT_USER, L"", L"1.0.0.0");
  const RunResult r = Install(L"--silent --user");
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_TRUE(Contains(r.lines, L"(!) The previous installation names no install location; installing as new."));
  ExpectPayloadIn(UserInstallDir());
  ExpectRecord(HKEY_CURRENT_USER, UserInstallDir(), UserInstallDir() + L"Uninstall.exe");
}

TEST_F(SilentInstall, UnreadableInstalledVersionCountsAsZero) {
  const std::wstring dir = TempFolder() + L"\\peli-old\\";
  WriteRecord(HKEY_CURRENT_USER, dir, L"one.two");
  const RunResult r = Install(L"--silent");
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_TRUE(Contains(r.lines, L"(!) The installed version \"one.two\" cannot be read; taken as 0.0.0.0."));
  ExpectPayloadIn(dir);
  ExpectRecord(HKEY_CURRENT_USER, dir, dir + L"Uninstall.exe");
  RemoveTree(dir);
}

TEST_F(SilentInstall, CorruptPayloadFails) {
  const RunResult r = RunThroughCmd(BinFolder() + L"\\TavsInstallerCorrupt.exe", L"--silent --user");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 2u);
  const std::vector<std::wstring> lines = LinesBeforeLog(r);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], L"ERROR: UNZIP_INSTALLDIR");
  EXPECT_EQ(lines.back(), L"(!) Installation has failed");
  EXPECT_FALSE(KeptLog(r).empty()) << "a failed run names the log it kept";
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_FALSE(FileExists(UserInstallDir() + L"Uninstall.exe"));
  ExpectTempCleared();
}

// A run that asks nothing never empties a folder that does not hold our installation, --force or
// not; our own installation there (here one without a record) it replaces with --force only.
TEST_F(SilentInstall, NonEmptyInstallPathIsRefusedUnlessItHoldsOursAndForced) {
  const std::wstring dir = TempFolder() + L"\\peli-data";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  WriteFileBytes(dir + L"\\keep.txt", "mine");
  for (const wchar_t* force : {L"", L" --force"}) {
    const RunResult r = Install(L"--silent --user" + std::wstring(force) + L" --installpath \"" + dir + L"\"");
    EXPECT_EQ(r.exitCode, 11u) << r.output;
    ASSERT_FALSE(LinesBeforeLog(r).empty());
    EXPECT_NE(LinesBeforeLog(r).back().find(L"does not hold this application"), std::wstring::npos) << r.output;
    EXPECT_EQ(ReadFileBytes(dir + L"\\keep.txt"), "mine");
    EXPECT_EQ(ListFolder(dir).size(), 1u);
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
    ExpectTempCleared();
  }
  // --start opens the installing page directly: it asks no question either.
  const RunResult started = Install(L"--start --user --installpath \"" + dir + L"\"");
  EXPECT_EQ(started.exitCode, 11u) << started.output;
  EXPECT_EQ(ReadFileBytes(dir + L"\\keep.txt"), "mine");
  RemoveTree(dir);

  ASSERT_EQ(Install(L"--silent --user --bypass-registry --installpath \"" + dir + L"\"").exitCode, 0u);
  WriteFileBytes(dir + L"\\left by the app.txt", "x");
  const RunResult unforced = Install(L"--silent --user --installpath \"" + dir + L"\"");
  EXPECT_EQ(unforced.exitCode, 11u) << unforced.output;
  ASSERT_FALSE(LinesBeforeLog(unforced).empty());
  EXPECT_NE(LinesBeforeLog(unforced).back().find(L"--force"), std::wstring::npos) << unforced.output;
  EXPECT_TRUE(FileExists(dir + L"\\left by the app.txt"));
  ASSERT_EQ(Install(L"--silent --user --force --installpath \"" + dir + L"\"").exitCode, 0u);
  // Ours, replaced: what the application left there is not the previous version's and moves on.
  EXPECT_EQ(ReadFileBytes(dir + L"\\left by the app.txt"), "x");
  ExpectPayloadIn(dir + L"\\", true, {L"left by the app.txt"});
  RemoveTree(dir);
}

// Folders that step 1 must never empty, named by a record or by --installpath (with --force,
// which passes the non-empty check). Each keeps a file of ours.
struct RefusedCase {
  const char* name;
  std::wstring (*folder)();
  bool throughRecord;
};

class RefusedLocation : public SilentInstall, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLocation, DeletesNothing) {
  const std::wstring folder = GetParam().folder();
  const std::wstring sentinel = folder + L"\\peli-sentinel.txt";
  WriteFileBytes(sentinel, "keep");
  const size_t entries = ListFolder(folder).size();
  if (GetParam().throughRecord) {
    // The update stops at step 1 and the record stays as it was.
    WriteRecord(HKEY_CURRENT_USER, folder + L"\\", L"1.0.0.0");
    const RunResult r = Install(L"--silent");
    EXPECT_EQ(r.exitCode, 2u) << r.output;
    EXPECT_TRUE(Contains(r.lines, L"ERROR: CREATE_DIR")) << r.output;
    std::wstring location;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"InstallLocation", location));
    EXPECT_EQ(location, folder + L"\\");
  } else {
    // Refused before anything is written.
    const RunResult r = Install(L"--silent --user --force --installpath \"" + folder + L"\"");
    EXPECT_EQ(r.exitCode, 11u) << r.output;
    ASSERT_FALSE(LinesBeforeLog(r).empty());
    EXPECT_EQ(LinesBeforeLog(r).back(), L"The installation path given is invalid.");
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  }
  EXPECT_EQ(ReadFileBytes(sentinel), "keep");
  EXPECT_EQ(ListFolder(folder).size(), entries);
  ::DeleteFileW(sentinel.c_str());
}

std::wstring DriveRoot() { return Env(L"SystemDrive"); }
std::wstring WindowsFolder() { return Env(L"SystemRoot"); }
std::wstring ProgramFiles() { return Env(L"ProgramFiles"); }
std::wstring Profile() { return Env(L"USERPROFILE"); }
// The Windows folder spelt through "..": the spelling must not get it past the check.
std::wstring WindowsThroughDotDot() { return Profile() + L"\\..\\.." + WindowsFolder().substr(2); }
std::wstring AboveProfile() {
  const std::wstring p = Env(L"USERPROFILE");
  return p.substr(0, p.find_last_of(L'\\'));
}

INSTANTIATE_TEST_SUITE_P(Folders, RefusedLocation,
                         ::testing::Values(RefusedCase{"RecordDriveRoot", DriveRoot, true},
                                           RefusedCase{"RecordWindows", WindowsFolder, true},
                                           RefusedCase{"RecordWindowsThroughDotDot", WindowsThroughDotDot, true},
                                           RefusedCase{"RecordProgramFiles", ProgramFiles, true},
                                           RefusedCase{"RecordProfile", Profile, true},
                                           RefusedCase{"RecordDesktop", UserDesktop, true},
                                           RefusedCase{"PathWindows", WindowsFolder, false},
                                           RefusedCase{"PathProgramFiles", ProgramFiles, false},
                                           RefusedCase{"PathProfile", Profile, false},
                                           RefusedCase{"PathAboveProfile", AboveProfile, false},
                                           RefusedCase{"PathDesktop", UserDesktop, false},
                                           RefusedCase{"PathPublicDesktop", CommonDesktop, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e::install
