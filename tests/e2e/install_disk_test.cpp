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
  // Files the update must write again (an unchanged one it takes over, which needs no room): the
  // installed texts changed at their last byte, the program left as it is.
  for (const auto& [path, bytes] : FilesWithBytes(dir_)) {
    if (bytes.empty() || path.find(L"source\\") != 0) continue;
    std::string changed = bytes;
    changed.back() = static_cast<char>(changed.back() ^ 1);
    WriteFileBytes(dir_ + path, changed);
  }
  before_ = SnapshotOf(dir_, HKEY_CURRENT_USER);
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

// The Settings page tells the space the installation needs and the space free on the drive of
// the path as it is typed; a path on no drive shows no free figure; a folder on a drive without
// room is refused before Next, and nothing is created there.
TEST_F(SmallDrive, SettingsPageFollowsTheDrivesSpaceAndRefusesAFolderWithoutRoom) {
  std::optional<Process> p;
  p.emplace(InstallerExe(), L"--language en --user");
  HWND form = WaitForTopWindow(p->Id(), L"FXForm");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_License"));
  ::Sleep(300);
  Click(WaitForControl(form, L"FXRadioButton", L"Agree"));
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(NextButton(form)); }));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Settings"));
  HWND path = Descendants(form, L"FXEdit", true).at(0);

  // The default folder lies on C:.
  std::wstring label;
  ASSERT_TRUE(WaitFor([&] { return !TextAfterLabel(form, L"Free space (", &label).empty(); }));
  EXPECT_EQ(label, L"Free space (C:):");
  const std::wstring needed = TextAfterLabel(form, L"Space required:");
  ASSERT_GT(needed.size(), 3u);
  const uint64_t neededMB = std::stoull(needed);
  EXPECT_GE(neededMB, 4u) << "the check's margin at least";

  // A folder on the small drive, not there yet: the drive's own figure.
  SetText(path, dir_);
  const std::wstring driveFree = std::to_wstring(FreeBytes() >> 20) + L" MB";
  EXPECT_TRUE(WaitFor([&] { return TextAfterLabel(form, L"Free space (T:):") == driveFree; }))
      << Narrow(TextAfterLabel(form, L"Free space (", &label)) << " " << Narrow(label);
  EXPECT_EQ(TextAfterLabel(form, L"Space required:"), needed);

  // A drive that does not exist: no free figure, the need still shown.
  SetText(path, L"Q:\\Pelinor\\");
  EXPECT_TRUE(WaitFor([&] { return TextAfterLabel(form, L"Free space (").empty(); }));
  EXPECT_EQ(TextAfterLabel(form, L"Space required:"), needed);

  // Another writer leaves 1 MB: the figure follows, and Next refuses the folder.
  Fill(Filler(), 1u << 20);
  const std::wstring fullFree = std::to_wstring(FreeBytes() >> 20) + L" MB";
  ASSERT_NE(fullFree, driveFree);
  SetText(path, dir_);
  EXPECT_TRUE(WaitFor([&] { return TextAfterLabel(form, L"Free space (T:):") == fullFree; }))
      << Narrow(TextAfterLabel(form, L"Free space (T:):"));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  Dialog d = WaitForDialog(p->Id());
  ASSERT_NE(d.hwnd, nullptr);
  EXPECT_EQ(d.texts, (std::vector<std::wstring>{
                         L"Invalid path",
                         L"There is not enough free space on this drive for the app. Free some space, or choose a "
                         L"folder on another drive."}));
  ASSERT_TRUE(AnswerDialogWith(d, IDOK));
  EXPECT_EQ(VisiblePage(form), L"Page_Settings");
  EXPECT_TRUE(WaitForFocus(form, [&](HWND h) { return h == path || ::IsChild(path, h); }));
  EXPECT_FALSE(DirectoryExists(dir_));
  EXPECT_TRUE(QuitWindow(p->Id()));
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
