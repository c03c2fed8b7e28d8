// --installpath in every spelling a user or a script may give: each is refused with 11 before
// anything is written, or installed into its one normal spelling and then removed completely by
// the installed Uninstall.exe.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <functional>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"

namespace e2e::install {
namespace {

using namespace std::chrono_literals;

std::wstring Slashed(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return path;
}

struct PathCase {
  const char* name;
  std::function<std::wstring(const std::wstring& base)> argument;  // the switch's value, quoted
  std::wstring extra;                                               // more switches
  std::function<std::wstring(const std::wstring& base)> installedIn;  // empty: refused with 11
};

class InstallPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    uninstall::EndTemporaryCopies();
    ResetSystemState();
    base_ = TempFolder() + L"\\peli-paths";
    RemoveTree(base_);
    ASSERT_TRUE(::CreateDirectoryW(base_.c_str(), nullptr));
    WriteFileBytes(base_ + L"\\beside.txt", "keep");
  }
  void TearDown() override {
    uninstall::EndTemporaryCopies();
    RemoveTree(L"\\\\?\\" + base_);
    ResetSystemState();
  }
  std::wstring base_;
};

TEST_F(InstallPaths, RefusedBeforeAnythingIsWrittenOrInstalledInTheNormalSpelling) {
  // Folders of the user's with a file in each, which no run may touch.
  const std::wstring documents = KnownFolder(FOLDERID_Documents);
  const std::wstring temp = TempFolder();
  WriteFileBytes(documents + L"\\letter.txt", "dear");
  ::CreateDirectoryW((base_ + L"\\%TEMP%").c_str(), nullptr);  // a folder named like that, literally

  const PathCase cases[] = {
      {"Relative", [](auto&) { return L"Tavrin\\Pelinor"; }, L"", nullptr},
      {"Empty", [](auto&) { return L"\"\""; }, L"", nullptr},
      {"DriveRoot", [](auto&) { return L"C:\\"; }, L"", nullptr},
      {"DriveAlone", [](auto&) { return L"C:"; }, L"", nullptr},
      {"Unc", [](auto&) { return L"\\\\tavs-nowhere\\share\\Pelinor"; }, L"", nullptr},
      {"ForbiddenCharacters", [](auto& b) { return L"\"" + b + L"\\bad|name\""; }, L"", nullptr},
      {"DeviceName", [](auto& b) { return L"\"" + b + L"\\NUL\""; }, L"", nullptr},
      {"Documents", [&](auto&) { return L"\"" + documents + L"\""; }, L"", nullptr},
      {"DocumentsForced", [&](auto&) { return L"\"" + documents + L"\""; }, L" --force", nullptr},
      {"Temp", [](auto&) { return L"%TEMP%"; }, L"", nullptr},
      {"TempForced", [](auto&) { return L"%TEMP%"; }, L" --force", nullptr},
      {"TooLong", [](auto& b) { return L"\"" + b + L"\\" + std::wstring(300 - b.size(), L'x') + L"\""; }, L"", nullptr},
      {"ExtendedPrefix", [](auto& b) { return L"\"\\\\?\\" + b + L"\\Pelinor\""; }, L"",
       [](auto& b) { return b + L"\\Pelinor\\"; }},
      {"DevicePrefix", [](auto& b) { return L"\"\\\\.\\" + b + L"\\Pelinor\""; }, L"",
       [](auto& b) { return b + L"\\Pelinor\\"; }},
      {"ForwardSlashes", [](auto& b) { return L"\"" + Slashed(b) + L"/Pelinor\""; }, L"",
       [](auto& b) { return b + L"\\Pelinor\\"; }},
      {"TrailingDotAndSpace", [](auto& b) { return L"\"" + b + L"\\Pelinor. \""; }, L"",
       [](auto& b) { return b + L"\\Pelinor\\"; }},
      // Below a folder literally named "%TEMP%", which stays when the uninstall removes ours.
      {"BelowLiteralPercentTemp", [](auto& b) { return L"\"" + b + L"\\%TEMP%\\Pelinor\""; }, L"",
       [](auto& b) { return b + L"\\%TEMP%\\Pelinor\\"; }},
      {"LiteralPercentTemp", [](auto& b) { return L"\"" + b + L"\\%TEMP%\""; }, L"",
       [](auto& b) { return b + L"\\%TEMP%\\"; }},
  };
  const auto baseBefore = ListFolder(base_);
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring argument = c.argument(base_);
    // Started directly (a command prompt would expand %TEMP% in the value itself).
    const RunResult r = RunDirect(InstallerExe(), L"--silent --user" + c.extra + L" --installpath " + argument, 60s);
    ASSERT_FALSE(r.timedOut);
    if (!c.installedIn) {
      EXPECT_EQ(r.exitCode, 11u);
      EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
      EXPECT_EQ(ListFolder(base_), baseBefore) << "nothing was written";
      EXPECT_EQ(ReadFileBytes(documents + L"\\letter.txt"), "dear");
      EXPECT_TRUE(InstallerTempEntries().empty());
      continue;
    }
    const std::wstring dir = c.installedIn(base_);
    EXPECT_EQ(r.exitCode, 0u);
    std::wstring location;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"InstallLocation", location));
    EXPECT_EQ(location, dir) << "the one normal spelling is recorded";
    EXPECT_TRUE(FileExists(dir + L"PelinorDesktop.exe"));
    ExpectManifestDescribes(dir, false);

    uninstall::CopyWatcher copy(L"uninstaller_temp_");
    EXPECT_EQ(RunDirect(dir + L"Uninstall.exe", L"--silent").exitCode, 0u);
    ASSERT_TRUE(copy.WaitForEnd());
    EXPECT_EQ(copy.exitCode, 0u);
    EXPECT_FALSE(DirectoryExists(dir));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
    EXPECT_TRUE(WaitFor([&] { return !FileExists(copy.path); }, 15s));
    if (c.name == std::string("LiteralPercentTemp")) ::CreateDirectoryW(dir.c_str(), nullptr);  // it was the user's
    EXPECT_EQ(ListFolder(base_), baseBefore);
  }
  EXPECT_EQ(ReadFileBytes(base_ + L"\\beside.txt"), "keep");
  EXPECT_TRUE(DirectoryExists(temp));
  ::DeleteFileW((documents + L"\\letter.txt").c_str());
}

// An update goes into the recorded folder, which meets the 260-character rule as a folder given
// on the command line does: a record naming a folder too long for the application's files is
// refused before anything is written, by the dry run and by the real run.
TEST_F(InstallPaths, AnUpdateIntoARecordedFolderTooLongForItsFilesIsRefused) {
  const std::wstring folder = base_ + L"\\" + std::wstring(250 - base_.size() - 1, L'x');
  WriteRecord(HKEY_CURRENT_USER, folder + L"\\", L"1.0.4.0");
  const std::wstring refusal = L"(!) The install path \"" + folder;
  for (const wchar_t* switches : {L"--dry-run", L"--silent"}) {
    SCOPED_TRACE(switches);
    const RunResult r = RunThroughCmd(InstallerExe(), switches);
    EXPECT_EQ(r.exitCode, 2u) << r.output;
    EXPECT_TRUE(std::any_of(r.lines.begin(), r.lines.end(), [&](const std::wstring& line) {
      return line.rfind(refusal, 0) == 0 && line.ends_with(L"is too long: the application's files would pass the 260-character limit.");
    })) << r.output;
    EXPECT_TRUE(Contains(r.lines, L"ERROR: CREATE_DIR")) << r.output;
    EXPECT_EQ(ListFolder(base_), std::vector<std::wstring>{L"beside.txt"}) << "nothing is written";
  }
}

}  // namespace
}  // namespace e2e::install
