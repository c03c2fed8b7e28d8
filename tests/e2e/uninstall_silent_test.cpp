// The uninstaller's silent run, end to end under Wine, starting from a real silent install:
// the relocation to a temporary copy, what the copy removes, and its own removal afterwards.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"

namespace e2e::uninstall {
namespace {

using namespace std::chrono_literals;
using install::kModelKey;
using install::kRecordKey;

class SilentUninstall : public ::testing::Test {
 protected:
  void SetUp() override {
    EndTemporaryCopies();
    ResetSystemState();
  }
  void TearDown() override {
    install::EndAppProcesses();
    EndTemporaryCopies();
    ResetSystemState();
  }

  static void Install(const std::wstring& arguments) {
    const RunResult r = RunThroughCmd(InstallerExe(), arguments);
    ASSERT_EQ(r.exitCode, 0u) << r.output;
  }

  // Data of the application, as it would leave it.
  static void WriteAppData() {
    ::SHCreateDirectoryExW(nullptr, (AppDataDir() + L"\\cache").c_str(), nullptr);
    WriteFileBytes(AppDataDir() + L"\\settings.json", "{}");
    WriteFileBytes(AppDataDir() + L"\\cache\\a.bin", "a");
  }

  // What a silent "Uninstall.exe" left the moment it returned.
  struct Returned {
    RunResult run;
    bool folderLeft = true;
    bool recordLeft = true;
  };

  // Runs "Uninstall.exe --silent <arguments>" of the installation in dir through cmd.exe: it
  // returns once the temporary copy it starts has finished, with the copy's exit code; the copy's
  // file and Uninstall.exe's own are gone a few seconds later.
  // With quiet, the record's QuietUninstallString is run as written through "cmd /c", as a
  // deployment tool runs it.
  Returned UninstallFrom(const std::wstring& dir, const std::wstring& arguments, DWORD exitCode, bool quiet = false) {
    Returned result;
    CopyWatcher copy(L"uninstaller_temp_");
    if (quiet) {
      std::wstring command;
      EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"QuietUninstallString", command));
      EXPECT_EQ(command, L"\"" + dir + L"Uninstall.exe\" --silent");
      result.run = RunCommandLine(L"cmd.exe /c " + command);
    } else {
      result.run = RunThroughCmd(dir + L"Uninstall.exe", L"--silent" + (arguments.empty() ? L"" : L" " + arguments));
    }
    // Checked the moment it returns: a waiting tool looks right then.
    result.folderLeft = DirectoryExists(dir);
    result.recordLeft = RegKeyExists(HKEY_CURRENT_USER, kRecordKey) || RegKeyExists(HKEY_LOCAL_MACHINE, kRecordKey);
    const RunResult& r = result.run;
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, exitCode) << "the uninstall's own exit code\n" << r.output;
    // The copy's parent is no command prompt: it prints nothing; a failure names the kept log.
    EXPECT_TRUE(LinesBeforeLog(r).empty()) << r.output;
    EXPECT_EQ(KeptLog(r).empty(), exitCode == 0) << r.output;
    EXPECT_TRUE(copy.WaitForEnd()) << "no temporary copy ran";
    if (copy.path.empty()) return result;
    const std::wstring name = copy.path.substr(copy.path.find_last_of(L'\\') + 1);
    EXPECT_TRUE(std::regex_match(name, std::wregex(L"uninstaller_temp_[A-Za-z0-9]{8}\\.exe"))) << name;
    // Under Wine every run has administrator rights: the copy lies in a private folder of its own.
    const std::wstring folder = copy.path.substr(0, copy.path.size() - name.size() - 1);
    EXPECT_TRUE(std::regex_match(folder, std::wregex(L"(.*)\\\\tavs-uninstall-[a-z0-9]{16}", std::regex::icase)))
        << folder;
    EXPECT_EQ(_wcsicmp(folder.substr(0, folder.find_last_of(L'\\')).c_str(), SystemTempFolder().c_str()), 0) << folder;
    std::string copyBytes;
    try {
      copyBytes = ReadFileBytes(copy.path);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the copy's file cannot be read after its end: " << e.what();
    }
    EXPECT_EQ(copyBytes, ReadFileBytes(UninstallerExe())) << "the copy outlives its process";
    const CopyArguments given = SplitCopyArguments(copy.commandLine);
    EXPECT_FALSE(given.reportTo.empty()) << "the copy reports to the waiting Uninstall.exe";
    EXPECT_EQ(given.log.rfind(TempFolder() + L"\\TavsUninstaller_", 0), 0u) << "the run's one log";
    // It is told where its original was installed, and uses only the record naming that folder.
    std::vector<std::wstring> expected = {L"--auto-delete", L"--installed-in", dir.substr(0, dir.size() - 1), L"--silent"};
    if (!arguments.empty()) expected.push_back(arguments);
    EXPECT_EQ(given.rest, expected);
    EXPECT_EQ(copy.exitCode, exitCode);
    EXPECT_TRUE(WaitFor([&] { return !FileExists(copy.path); }, 15s)) << "the copy did not delete itself";
    const auto after = std::chrono::steady_clock::now() - copy.endedAt;
    EXPECT_GE(after, 2500ms) << "deleted before the three seconds passed";
    EXPECT_TRUE(TemporaryCopies().empty()) << "Uninstall.exe's own file, moved aside, is gone as well";
    if (exitCode == 0) {
      EXPECT_FALSE(FileExists(given.log)) << "a successful run keeps no log";
    }
    return result;
  }

  // Nothing of the product is left: files, links, registration, record, data, and the empty
  // publisher and temporary folders of ours.
  static void ExpectNothingLeft() {
    for (const std::wstring& dir : {install::UserInstallDir(), install::AllUsersInstallDir()}) {
      EXPECT_FALSE(DirectoryExists(dir)) << dir << L" holds " << (ListFilesRecursive(dir).empty() ? L"" : ListFilesRecursive(dir)[0]);
      EXPECT_FALSE(DirectoryExists(dir.substr(0, dir.size() - std::wstring(L"Pelinor Desktop\\").size())));
    }
    EXPECT_FALSE(DirectoryExists(AppDataDir()));
    EXPECT_FALSE(DirectoryExists(Env(L"APPDATA") + L"\\Tavrin Software"));
    EXPECT_FALSE(DirectoryExists(TempFolder() + L"\\tavrinsoft"));
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      EXPECT_FALSE(RegKeyExists(root, kRecordKey));
      EXPECT_FALSE(RegKeyExists(root, kModelKey));
    }
    for (const std::wstring& link : {install::UserDesktopLink(), install::CommonDesktopLink(),
                                     install::StartMenuLink(false), install::StartMenuLink(true)}) {
      EXPECT_FALSE(FileExists(link)) << link;
    }
    EXPECT_FALSE(FileExists(RegistrationIconFile()));
    EXPECT_TRUE(TemporaryCopies().empty());
    EXPECT_TRUE(install::AppProcesses().empty());
  }
};

TEST_F(SilentUninstall, PerUserRoundTripLeavesNothing) {
  Install(L"--silent --user");
  WriteAppData();
  ASSERT_TRUE(FileExists(install::UserDesktopLink()));
  ASSERT_TRUE(FileExists(install::StartMenuLink(false)));
  ASSERT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kModelKey));
  // The record's quiet uninstall command, as written, waits for the whole uninstall.
  const Returned returned = UninstallFrom(install::UserInstallDir(), L"", 0, true);
  EXPECT_FALSE(returned.folderLeft) << "the folder is gone when Uninstall.exe returns";
  EXPECT_FALSE(returned.recordLeft) << "the record is gone when Uninstall.exe returns";
  ExpectNothingLeft();
}

TEST_F(SilentUninstall, AllUsersRoundTripRemovesBothRegistrations) {
  Install(L"--silent --alluser");
  WriteAppData();
  const std::wstring dir = install::AllUsersInstallDir();
  RegisterForUser(dir);  // a registration of the user's own as well: it goes too
  ASSERT_TRUE(FileExists(install::CommonDesktopLink()));
  ASSERT_TRUE(FileExists(install::StartMenuLink(true)));
  ASSERT_TRUE(FileExists(install::StartMenuLink(false)));
  ASSERT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kModelKey));
  ASSERT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kModelKey));
  ASSERT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kRecordKey));
  const Returned returned = UninstallFrom(dir, L"", 0);
  EXPECT_FALSE(returned.folderLeft);
  EXPECT_FALSE(returned.recordLeft);
  ExpectNothingLeft();
}

TEST_F(SilentUninstall, KeepAppDataLeavesTheDataFolder) {
  Install(L"--silent --user");
  WriteAppData();
  UninstallFrom(install::UserInstallDir(), L"--keep-app-data", 0);
  EXPECT_EQ(ReadFileBytes(AppDataDir() + L"\\settings.json"), "{}");
  EXPECT_EQ(ReadFileBytes(AppDataDir() + L"\\cache\\a.bin"), "a");
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
}

// The folders above the install and data folders go only when the installation made them: the
// publisher's folders that were there before, empty, stay where they were; an update keeps the
// first install's note of the one it made, and the uninstall after it removes that.
TEST_F(SilentUninstall, FoldersAboveGoOnlyWhenTheInstallationMadeThem) {
  const std::wstring publisher = Env(L"LOCALAPPDATA") + L"\\Tavrin Software";
  const std::wstring dataPublisher = Env(L"APPDATA") + L"\\Tavrin Software";
  ASSERT_TRUE(::CreateDirectoryW(publisher.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(dataPublisher.c_str(), nullptr));
  Install(L"--silent --user");
  WriteAppData();
  UninstallFrom(install::UserInstallDir(), L"", 0);
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_FALSE(DirectoryExists(AppDataDir()));
  EXPECT_TRUE(DirectoryExists(publisher)) << "it was there before the install";
  EXPECT_TRUE(DirectoryExists(dataPublisher)) << "it was there before the install";
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  ASSERT_TRUE(::RemoveDirectoryW(publisher.c_str()));
  ASSERT_TRUE(::RemoveDirectoryW(dataPublisher.c_str()));

  // Made by the first install; the update, into the folder that is there, makes none.
  Install(L"--silent --user");
  Install(L"--silent");
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  };
  const std::string manifest = lower(ReadFileBytes(install::UserInstallDir() + L"TavsInstall.manifest"));
  const std::string line = lower("\nparent\t" + std::string(publisher.begin(), publisher.end()) + "\\\n");
  EXPECT_NE(manifest.find(line), std::string::npos) << manifest;
  WriteAppData();
  UninstallFrom(install::UserInstallDir(), L"", 0);
  ExpectNothingLeft();
}

// As administrators often do: "cd <install folder>" and "Uninstall.exe --silent" there. The prompt
// keeps its current folder, which Windows does not let go: everything else goes, the record too,
// the run ends with 0 and says so in one line; the copy removes the empty folder once the prompt
// has ended. The log's counts are those of what was removed.
TEST_F(SilentUninstall, FromAPromptInsideTheInstallFolderEndsWithZeroAndTheFolderGoesAfterIt) {
  Install(L"--silent --alluser");
  const std::wstring dir = install::AllUsersInstallDir();
  const std::wstring folder = dir.substr(0, dir.size() - 1);
  const size_t files = ListFilesRecursive(dir).size();
  ASSERT_GT(files, 2u);
  const std::wstring log = TempFolder() + L"\\from-inside.log";
  ::DeleteFileW(log.c_str());
  CopyWatcher copy(L"uninstaller_temp_");
  const RunResult r = RunCommandLineIn(dir, L"cmd.exe /c Uninstall.exe --silent --log " + log);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kRecordKey)) << "the record is gone when Uninstall.exe returns";
  const std::wstring stays = L"(!) The empty install folder stays until the program that uses it (a command prompt "
                             L"open in it) lets it go: " + folder;
  EXPECT_EQ(r.lines, std::vector<std::wstring>{stays}) << r.output;
  EXPECT_TRUE(copy.WaitForEnd()) << "no temporary copy ran";
  EXPECT_EQ(copy.exitCode, 0u);
  EXPECT_FALSE(DirectoryExists(dir)) << "the copy removes the folder once the prompt has ended";
  EXPECT_TRUE(WaitFor([&] { return TemporaryCopies().empty(); }, 15s)) << "the copy deletes itself";
  ExpectNothingLeft();

  const std::string text = ReadFileBytes(log);
  const auto count = [&](const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  };
  // Every file but Uninstall.exe, which the copy moved out before the removal.
  std::smatch removed;
  ASSERT_TRUE(std::regex_search(text, removed, std::regex("Removed (\\d+) files of [^;]*; left: (\\d+); kept: 0")))
      << text;
  EXPECT_EQ(std::stoul(removed[1].str()), files - 1) << text;
  EXPECT_EQ(removed[2].str(), "0") << text;
  EXPECT_EQ(count("(!) The empty install folder stays until"), 1u) << text;
  EXPECT_EQ(count("Removed the empty install folder"), 1u) << text;
  ::DeleteFileW(log.c_str());
}

// Success means done: a file that cannot be deleted fails the run, which names it and keeps the
// record (and the manifest, so the folder is still known as ours); a second run finishes.
TEST_F(SilentUninstall, FileInUseFailsWithDeleteFilesKeepsTheRecordAndASecondRunFinishes) {
  Install(L"--silent --user");
  const std::wstring dir = install::UserInstallDir();
  const std::wstring held = dir + L"source\\web\\app.js";
  ASSERT_TRUE(FileExists(held));
  // Open without delete sharing, as a program that uses the file would.
  HANDLE file = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  UninstallFrom(dir, L"", 2);
  ::CloseHandle(file);
  EXPECT_EQ(ListFilesRecursive(dir),
            (std::vector<std::wstring>{L"TavsInstall.manifest", L"Uninstall.exe", L"source\\web\\app.js"}))
      << "the uninstaller that the kept record names is put back";
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kModelKey));
  EXPECT_FALSE(FileExists(install::UserDesktopLink()));

  const RunResult again = RunThroughCmd(UninstallerExe(), L"--silent");
  EXPECT_EQ(again.exitCode, 0u) << again.output;
  ASSERT_FALSE(again.lines.empty());
  EXPECT_EQ(again.lines.back(), L"(!) Successfully uninstalled!");
  ExpectNothingLeft();
}

// The application runs: a silent run without --close-applications removes nothing, names it and
// keeps everything for another try; once the application has ended, a second run removes all.
TEST_F(SilentUninstall, RunningApplicationRemovesNothingUntilItEnds) {
  Install(L"--silent --user");
  const std::wstring dir = install::UserInstallDir();
  const std::vector<std::wstring> files = ListFilesRecursive(dir);
  std::optional<Process> app;
  app.emplace(dir + L"PelinorDesktop.exe", L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));
  // From outside the install folder, so that the lines reach this console.
  const RunResult r = RunThroughCmd(UninstallerExe(), L"--silent");
  EXPECT_EQ(r.exitCode, 2u) << r.output;
  EXPECT_TRUE(install::Contains(r.lines, L"(!) The application is running: PelinorDesktop.exe")) << r.output;
  EXPECT_TRUE(install::Contains(r.lines, L"ERROR: DELETE_FILES")) << r.output;
  ASSERT_FALSE(LinesBeforeLog(r).empty());
  EXPECT_EQ(LinesBeforeLog(r).back(), L"<!> Error: an error occured");
  EXPECT_TRUE(app->Running());
  EXPECT_EQ(ListFilesRecursive(dir), files);
  EXPECT_TRUE(FileExists(install::UserDesktopLink()));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  app->Close();
  app.reset();
  install::EndAppProcesses();
  const RunResult again = RunThroughCmd(UninstallerExe(), L"--silent");
  EXPECT_EQ(again.exitCode, 0u) << again.output;
  ExpectNothingLeft();
}

TEST_F(SilentUninstall, InstallerHandOverUninstalls) {
  Install(L"--silent --user");
  WriteAppData();
  CopyWatcher copy(L"uninstaller_temp_i_");
  const RunResult r = RunThroughCmd(InstallerExe(), L"--uninstall --silent");
  // The installer waits for the uninstall it handed over: everything is gone when it returns.
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  ASSERT_TRUE(copy.WaitForEnd());
  const CopyArguments given = SplitCopyArguments(copy.commandLine);
  EXPECT_TRUE(given.reportTo.empty()) << "the installer waits for the copy's end";
  EXPECT_EQ(given.log.rfind(TempFolder() + L"\\TavsInstaller_", 0), 0u) << "the installer's log, shared";
  // The installer names the hive it found the installation in: the copy uses that record alone.
  EXPECT_EQ(given.rest, (std::vector<std::wstring>{L"--auto-delete", L"--record", L"user", L"--uninstall", L"--silent"}));
  EXPECT_EQ(copy.exitCode, 0u);
  ASSERT_TRUE(WaitFor([&] { return !FileExists(copy.path); }, 15s));
  ExpectNothingLeft();
}

// Folders that an uninstall record may name but that are never removed: each keeps a file of ours,
// the run ends with exit code 2, says why, and the record stays for a repair.
struct RefusedCase {
  const char* name;
  std::wstring (*folder)();
};

class RefusedFolder : public SilentUninstall, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFolder, RemovesNothingThereAndEndsWithTwo) {
  const std::wstring folder = GetParam().folder();
  const std::wstring sentinel = folder + L"\\peli-sentinel.txt";
  WriteFileBytes(sentinel, "keep");
  const std::vector<std::wstring> before = ListFolder(folder);
  install::WriteRecord(HKEY_CURRENT_USER, folder + L"\\", L"1.0.4.0");
  ASSERT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  // From outside the named folder: no relocation, the run reports on this console.
  const RunResult r = RunThroughCmd(UninstallerExe(), L"--silent");
  EXPECT_EQ(r.exitCode, 2u) << r.output;
  ASSERT_FALSE(LinesBeforeLog(r).empty());
  EXPECT_EQ(LinesBeforeLog(r).back(), L"<!> Error: an error occured");
  EXPECT_TRUE(install::Contains(r.lines, L"ERROR: DELETE_FILES")) << r.output;
  const bool said = std::any_of(r.lines.begin(), r.lines.end(), [](const std::wstring& l) {
    return l.rfind(L"(!) The recorded folder does not hold this application: ", 0) == 0;
  });
  EXPECT_TRUE(said) << r.output;
  EXPECT_EQ(ReadFileBytes(sentinel), "keep");
  EXPECT_EQ(ListFolder(folder), before);
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey)) << "a refusal keeps the record";
  ::DeleteFileW(sentinel.c_str());
}

// An uninstall record that names a folder never removed, with an "Uninstall.exe" there: that
// Uninstall.exe, in a folder that holds no installation, makes no copy of itself and ends with 2,
// and the installer's silent hand-over ends with the uninstall's exit code 2; it stays.
TEST_F(SilentUninstall, HandOverOfARefusedFolderEndsWithTwo) {
  const std::wstring desktop = install::UserDesktop();
  const std::wstring uninstaller = desktop + L"\\Uninstall.exe";
  ASSERT_TRUE(::CopyFileW(UninstallerExe().c_str(), uninstaller.c_str(), FALSE));
  WriteFileBytes(desktop + L"\\peli-sentinel.txt", "keep");
  install::WriteRecord(HKEY_CURRENT_USER, desktop + L"\\", L"1.0.4.0");
  const RunResult direct = RunThroughCmd(uninstaller, L"--silent");
  EXPECT_EQ(direct.exitCode, 2u) << direct.output;
  EXPECT_TRUE(install::Contains(direct.lines, L"ERROR: DELETE_FILES")) << direct.output;
  EXPECT_TRUE(TemporaryCopies().empty());
  EXPECT_TRUE(FileExists(uninstaller)) << "not ours to delete";

  install::WriteRecord(HKEY_CURRENT_USER, desktop + L"\\", L"1.0.4.0");
  const RunResult r = RunThroughCmd(InstallerExe(), L"--uninstall --silent");
  EXPECT_EQ(r.exitCode, 2u) << r.output;
  EXPECT_FALSE(KeptLog(r).empty());
  EXPECT_EQ(ReadFileBytes(desktop + L"\\peli-sentinel.txt"), "keep");
  ::DeleteFileW(uninstaller.c_str());
  ::DeleteFileW((desktop + L"\\peli-sentinel.txt").c_str());
}

std::wstring DriveRoot() { return Env(L"SystemDrive"); }
std::wstring Profile() { return Env(L"USERPROFILE"); }
std::wstring WindowsFolder() { return Env(L"SystemRoot"); }
// The Windows folder spelt through "..": the spelling must not get it past the check.
std::wstring WindowsThroughDotDot() { return Profile() + L"\\..\\.." + WindowsFolder().substr(2); }
std::wstring AboveProfile() {
  const std::wstring p = Env(L"USERPROFILE");
  return p.substr(0, p.find_last_of(L'\\'));
}
std::wstring ProgramFiles() { return Env(L"ProgramFiles"); }

INSTANTIATE_TEST_SUITE_P(Folders, RefusedFolder,
                         ::testing::Values(RefusedCase{"DriveRoot", DriveRoot}, RefusedCase{"Profile", Profile},
                                           RefusedCase{"Windows", WindowsFolder},
                                           RefusedCase{"WindowsThroughDotDot", WindowsThroughDotDot},
                                           RefusedCase{"AboveProfile", AboveProfile},
                                           RefusedCase{"ProgramFiles", ProgramFiles}, RefusedCase{"Desktop", install::UserDesktop},
                                           RefusedCase{"PublicDesktop", install::CommonDesktop}),
                         [](const auto& info) { return std::string(info.param.name); });

// Wine 8 makes no junction or symbolic link through Win32; a link of the host's file system,
// which Wine shows as a linked folder, stands in for one.
class LinkedFolder : public SilentUninstall {};

TEST_F(LinkedFolder, InsideTheInstallFolderIsNotFollowed) {
  const std::wstring dir = install::UserInstallDir();
  const std::wstring outside = TempFolder() + L"\\peli-outside";
  // Wine cannot remove a host link: one left by an earlier, failed run goes first, and this
  // run's goes however the test ends.
  RemoveHostLink(dir + L"linked");
  struct LinkCleanUp {
    std::wstring link;
    ~LinkCleanUp() { RemoveHostLink(link); }
  } cleanUp{dir + L"linked"};
  Install(L"--silent --user");
  ::CreateDirectoryW(outside.c_str(), nullptr);
  WriteFileBytes(outside + L"\\precious.txt", "keep");
  if (!MakeHostLink(dir + L"linked", outside)) GTEST_SKIP() << "no linked folder can be made here";
  ASSERT_TRUE(FileExists(dir + L"linked\\precious.txt"));
  // The manifest lists no link: it is not ours and stays (named as kept) with the folder that
  // holds it; everything the manifest lists goes, and the uninstall succeeds.
  const RunResult r = RunThroughCmd(dir + L"Uninstall.exe", L"--silent");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(ReadFileBytes(outside + L"\\precious.txt"), "keep");
  EXPECT_EQ(ListFolder(dir), (std::vector<std::wstring>{L"linked"}));
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  RemoveHostLink(dir + L"linked");
  RemoveTree(outside);
}

}  // namespace
}  // namespace e2e::uninstall
