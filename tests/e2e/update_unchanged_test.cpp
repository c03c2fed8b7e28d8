// An update writes only what changed: the files the new version has unchanged are the installed
// ones, taken over by hard link (the same file id), while a file of the installation that was
// damaged since is written anew from the payload; the result is byte for byte the new version.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Harness.h"
#include "install_helpers.h"

namespace e2e::install {
namespace {

struct UpdateCase {
  const wchar_t* first;   // installed first
  const wchar_t* second;  // the update: the same files and one more
  const char* what;
};
// The first has one file more than the second or the other way round: an update adds a file, or
// takes one away.

class UpdateOfUnchangedFiles : public ::testing::TestWithParam<UpdateCase> {
 protected:
  void SetUp() override { ResetSystemState(); }
  void TearDown() override { ResetSystemState(); }
};

TEST_P(UpdateOfUnchangedFiles, KeepsTheirFilesAndWritesWhatDiffers) {
  const std::wstring first = BinFolder() + L"\\" + GetParam().first;
  const std::wstring second = BinFolder() + L"\\" + GetParam().second;
  ASSERT_EQ(RunThroughCmd(first, L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  // The bytes the new version has for the files both share, read before any is damaged.
  std::map<std::wstring, std::string> expected = FilesWithBytes(dir);
  expected.erase(L"TavsInstall.manifest");
  expected.erase(L"Repair.exe");  // the kept installer: the new one's own copy after the update

  // Damaged since: the last byte changed (the same size: found only by comparing to the end), and
  // a file grown by a byte (another size).
  const std::wstring lastByte = L"PelinorDesktop.exe", grown = L"icon.ico";
  ASSERT_TRUE(expected.count(lastByte) && expected.count(grown));
  std::string bytes = expected[lastByte];
  bytes.back() = static_cast<char>(bytes.back() ^ 0x5a);
  WriteFileBytes(dir + lastByte, bytes);
  WriteFileBytes(dir + grown, expected[grown] + "x");

  std::map<std::wstring, FileId> before;
  for (const auto& [path, content] : expected) before[path] = FileIdOf(dir + path).value();

  const RunResult update = RunThroughCmd(second, L"--silent");
  ASSERT_EQ(update.exitCode, 0u) << update.output;

  const std::map<std::wstring, uint64_t> payload = PayloadEntries(second);
  const std::map<std::wstring, std::string> after = FilesWithBytes(dir);
  size_t kept = 0;
  for (const auto& [path, content] : expected) {
    if (!payload.count(path) && path != L"Uninstall.exe") {
      EXPECT_FALSE(after.count(path)) << path << " is not in the new version and stayed";
      continue;
    }
    ASSERT_TRUE(after.count(path)) << path;
    EXPECT_TRUE(after.at(path) == content) << path << " is not the new version's";
    const bool damaged = path == lastByte || path == grown;
    if (damaged) {
      EXPECT_FALSE(FileIdOf(dir + path) == before[path]) << path << " was damaged and is not written anew";
    } else {
      EXPECT_TRUE(FileIdOf(dir + path) == before[path]) << path << " is unchanged and was written again";
      ++kept;
    }
  }
  EXPECT_GE(kept, 2u);
  // Every file of the new version, with its size (its own new one too), and no other.
  for (const auto& [name, size] : payload) {
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after.at(name).size(), size) << name;
  }
  EXPECT_TRUE(after.count(L"Repair.exe") && after.at(L"Repair.exe") == ReadFileBytes(second)) << "the kept installer";
  EXPECT_EQ(after.size(), payload.size() + 3)
      << "besides the payload: the uninstaller, the kept installer and the manifest";
  ExpectManifestDescribes(dir, false);
  EXPECT_TRUE(StagedLeftovers(dir).empty());
  EXPECT_TRUE(InstalledApplicationStarts(dir));
}

INSTANTIATE_TEST_SUITE_P(
    BothPayloadForms, UpdateOfUnchangedFiles,
    ::testing::Values(UpdateCase{L"TavsInstaller.exe", L"TavsInstallerAlt.exe", "block_then_zip"},
                      UpdateCase{L"TavsInstallerAlt.exe", L"TavsInstaller.exe", "zip_then_block"}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace e2e::install
