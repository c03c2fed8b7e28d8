// The installer against what it must not trust or cannot control: damaged payloads, a file of
// the previous installation held open, a linked folder inside the install folder. Whatever
// happens, nothing outside the installation is lost, and a run that cannot go on says why.

#include <gtest/gtest.h>

#include <algorithm>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"

namespace e2e::install {
namespace {

bool HasLineStartingWith(const std::vector<std::wstring>& lines, const std::wstring& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(start, 0) == 0; });
}

class InstallFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemState();
    tempBefore_ = InstallerTempEntries();
  }
  void TearDown() override {
    EndProcessesNamed(L"TavsInstaller.exe");
    ResetSystemState();
  }

  // A complete per-user installation with a file of the user's beside the program's.
  void InstallFirst() {
    const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --user");
    ASSERT_EQ(r.exitCode, 0u) << r.output;
    WriteFileBytes(UserInstallDir() + L"notes.txt", "mine");
    before_ = ListFilesRecursive(UserInstallDir());
    std::sort(before_.begin(), before_.end());
  }

  // The first installation is as it was: every file, the record.
  void ExpectFirstInstallationUntouched() {
    auto now = ListFilesRecursive(UserInstallDir());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, before_);
    EXPECT_EQ(ReadFileBytes(UserInstallDir() + L"PelinorDesktop.exe"), ReadFileBytes(AppExe()));
    EXPECT_EQ(ReadFileBytes(UserInstallDir() + L"notes.txt"), "mine");
    std::wstring location;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"InstallLocation", location));
    EXPECT_EQ(location, UserInstallDir());
  }

  std::vector<std::wstring> tempBefore_, before_;
};

// Payloads that can never be extracted safely are refused from the installer's own bytes, before
// step 1 empties the previous installation's folder.
struct RefusedPayloadCase {
  const char* name;
  const wchar_t* installer;
};

class RefusedPayload : public InstallFaults, public ::testing::WithParamInterface<RefusedPayloadCase> {};

TEST_P(RefusedPayload, LeavesThePreviousInstallationAsItWas) {
  InstallFirst();
  const std::wstring parent = UserInstallDir().substr(0, UserInstallDir().size() - std::wstring(L"Pelinor Desktop\\").size());
  const auto parentBefore = ListFolder(parent);
  const RunResult r = RunThroughCmd(BinFolder() + L"\\" + GetParam().installer, L"--silent");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 2u) << r.output;
  EXPECT_TRUE(HasLineStartingWith(r.lines, L"(!) The payload cannot be installed: ")) << r.output;
  EXPECT_TRUE(Contains(r.lines, L"ERROR: UNZIP_INSTALLDIR")) << r.output;
  ExpectFirstInstallationUntouched();
  EXPECT_EQ(ListFolder(parent), parentBefore) << "nothing was written beside the install folder";
  EXPECT_EQ(InstallerTempEntries(), tempBefore_);
}

INSTANTIATE_TEST_SUITE_P(Payloads, RefusedPayload,
                         ::testing::Values(RefusedPayloadCase{"NameClimbsOut", L"TavsInstallerUnsafeName.exe"},
                                           RefusedPayloadCase{"HeadersDisagree", L"TavsInstallerBrokenZip.exe"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallFaults, WrongChecksumFoundWhileExtractingFailsAndKeepsNoPartOfThatFile) {
  const RunResult r = RunThroughCmd(BinFolder() + L"\\TavsInstallerBadCrc.exe", L"--silent --user");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 2u);
  ASSERT_GE(r.lines.size(), 2u) << r.output;
  EXPECT_EQ(r.lines[r.lines.size() - 2], L"ERROR: UNZIP_INSTALLDIR");
  EXPECT_EQ(r.lines.back(), L"(!) Installation has failed");
  // The fourth entry carries the wrong checksum: the entries before it are out, it is not.
  EXPECT_TRUE(FileExists(UserInstallDir() + L"README.txt"));
  EXPECT_FALSE(FileExists(UserInstallDir() + L"docs\\CHANGES.txt"));
  EXPECT_FALSE(FileExists(UserInstallDir() + L"Uninstall.exe"));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_EQ(InstallerTempEntries(), tempBefore_);
}

TEST_F(InstallFaults, FileHeldOpenDuringAnUpdateStopsItWithCreateDirNamingTheFile) {
  InstallFirst();
  const std::wstring held = UserInstallDir() + L"source\\web\\app.js";
  const std::string content = ReadFileBytes(held);
  // Open without delete sharing, as a program that uses the file would.
  HANDLE file = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent");
  ::CloseHandle(file);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 2u);
  EXPECT_TRUE(Contains(r.lines, L"(!) Cannot delete " + held)) << r.output;
  EXPECT_TRUE(Contains(r.lines, L"ERROR: CREATE_DIR")) << r.output;
  EXPECT_EQ(ReadFileBytes(held), content);
  EXPECT_EQ(InstallerTempEntries(), tempBefore_);
}

// A linked folder inside the install folder leads to a folder of the user's: the update empties
// the install folder, never what the link leads to.
TEST_F(InstallFaults, UpdateNeverEmptiesWhatALinkedFolderLeadsTo) {
  InstallFirst();
  const std::wstring outside = TempFolder() + L"\\peli-linked-target";
  ::CreateDirectoryW(outside.c_str(), nullptr);
  WriteFileBytes(outside + L"\\precious.txt", "keep");
  const std::wstring link = UserInstallDir() + L"linked";
  if (!uninstall::MakeHostLink(link, outside)) GTEST_SKIP() << "no linked folder can be made here";
  ASSERT_EQ(ReadFileBytes(link + L"\\precious.txt"), "keep");

  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent");
  EXPECT_EQ(ReadFileBytes(outside + L"\\precious.txt"), "keep");
  EXPECT_EQ(ListFolder(outside), std::vector<std::wstring>{L"precious.txt"});
  if (::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // Wine cannot remove a host link through Win32: the update stops there and says so.
    EXPECT_EQ(r.exitCode, 2u) << r.output;
    EXPECT_TRUE(Contains(r.lines, L"(!) Cannot delete " + link)) << r.output;
    EXPECT_TRUE(Contains(r.lines, L"ERROR: CREATE_DIR")) << r.output;
    // The rest was emptied; the manifest stays while anything does, so the folder is still ours.
    EXPECT_EQ(ListFolder(UserInstallDir()), (std::vector<std::wstring>{L"TavsInstall.manifest", L"linked"}));
    uninstall::RemoveHostLink(link);
  } else {
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_TRUE(FileExists(UserInstallDir() + L"PelinorDesktop.exe"));
  }
  RemoveTree(outside);
}

}  // namespace
}  // namespace e2e::install
