// Payloads of other forms, installed and removed for real: files installed as they were in the
// payload folder (times to the 100 ns, read-only and hidden attributes, empty folders, a link
// stored as its file), and more entries than a ZIP archive holds without ZIP64.

#include <gtest/gtest.h>

#include <set>

#include "Harness.h"
#include "install_helpers.h"

namespace e2e::install {
namespace {

struct Expected {
  const wchar_t* path;  // below the install folder
  uint64_t modified;    // FILETIME, as tests/e2e/large/as_it_was.py sets the time
  DWORD attributes;     // FILE_ATTRIBUTE_READONLY and FILE_ATTRIBUTE_HIDDEN
};

// The times are as_it_was.py's, to the 100 ns.
const Expected kFiles[] = {
    {L"asitwas\\readme.txt", 126256467061234567, 0},
    {L"asitwas\\read-only.txt", 129203717500000001, FILE_ATTRIBUTE_READONLY},
    {L"asitwas\\hidden.txt", 125911583989999999, FILE_ATTRIBUTE_HIDDEN},
    {L"asitwas\\both.txt", 126444736000000000, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
    {L"asitwas\\link-to-readme.txt", 126256467061234567, 0},
    {L"asitwas\\hidden-folder\\inner.txt", 127255250440000000, 0},
};
const Expected kFolders[] = {
    {L"asitwas\\empty", 127597431050000000, 0},
    {L"asitwas\\hidden-folder", 127255250440000000, FILE_ATTRIBUTE_HIDDEN},
};

class OtherPayloads : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystemState(); }
  void TearDown() override {
    EndAppProcesses();
    ResetSystemState();
  }

  static RunResult Install(const wchar_t* program) {
    return RunThroughCmd(BinFolder() + L"\\" + program, L"--silent --user", std::chrono::minutes(4));
  }
  // Uninstall.exe --silent from the install folder, as the record's quiet command runs it; true
  // when it ended with 0 and left neither folder nor record.
  static bool Uninstall(const std::wstring& dir) {
    const RunResult r = RunThroughCmd(dir + L"Uninstall.exe", L"--silent", std::chrono::minutes(4));
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    return r.exitCode == 0 && WaitFor([&] { return !DirectoryExists(dir); }, std::chrono::seconds(30)) &&
           !RegKeyExists(HKEY_CURRENT_USER, kRecordKey);
  }
};

// The file or folder below dir has the expected time and attributes.
void ExpectAsItWas(const std::wstring& dir, const Expected& expected, bool folder) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExW((dir + expected.path).c_str(), GetFileExInfoStandard, &data)) << expected.path;
  EXPECT_EQ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, folder) << expected.path;
  const uint64_t modified = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  EXPECT_EQ(modified, expected.modified) << expected.path;
  EXPECT_EQ(data.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), expected.attributes) << expected.path;
}

}  // namespace

TEST_F(OtherPayloads, FilesAreInstalledAsTheyWere) {
  const RunResult r = Install(L"TavsInstallerAsItWas.exe");
  ASSERT_EQ(r.exitCode, 0u) << r.output;
  const std::wstring dir = UserInstallDir();
  for (const Expected& file : kFiles) ExpectAsItWas(dir, file, false);
  for (const Expected& folder : kFolders) ExpectAsItWas(dir, folder, true);
  EXPECT_EQ(ReadFileBytes(dir + L"asitwas\\link-to-readme.txt"), "Installed as it was.\n");
  EXPECT_TRUE(ListFolder(dir + L"asitwas\\empty").empty());
  EXPECT_TRUE(ListFolder(dir + L"asitwas\\nested\\deeper").empty());
  // The manifest lists the payload's folders (the empty ones among them) beside its files.
  const auto manifest = ReadManifest(dir);
  ASSERT_TRUE(manifest);
  const std::set<std::u16string> folders(manifest->folders.begin(), manifest->folders.end());
  EXPECT_EQ(folders, (std::set<std::u16string>{u"asitwas\\empty", u"asitwas\\hidden-folder", u"asitwas\\nested\\deeper"}));
  ExpectManifestDescribes(dir, false);
  // Read-only and hidden as they are, all of it goes again.
  EXPECT_TRUE(Uninstall(dir));
}

// 65,600 generated files and the sample's: a ZIP64 end record in the installer, every file on
// disk after the install, and the installed Uninstall.exe removes them all.
TEST_F(OtherPayloads, MoreEntriesThanAZipHoldsWithoutZip64) {
  const auto payload = PayloadEntries(BinFolder() + L"\\TavsInstallerZip64.exe");
  ASSERT_GT(payload.size(), 65600u);
  const RunResult r = Install(L"TavsInstallerZip64.exe");
  ASSERT_EQ(r.exitCode, 0u) << r.output;
  const std::wstring dir = UserInstallDir();
  const std::vector<std::wstring> found = ListFilesRecursive(dir);
  EXPECT_EQ(found.size(), payload.size() + 3) << "the payload, Uninstall.exe, Repair.exe and the manifest";
  EXPECT_EQ(FileSize(dir + L"data\\part159\\file-65599.bin"), payload.at(L"data\\part159\\file-65599.bin"));
  const auto manifest = ReadManifest(dir);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->files.size(), payload.size() + 2) << "the payload, Uninstall.exe and Repair.exe";
  EXPECT_TRUE(Uninstall(dir));
}

}  // namespace e2e::install
