// The installer on a drive that is full or fills up: a small drive T: mapped into the prefix by
// tests/e2e/small_drive.sh (a tmpfs of 24 MB). Nothing of the previous installation changes, and
// the space a failed update took is given back.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Harness.h"
#include "install_helpers.h"
#include "wizard_gui.h"

namespace e2e::install {
namespace {

using namespace e2e::gui;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class SmallDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_ = Env(L"TAVS_SMALL_DRIVE");
    if (drive_.empty()) {
      const std::wstring why = Env(L"TAVS_SMALL_DRIVE_SKIP");
      GTEST_SKIP() << (why.empty() ? "run through tests/e2e/small_drive.sh, which maps a small drive T:" : Narrow(why));
    }
    ResetSystemState();
    ClearDrive();
    dir_ = drive_ + L"\\Pelinor\\";
  }
  void TearDown() override {
    if (drive_.empty()) return;
    EndProcessesNamed(L"TavsInstaller.exe");
    ClearDrive();
    ResetSystemState();
  }

  void ClearDrive() {
    for (const std::wstring& name : ListFolder(drive_ + L"\\")) RemoveTree(drive_ + L"\\" + name);
  }

  uint64_t FreeBytes() const {
    ULARGE_INTEGER available{};
    EXPECT_TRUE(::GetDiskFreeSpaceExW((drive_ + L"\\").c_str(), &available, nullptr, nullptr));
    return available.QuadPart;
  }

  // Another writer: grows filler until no more than leave bytes are free.
  void Fill(const std::wstring& filler, uint64_t leave) {
    HANDLE file = ::CreateFileW(filler.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string block(64 * 1024, 'f');
    for (uint64_t free = FreeBytes(); free > leave;) {
      const DWORD want = static_cast<DWORD>(std::min<uint64_t>(block.size(), free - leave));
      DWORD written = 0;
      if (!::WriteFile(file, block.data(), want, &written, nullptr) || written == 0) break;
      free -= written;
    }
    ::CloseHandle(file);
  }

  // A per-user installation on the drive, and a filler file of the other writer beside it.
  void InstallFirst() {
    const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --user --installpath \"" + dir_ + L"\"");
    ASSERT_EQ(r.exitCode, 0u) << r.output;
    WriteFileBytes(Filler(), "");
    before_ = SnapshotOf(dir_, HKEY_CURRENT_USER);
  }
  std::wstring Filler() const { return drive_ + L"\\filler.bin"; }

  std::wstring drive_, dir_;
  InstallationSnapshot before_;
};

// The check before anything is written sees the update cannot fit: DISK_SPACE with what is needed
// and free, and not a byte changes.
TEST_F(SmallDrive, TooLittleSpaceIsRefusedBeforeAnythingChanges) {
  InstallFirst();
  // Less than the update's files alone take.
  Fill(Filler(), 1u << 20);
  const uint64_t free = FreeBytes();
  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent");
  EXPECT_EQ(r.exitCode, 2u) << r.output;
  EXPECT_TRUE(Contains(r.lines, L"ERROR: DISK_SPACE")) << r.output;
  const std::wstring line = L"(!) Not enough disk space: ";
  const std::wstring freeText = L" MB needed, " + std::to_wstring(free >> 20) + L" MB free";
  bool said = false;
  for (const std::wstring& l : r.lines) {
    if (l.rfind(line, 0) != 0 || l.size() < freeText.size() || l.compare(l.size() - freeText.size(), freeText.size(), freeText) != 0) {
      continue;
    }
    const uint64_t needed = std::stoull(l.substr(line.size()));
    EXPECT_GT(needed, FolderSize(dir_) >> 20) << "the whole new installation, beside the old one";
    said = true;
  }
  EXPECT_TRUE(said) << r.output;
  EXPECT_EQ(FreeBytes(), free);
  ExpectUnchanged(dir_, HKEY_CURRENT_USER, before_);

  // A dry run tells the same before anyone tries.
  const RunResult dry = RunThroughCmd(InstallerExe(), L"--dry-run");
  EXPECT_EQ(dry.exitCode, 2u) << dry.output;
  EXPECT_TRUE(Contains(dry.lines, L"ERROR: DISK_SPACE")) << dry.output;
  EXPECT_TRUE(Contains(dry.lines, L"(!) Dry run: the installation would fail")) << dry.output;
  EXPECT_EQ(FreeBytes(), free);
  ExpectUnchanged(dir_, HKEY_CURRENT_USER, before_);
}

// The drive fills after the check passed (another writer takes the space while the update runs):
// the extraction fails, the staging folder goes, the previous installation is as it was and the
// drive's free space is back to what it was once the other writer lets go.
TEST_F(SmallDrive, DriveFilledDuringTheUpdateRollsBackAndGivesTheSpaceBack) {
  InstallFirst();
  const uint64_t free = FreeBytes();
  std::optional<Process> p;
  p.emplace(InstallerExe(), L"--language en --start");
  HWND form = WaitForTopWindow(p->Id(), L"FXForm");
  ASSERT_NE(form, nullptr);
  // Step 1 made the staging folder after its checks; step 3 extracts two timer ticks later.
  ASSERT_TRUE(WaitFor([&] { return !StagedLeftovers(dir_).empty(); }, std::chrono::seconds(60)));
  Fill(Filler(), 0);
  ASSERT_TRUE(WaitForPage(form, L"Page_Error", std::chrono::seconds(60))) << Narrow(VisiblePage(form));
  EXPECT_NE(FindControl(form, L"FXTextBox", L"UNZIP_INSTALLDIR"), nullptr);
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p->Wait(), 2u);
  ::DeleteFileW(Filler().c_str());
  WriteFileBytes(Filler(), "");
  ExpectUnchanged(dir_, HKEY_CURRENT_USER, before_);
  EXPECT_TRUE(StagedLeftovers(dir_).empty());
  EXPECT_EQ(FreeBytes(), free);
  EXPECT_TRUE(InstalledApplicationStarts(dir_));
}

// An installation on another drive than %TEMP%: the waiting Uninstall.exe cannot be moved to the
// temporary folder, and the quiet uninstall still removes everything, its own file last.
TEST_F(SmallDrive, QuietUninstallOfAnInstallationOnAnotherDriveRemovesEverything) {
  const RunResult installed = RunThroughCmd(InstallerExe(), L"--silent --user --installpath \"" + dir_ + L"\"");
  ASSERT_EQ(installed.exitCode, 0u) << installed.output;
  ASSERT_TRUE(FileExists(dir_ + L"Uninstall.exe"));
  const RunResult r = RunThroughCmd(dir_ + L"Uninstall.exe", L"--silent");
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_TRUE(WaitFor([&] { return ListFolder(drive_ + L"\\").empty(); }, std::chrono::seconds(15)))
      << "left on the drive: " << Narrow(ListFolder(drive_ + L"\\").empty() ? L"" : ListFolder(drive_ + L"\\").front());
}

}  // namespace
}  // namespace e2e::install
