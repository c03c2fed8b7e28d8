// An update ended in the middle of its extraction (killed, power lost) and updates racing for the
// same folder: the previous installation keeps working, the next run puts right what the ended one
// left, and the end state is always one complete installation with the record that describes it.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <thread>

#include "Harness.h"
#include "install_helpers.h"
#include "wizard_gui.h"

namespace e2e::install {
namespace {

using namespace e2e::gui;

class InterruptedUpdate : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystemState(); }
  void TearDown() override {
    EndProcessesNamed(L"TavsInstallerLarge.exe");
    EndProcessesNamed(L"TavsInstaller.exe");
    EndProcessesNamed(L"TavsInstallerAlt.exe");
    ResetSystemState();
  }
};

// The large payload (150 MB in 300 files) gives the time to watch the bar move within the
// extraction's share and to end the installer there.
TEST_F(InterruptedUpdate, KilledWhileExtractingKeepsTheOldVersionAndTheNextRunCleansUp) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  const InstallationSnapshot before = SnapshotOf(dir, HKEY_CURRENT_USER);
  const std::vector<std::wstring> tempBefore = InstallerTempEntries();

  std::optional<Process> large;
  large.emplace(BinFolder() + L"\\TavsInstallerLarge.exe", L"--language en --start");
  HWND form = WaitForTopWindow(large->Id(), L"FXForm");
  ASSERT_NE(form, nullptr);
  const std::vector<HWND> bars = Descendants(form, L"FXProgress", false);
  ASSERT_EQ(bars.size(), 1u);
  // The bar reads 40 when the extraction starts and 60 when the next step does: anything between
  // is the extraction's own progress.
  std::set<int> seen;
  bool between = false;
  WaitFor(
      [&] {
        const int value = std::stoi(L"0" + WindowText(bars[0]));
        seen.insert(value);
        between = value > 40 && value < 60 && !StagedLeftovers(dir).empty();
        return between || !large->Running() || VisiblePage(form) != L"Page_Installing";
      },
      std::chrono::seconds(120));
  large.reset();  // ends the process at once, as a power cut would
  ASSERT_TRUE(between) << "the bar showed " << ::testing::PrintToString(seen);

  // The old version is there and works; the killed run's staging and temporary folders are left.
  InstallationSnapshot now = SnapshotOf(dir, HKEY_CURRENT_USER);
  EXPECT_TRUE(now.files == before.files) << "the previous installation changed";
  EXPECT_TRUE(now.record == before.record) << "the record changed";
  EXPECT_EQ(StagedLeftovers(dir).size(), 1u);
  EXPECT_EQ(InstallerTempEntries().size(), tempBefore.size() + 1);
  EXPECT_TRUE(InstalledApplicationStarts(dir));

  // The next run repairs first and then completes; nothing of the killed run is left.
  const RunResult next = RunThroughCmd(InstallerExe(), L"--silent");
  EXPECT_EQ(next.exitCode, 0u) << next.output;
  EXPECT_TRUE(StagedLeftovers(dir).empty());
  EXPECT_EQ(InstallerTempEntries(), tempBefore);
  ExpectManifestDescribes(dir, false);
  EXPECT_TRUE(InstalledApplicationStarts(dir));
}

// Two updates of the same folder at the same time (--force lets both run), ten times over, with
// two different versions: whichever switches in last, the folder holds one whole installation and
// the record describes it.
using ConcurrentUpdates = InterruptedUpdate;

TEST_F(ConcurrentUpdates, TwoAtOnceLeaveOneCompleteInstallationAndItsRecord) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  const std::wstring programs[] = {InstallerExe(), BinFolder() + L"\\TavsInstallerAlt.exe"};
  std::set<std::wstring> expected[2];
  for (int i = 0; i < 2; ++i) {
    for (const auto& [name, size] : PayloadEntries(programs[i])) expected[i].insert(name);
    expected[i].insert({L"Uninstall.exe", L"TavsInstall.manifest"});
  }
  ASSERT_NE(expected[0], expected[1]);
  for (int pair = 0; pair < 10; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    RunResult results[2];
    std::thread first([&] { results[0] = RunThroughCmd(programs[0], L"--silent --force"); });
    std::thread second([&] { results[1] = RunThroughCmd(programs[1], L"--silent --force"); });
    first.join();
    second.join();
    for (const RunResult& r : results) EXPECT_EQ(r.exitCode, 0u) << r.output;
    const std::vector<std::wstring> files = ListFilesRecursive(dir);
    const std::set<std::wstring> found(files.begin(), files.end());
    EXPECT_TRUE(found == expected[0] || found == expected[1]) << "a mix of two installations";
    ExpectManifestDescribes(dir, false);
    DWORD size = 0;
    EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, kRecordKey, L"EstimatedSize", size));
    EXPECT_EQ(size, FolderSize(dir) / 1024) << "the record describes another installation";
    EXPECT_TRUE(StagedLeftovers(dir).empty());
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace e2e::install
