// Install and uninstall round trips in folders whose names a command line or a path buffer can
// get wrong: characters that cmd.exe treats specially, non-Latin letters, a path longer than
// MAX_PATH. Each run works completely, or fails clearly; a file beside the install folder
// survives, and self-deletion takes only the uninstaller's temporary copy.

#include <gtest/gtest.h>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"

namespace e2e::install {
namespace {

using namespace std::chrono_literals;

enum class Start {
  Cmd,      // from a command prompt
  Direct,   // as the shell starts a program: cmd.exe would expand a literal %TEMP%
  Outside,  // the uninstaller started from elsewhere: a program inside a folder past MAX_PATH
            // cannot be started at all (CreateProcess refuses its path)
};

struct FolderCase {
  const char* name;
  std::wstring (*folder)(const std::wstring& base);  // the install folder below base
  bool throughRecord;  // installed as an update into the folder a record names; otherwise --installpath
                       // (which expands %NAME% references unless the folder exists as named, and
                       // refuses a folder whose files would pass MAX_PATH)
  Start uninstall;
};

class FolderNames : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    uninstall::EndTemporaryCopies();
    ResetSystemState();
    base_ = TempFolder() + L"\\peli-names";
    RemoveTree(base_);
    ASSERT_TRUE(::CreateDirectoryW(base_.c_str(), nullptr));
    WriteFileBytes(base_ + L"\\beside.txt", "keep");
    WriteFileBytes(besideCopy_, "keep");
  }
  void TearDown() override {
    uninstall::EndTemporaryCopies();
    ResetSystemState();
    RemoveTree(L"\\\\?\\" + base_);
    ::DeleteFileW(besideCopy_.c_str());
  }

  std::wstring base_;
  // Beside the uninstaller's temporary copy, which deletes itself.
  const std::wstring besideCopy_ = TempFolder() + L"\\peli-beside-copy.txt";
};

// Creates every missing folder of path (which may be longer than MAX_PATH).
void CreateFolders(const std::wstring& path) {
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    ::CreateDirectoryW((L"\\\\?\\" + path.substr(0, at)).c_str(), nullptr);
  }
  ::CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
}

TEST_P(FolderNames, InstallAndUninstallLeaveNothingAndLoseNothing) {
  const FolderCase& c = GetParam();
  const std::wstring dir = c.folder(base_);
  CreateFolders(dir.substr(0, dir.find_last_of(L'\\')));
  const std::wstring extended = L"\\\\?\\" + dir + L"\\";

  RunResult installed;
  if (c.throughRecord) {
    WriteRecord(HKEY_CURRENT_USER, dir + L"\\", L"1.0.0.0");
    installed = RunThroughCmd(InstallerExe(), L"--silent");
  } else {
    installed = RunThroughCmd(InstallerExe(), L"--silent --user --installpath \"" + dir + L"\"");
  }
  ASSERT_FALSE(installed.timedOut);
  ASSERT_EQ(installed.exitCode, 0u) << installed.output;
  EXPECT_EQ(ReadFileBytes(extended + L"PelinorDesktop.exe"), ReadFileBytes(AppExe()));
  EXPECT_EQ(ReadFileBytes(extended + L"Uninstall.exe"), ReadFileBytes(UninstallerExe()));
  EXPECT_TRUE(FileExists(extended + L"source\\web\\index.html"));
  ASSERT_TRUE(DirectoryExists(L"\\\\?\\" + dir));
  std::wstring location;
  EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"InstallLocation", location));
  EXPECT_EQ(location, dir + L"\\");

  // Installed files and a folder made read-only, hidden and system (as a user or a tool may):
  // they go all the same. (Files the manifest does not list stay: AdministratorRights.*.)
  ASSERT_TRUE(::SetFileAttributesW((extended + L"README.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::SetFileAttributesW((extended + L"icon.ico").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(::SetFileAttributesW((extended + L"source\\web\\style.css").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesW((extended + L"docs").c_str(), FILE_ATTRIBUTE_READONLY));

  if (c.uninstall == Start::Outside) {
    const RunResult r = RunThroughCmd(UninstallerExe(), L"--silent");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u) << r.output;
  } else {
    uninstall::CopyWatcher copy(L"uninstaller_temp_");
    const std::wstring uninstaller = dir + L"\\Uninstall.exe";
    const RunResult r = c.uninstall == Start::Cmd ? RunThroughCmd(uninstaller, L"--silent") : RunDirect(uninstaller, L"--silent");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    ASSERT_TRUE(copy.WaitForEnd()) << "no temporary copy ran";
    EXPECT_EQ(copy.exitCode, 0u);
    EXPECT_TRUE(WaitFor([&] { return !FileExists(copy.path); }, 15s)) << "the copy did not delete itself";
  }

  EXPECT_FALSE(DirectoryExists(L"\\\\?\\" + dir)) << "left: " << ListFilesRecursive(extended).size() << " files";
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_FALSE(FileExists(UserDesktopLink()));
  // Only the installation and the copy went: the folder that held it and the file beside it stay.
  EXPECT_EQ(ReadFileBytes(base_ + L"\\beside.txt"), "keep");
  EXPECT_EQ(ReadFileBytes(besideCopy_), "keep");
  EXPECT_TRUE(DirectoryExists(L"\\\\?\\" + dir.substr(0, dir.find_last_of(L'\\'))));
  EXPECT_TRUE(FileExists(UninstallerExe()));
  EXPECT_TRUE(uninstall::TemporaryCopies().empty());
}

std::wstring Spaces(const std::wstring& base) { return base + L"\\Pelinor with  spaces"; }
std::wstring CmdCharacters(const std::wstring& base) { return base + L"\\Tom & Jerry ^caret !bang!"; }
std::wstring PercentTemp(const std::wstring& base) { return base + L"\\Pelinor %TEMP%"; }
std::wstring Japanese(const std::wstring& base) { return base + L"\\\u30da\u30ea\u30ce\u30fc\u30eb \u30c7\u30b9\u30af\u30c8\u30c3\u30d7"; }
std::wstring Cyrillic(const std::wstring& base) { return base + L"\\\u041f\u0435\u043b\u0438\u043d\u043e\u0440"; }
// A folder past MAX_PATH is refused for a new installation and for an update through its record
// alike (InstallPaths.*), so no case here installs there.

INSTANTIATE_TEST_SUITE_P(Folders, FolderNames,
                         ::testing::Values(FolderCase{"Spaces", Spaces, false, Start::Cmd},
                                           FolderCase{"CmdCharacters", CmdCharacters, false, Start::Cmd},
                                           FolderCase{"PercentTemp", PercentTemp, true, Start::Direct},
                                           FolderCase{"Japanese", Japanese, false, Start::Cmd},
                                           FolderCase{"Cyrillic", Cyrillic, false, Start::Cmd}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e::install
