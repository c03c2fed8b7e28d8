// An update ended in the middle of its extraction (killed, power lost) and updates racing for the
// same folder: the previous installation keeps working, the next run puts right what the ended one
// left, and the end state is always one complete installation with the record that describes it.

#include <gtest/gtest.h>

#include <atomic>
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
    EndProcessesNamed(L"TavsInstallerSmallFiles.exe");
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

// A file of the previous version opened after step 1 looked (while the update extracts), without
// delete sharing. Windows then refuses to move the folder aside as a whole: the file is named and
// the previous version stays as it was. Wine 8 moves the folder all the same: the new version goes
// in whole and the file stays in the folder set aside, named, for the next run. Either way nothing
// of either version is lost.
TEST_F(InterruptedUpdate, AFileOpenedAfterTheCheckIsNamedAndNothingIsLost) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  const std::wstring parent = dir.substr(0, dir.find_last_of(L'\\', dir.size() - 2) + 1);
  const InstallationSnapshot before = SnapshotOf(dir, HKEY_CURRENT_USER);
  const std::wstring large = BinFolder() + L"\\TavsInstallerLarge.exe";
  std::set<std::wstring> expected = {L"Uninstall.exe", L"Repair.exe", L"TavsInstall.manifest"};
  for (const auto& [name, size] : PayloadEntries(large)) expected.insert(name);

  RunResult r;
  std::thread update([&] { r = RunThroughCmd(large, L"--silent"); });
  // The staging folder is made at the end of step 1.
  const bool staged = WaitFor([&] { return !StagedLeftovers(dir).empty(); }, std::chrono::seconds(60));
  HANDLE file = ::CreateFileW((dir + L"source\\web\\app.js").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  const bool extracting = !StagedLeftovers(dir).empty();
  update.join();
  ASSERT_TRUE(staged && extracting) << "the update was not caught while it extracted: " << r.output;
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::vector<std::wstring> left = StagedLeftovers(dir);
  if (r.exitCode == 2) {
    ::CloseHandle(file);
    EXPECT_TRUE(Contains(r.lines, L"(!) A file of the installed version is in use: " + dir + L"source\\web\\app.js"))
        << r.output;
    EXPECT_TRUE(left.empty());
    ExpectUnchanged(dir, HKEY_CURRENT_USER, before);
    return;
  }
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  ASSERT_EQ(left.size(), 1u) << r.output;
  const std::wstring aside = parent + left[0];
  EXPECT_TRUE(Contains(r.lines, L"(!) The previous version's folder is left at " + aside + L" (cannot delete " + aside +
                                    L"\\source\\web\\app.js); the next run removes it."))
      << r.output;
  const std::vector<std::wstring> files = ListFilesRecursive(dir);
  EXPECT_TRUE(std::set<std::wstring>(files.begin(), files.end()) == expected);
  ExpectManifestDescribes(dir, false);
  // The held file and the manifest that keeps the folder known as ours.
  const std::vector<std::wstring> kept = ListFilesRecursive(aside);
  EXPECT_TRUE(std::set<std::wstring>(kept.begin(), kept.end()) ==
              (std::set<std::wstring>{L"source\\web\\app.js", L"TavsInstall.manifest"}));
  ::CloseHandle(file);

  const RunResult next = RunThroughCmd(large, L"--silent");
  EXPECT_EQ(next.exitCode, 0u) << next.output;
  EXPECT_TRUE(StagedLeftovers(dir).empty());
  ExpectManifestDescribes(dir, false);
}

// After the switch the previous version's folder, set aside, is deleted while the record and
// shortcuts are written. An installer ended during that deletion (6,000 small files give it a
// second or two) leaves the new version whole; the next run removes what is left of the old one.
TEST_F(InterruptedUpdate, KilledWhileDeletingTheOldVersionLeavesTheNewOneAndTheNextRunRemovesTheRest) {
  const std::wstring program = BinFolder() + L"\\TavsInstallerSmallFiles.exe";
  ASSERT_EQ(RunThroughCmd(program, L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  const std::wstring parent = dir.substr(0, dir.find_last_of(L'\\', dir.size() - 2) + 1);
  std::set<std::wstring> expected = {L"Uninstall.exe", L"Repair.exe", L"TavsInstall.manifest"};
  for (const auto& [name, size] : PayloadEntries(program)) expected.insert(name);
  ASSERT_GT(expected.size(), 6000u);

  // Ended a moment after the staging folder is in place and the old version stands aside (the
  // deletion takes a second or two); tried again, later each time, when the end came before the
  // first file went or after the last.
  std::wstring aside;
  for (const int delay : {150, 400, 800, 1500, 2500}) {
    if (!aside.empty()) break;
    std::atomic<bool> done{false};
    std::thread update([&] {
      RunThroughCmd(program, L"--silent");
      done = true;
    });
    std::wstring seen;
    while (!done && seen.empty()) {
      const std::vector<std::wstring> left = StagedLeftovers(dir);
      if (left.size() == 1 && left[0].find(L".old-") != std::wstring::npos) seen = parent + left[0];
      ::Sleep(1);
    }
    if (!seen.empty()) ::Sleep(delay);
    EndProcessesNamed(L"TavsInstallerSmallFiles.exe");
    update.join();
    const size_t left = seen.empty() ? 0 : ListFilesRecursive(seen).size();
    if (left > 0 && left < expected.size()) aside = seen;
  }
  ASSERT_FALSE(aside.empty()) << "never ended while the old version was being deleted";

  // The new version is in place, byte for byte as its manifest says; part of the old one is left.
  const std::vector<std::wstring> files = ListFilesRecursive(dir);
  EXPECT_TRUE(std::set<std::wstring>(files.begin(), files.end()) == expected);
  ExpectManifestDescribes(dir, false);
  const size_t oldLeft = ListFilesRecursive(aside).size();
  EXPECT_TRUE(InstalledApplicationStarts(dir));

  const RunResult next = RunThroughCmd(program, L"--silent");
  EXPECT_EQ(next.exitCode, 0u) << next.output;
  EXPECT_FALSE(DirectoryExists(aside)) << oldLeft << " files of the old version stayed";
  EXPECT_TRUE(StagedLeftovers(dir).empty());
  const std::vector<std::wstring> after = ListFilesRecursive(dir);
  EXPECT_TRUE(std::set<std::wstring>(after.begin(), after.end()) == expected);
  ExpectManifestDescribes(dir, false);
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
    expected[i].insert({L"Uninstall.exe", L"Repair.exe", L"TavsInstall.manifest"});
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
