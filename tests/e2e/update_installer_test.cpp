// An update installer carries only what changed since the version it was made from, so it
// installs over exactly that version: over it, the result is byte for byte the new version
// (the removed file gone); over another version, a damaged installation or none it ends with
// exit code 15 and changes nothing, and its dry run says the same.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Harness.h"
#include "install_helpers.h"

namespace e2e::install {
namespace {

constexpr DWORD kNotUpdateBase = 15;
const std::wstring kRefused = L"(!) This update installer applies only over the version it was made from: ";

std::wstring Bin(const wchar_t* name) { return BinFolder() + L"\\" + name; }

// What an installation holds but its manifest, whose lines follow the payload's order.
std::map<std::wstring, std::string> Installed(const std::wstring& dir) {
  std::map<std::wstring, std::string> files = FilesWithBytes(dir);
  files.erase(L"TavsInstall.manifest");
  return files;
}

class UpdateInstaller : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystemState(); }
  void TearDown() override { ResetSystemState(); }
};

TEST_F(UpdateInstaller, OverItsBaseGivesTheNewVersionByteForByte) {
  // The new version as its full installer installs it.
  ASSERT_EQ(RunThroughCmd(Bin(L"TavsInstallerNext.exe"), L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  const std::map<std::wstring, std::string> next = Installed(dir);
  ResetSystemState();

  ASSERT_EQ(RunThroughCmd(Bin(L"TavsInstaller.exe"), L"--silent --user").exitCode, 0u);
  const std::map<std::wstring, std::string> base = Installed(dir);
  ASSERT_TRUE(base.count(L"README.txt") && !base.count(L"docs\\new.txt"));
  ASSERT_NE(base.at(L"README.txt"), next.at(L"README.txt"));
  const RunResult dryRun = RunThroughCmd(Bin(L"TavsInstallerUpdate.exe"), L"--silent --dry-run");
  EXPECT_EQ(dryRun.exitCode, 0u) << dryRun.output;
  EXPECT_NE(dryRun.output.find(L"(!) Check: update: the installed version is the one it was made from"), std::wstring::npos)
      << dryRun.output;
  EXPECT_TRUE(Installed(dir) == base) << "the dry run changed the installation";
  for (const auto& [path, bytes] : base) {
    if (next.count(path)) continue;
    EXPECT_NE(dryRun.output.find(L"(!) Plan: the update removes " + path), std::wstring::npos) << path;
  }
  const RunResult update = RunThroughCmd(Bin(L"TavsInstallerUpdate.exe"), L"--silent");
  ASSERT_EQ(update.exitCode, 0u) << update.output;

  const std::map<std::wstring, std::string> after = Installed(dir);
  // An update installer cannot repair: it keeps no copy of itself and the record offers no repair.
  std::map<std::wstring, std::string> expected = next;
  EXPECT_EQ(expected.erase(L"Repair.exe"), 1u);
  EXPECT_TRUE(after == expected) << "not the new version's files";
  DWORD noModify = 0, noRepair = 0;
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, kRecordKey, L"NoModify", noModify));
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, kRecordKey, L"NoRepair", noRepair));
  EXPECT_EQ(noModify, 1u);
  EXPECT_EQ(noRepair, 1u);
  std::wstring modify;
  EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"ModifyPath", modify))
      << "a repair entry for a missing copy";
  size_t removed = 0;
  for (const auto& [path, bytes] : base) {
    if (next.count(path)) continue;
    EXPECT_FALSE(after.count(path)) << path << " is not in the new version and stayed";
    ++removed;
  }
  EXPECT_EQ(removed, 1u);
  ExpectManifestDescribes(dir, false);
  EXPECT_TRUE(StagedLeftovers(dir).empty());
  EXPECT_TRUE(InstalledApplicationStarts(dir));
}

// Each case makes what the install folder holds, then the update and its dry run are refused
// with the line that says why, and the folder is as it was.
struct RefusalCase {
  const char* name;
  std::function<void(const std::wstring& dir)> prepare;
  std::wstring why;  // the rest of the refusal line
};

TEST_F(UpdateInstaller, OverAnythingElseIsRefusedAndChangesNothing) {
  const RefusalCase cases[] = {
      {"nothing_installed", [](const std::wstring&) {}, L"there is no installation of it in "},
      {"another_version",
       [](const std::wstring&) { ASSERT_EQ(RunThroughCmd(Bin(L"TavsInstallerAlt.exe"), L"--silent --user").exitCode, 0u); },
       L" holds version "},
      {"its_own_version",
       [](const std::wstring&) { ASSERT_EQ(RunThroughCmd(Bin(L"TavsInstallerNext.exe"), L"--silent --user").exitCode, 0u); },
       L" holds version "},
      // The same size, the last byte changed: found only by the file's SHA-256.
      {"damaged_file",
       [](const std::wstring& dir) {
         ASSERT_EQ(RunThroughCmd(Bin(L"TavsInstaller.exe"), L"--silent --user").exitCode, 0u);
         std::string bytes = FilesWithBytes(dir).at(L"PelinorDesktop.exe");
         bytes.back() = static_cast<char>(bytes.back() ^ 0x5a);
         WriteFileBytes(dir + L"PelinorDesktop.exe", bytes);
       },
       L"the installed file PelinorDesktop.exe differs from the installation's manifest"},
      {"deleted_file",
       [](const std::wstring& dir) {
         ASSERT_EQ(RunThroughCmd(Bin(L"TavsInstaller.exe"), L"--silent --user").exitCode, 0u);
         ASSERT_TRUE(::DeleteFileW((dir + L"icon.ico").c_str()));
       },
       L"the installed file icon.ico is missing"},
  };
  const std::wstring dir = UserInstallDir();
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSystemState();
    c.prepare(dir);
    const bool installed = DirectoryExists(dir);
    const std::map<std::wstring, std::string> before = installed ? FilesWithBytes(dir) : std::map<std::wstring, std::string>{};

    for (const wchar_t* arguments : {L"--silent --user --dry-run", L"--silent --user"}) {
      const RunResult run = RunThroughCmd(Bin(L"TavsInstallerUpdate.exe"), arguments);
      EXPECT_EQ(run.exitCode, kNotUpdateBase) << arguments << "\n" << run.output;
      const size_t line = run.output.find(kRefused);
      ASSERT_NE(line, std::wstring::npos) << run.output;
      const std::wstring rest = run.output.substr(line + kRefused.size(), run.output.find(L'\n', line) - line - kRefused.size());
      EXPECT_NE(rest.find(c.why), std::wstring::npos) << rest;
      EXPECT_NE(run.output.find(L"ERROR: UPDATE_BASE"), std::wstring::npos) << run.output;
    }
    EXPECT_EQ(DirectoryExists(dir), installed);
    if (installed) {
      EXPECT_TRUE(FilesWithBytes(dir) == before) << "the installation changed";
      EXPECT_TRUE(StagedLeftovers(dir).empty());
    }
  }
}

}  // namespace
}  // namespace e2e::install
