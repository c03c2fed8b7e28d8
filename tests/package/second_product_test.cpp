// A product unlike the sample in every option, packaged by scripts/package (package_second_product.sh)
// and installed, updated and uninstalled under Wine: everything it leaves carries its own names.
//   version 1: bin\second\v1\Orvane-3.2.1.4071-setup.exe, signed
//   version 2: bin\second\v2\Orvane-3.3.0.12-setup.exe, from a changed payload

#include <gtest/gtest.h>

#include <shlobj.h>

#include <set>
#include <thread>

#include "Harness.h"
#include "install_helpers.h"
#include "system/ShellFolders_win.h"
#include "system/WinText_win.h"
#include "uninstall_helpers.h"
#include "wizard_gui.h"

namespace e2e::second {
namespace {

using namespace std::chrono_literals;

const std::wstring kRecordKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane";
const std::wstring kSampleRecordKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelinor";
const std::wstring kModelIds = L"Software\\Classes\\AppUserModelId";
const std::wstring kDescription = L"Notes and sketches, kept in step";
const std::vector<std::wstring> kSuccessLines = {L"", L"(!) Installation type: silent", L"(!) Installation successfull"};

std::wstring Wide(const std::u16string& s) { return std::wstring(tvr::W(s), s.size()); }

std::wstring Folder() { return BinFolder() + L"\\second"; }
std::wstring Version1() { return Folder() + L"\\v1\\Orvane-3.2.1.4071-setup.exe"; }
std::wstring Version2() { return Folder() + L"\\v2\\Orvane-3.3.0.12-setup.exe"; }
std::wstring UserDir() { return Env(L"LOCALAPPDATA") + L"\\Programs\\Orvane Notes\\"; }
std::wstring DataDir() { return Env(L"LOCALAPPDATA") + L"\\Maelstrom Works\\Orvane"; }
std::wstring DesktopLink() { return install::UserDesktop() + L"\\Orvane.lnk"; }
std::wstring StartMenuLink() { return Wide(tvr::GetUserShellFolder(tvr::kUserPrograms)) + L"\\Orvane.lnk"; }

std::set<std::wstring> SubKeys(HKEY root, const std::wstring& key) {
  std::set<std::wstring> names;
  HKEY k = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &k) != ERROR_SUCCESS) return names;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = 256;
    if (::RegEnumKeyExW(k, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.insert(std::wstring(name, size));
  }
  ::RegCloseKey(k);
  return names;
}

void RemoveLinksNamed(const std::wstring& prefix) {
  for (const std::wstring& folder : {install::UserDesktop(), install::CommonDesktop(),
                                     Wide(tvr::GetUserShellFolder(tvr::kUserPrograms)),
                                     Wide(tvr::GetCommonShellFolder(tvr::kCommonPrograms))}) {
    for (const auto& name : ListFolder(folder)) {
      if (name.rfind(prefix, 0) == 0) RemoveTree(folder + L"\\" + name);
    }
  }
}

class SecondProduct : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileExists(Version1()) && FileExists(Version2())) << "package_second_product has not run";
    Reset();
    modelIdsBefore_ = SubKeys(HKEY_CURRENT_USER, kModelIds);
  }
  void TearDown() override {
    install::EndProcessesNamed(L"OrvaneSync.exe");
    Reset();
  }

  static void Reset() {
    uninstall::EndTemporaryCopies();
    RemoveTree(Env(L"LOCALAPPDATA") + L"\\Programs\\Orvane Notes");
    RemoveTree(Env(L"PROGRAMFILES") + L"\\Maelstrom Works");
    RemoveTree(Env(L"LOCALAPPDATA") + L"\\Maelstrom Works");
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) RegDeleteTree(root, kRecordKey);
    RemoveLinksNamed(L"Orvane");
    RemoveTree(TempFolder() + L"\\orvane-running");
  }

  // Exactly the installer's payload, the resource-map file, the uninstaller, the kept installer and
  // the install manifest.
  static void ExpectFiles(const std::wstring& installer) {
    const auto payload = install::PayloadEntries(installer);
    ASSERT_FALSE(payload.empty());
    std::set<std::wstring> expected = {L"config\\defaults.ini", L"Uninstall.exe", L"Repair.exe",
                                       L"TavsInstall.manifest"};
    for (const auto& [name, size] : payload) {
      expected.insert(name);
      EXPECT_EQ(install::FileSize(UserDir() + name), size) << name;
    }
    const auto found = ListFilesRecursive(UserDir());
    EXPECT_EQ(std::set<std::wstring>(found.begin(), found.end()), expected);
    EXPECT_EQ(ReadFileBytes(UserDir() + L"config\\defaults.ini"), "[sync]\ninterval=300\n");
  }

  static void ExpectRecord(const std::wstring& version) {
    const std::wstring dir = UserDir();
    ASSERT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
    const std::vector<std::pair<std::wstring, std::wstring>> texts = {
        {L"DisplayIcon", dir + L"res\\icons\\orvane.ico"},
        {L"DisplayName", L"Orvane Notes Studio"},
        {L"DisplayVersion", version},
        {L"InstallLocation", dir},
        {L"Publisher", L"Maelstrom Works Ltd"},
        {L"UninstallString", L"\"" + dir + L"Uninstall.exe\""},
        {L"URLInfoAbout", L"https://orvane.example.org/"},
        {L"HelpLink", L"https://maelstrom.example.org/support"},
        {L"URLUpdateInfo", L"https://orvane.example.org/releases"},
    };
    for (const auto& [name, want] : texts) {
      std::wstring value;
      EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, name, value)) << name;
      EXPECT_EQ(value, want) << name;
    }
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kRecordKey));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kSampleRecordKey));
  }

  // Without an app user model id the installer makes the Start Menu entry itself, and registers nothing.
  void ExpectLinksAndNoRegistration() {
    for (const std::wstring& link : {DesktopLink(), StartMenuLink()}) {
      const install::LinkInfo info = install::ReadLink(link);
      ASSERT_TRUE(info.loaded) << link;
      EXPECT_EQ(info.target, UserDir() + L"bin\\Orvane.exe");
      EXPECT_EQ(info.workingDirectory, UserDir());
      EXPECT_EQ(info.description, kDescription);
    }
    EXPECT_FALSE(FileExists(install::UserDesktop() + L"\\Pelinor.lnk"));
    EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, kModelIds), modelIdsBefore_);
  }

  std::set<std::wstring> modelIdsBefore_;
};

TEST_F(SecondProduct, InstallUpdateAndUninstallWithItsOwnNames) {
  // The user's program folder is there before, empty, as Windows makes it; the uninstall leaves it.
  const std::wstring programs = Env(L"LOCALAPPDATA") + L"\\Programs";
  ::CreateDirectoryW(programs.c_str(), nullptr);
  ASSERT_TRUE(DirectoryExists(programs));
  const RunResult first = RunThroughCmd(Version1(), L"--silent --user");
  ASSERT_FALSE(first.timedOut);
  EXPECT_EQ(first.exitCode, 0u) << first.output;
  EXPECT_EQ(first.lines, kSuccessLines);
  ExpectFiles(Version1());
  EXPECT_TRUE(FileExists(UserDir() + L"docs\\guides\\advanced\\deep\\nested\\chapter-7.txt"));
  EXPECT_EQ(ReadFileBytes(UserDir() + L"docs\\日本語\\説明書.txt"), "説明書です。\n");
  EXPECT_TRUE(FileExists(UserDir() + L"notes\\Ελληνικά σημειώσεις.txt"));
  EXPECT_EQ(ReadFileBytes(UserDir() + L"Uninstall.exe"), ReadFileBytes(Folder() + L"\\signed-uninstaller.exe"))
      << "the uninstaller written is the signed one the installer carries";
  ExpectRecord(L"3.2.1.4071");
  ExpectLinksAndNoRegistration();
  const auto manifest = install::ReadManifest(UserDir());
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->product, u"Orvane") << "without an app user model id the program name names the product";
  EXPECT_EQ(manifest->version, u"3.2.1.4071");

  // The update waits while the second of the product's programs runs.
  const std::wstring running = TempFolder() + L"\\orvane-running";
  ::CreateDirectoryW(running.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileW(AppExe().c_str(), (running + L"\\OrvaneSync.exe").c_str(), FALSE));
  const std::string version1Program = ReadFileBytes(UserDir() + L"bin\\Orvane.exe");
  RunResult update;
  {
    Process sync(running + L"\\OrvaneSync.exe", L"");
    ASSERT_TRUE(WaitFor([] { return !install::ProcessesNamed(L"OrvaneSync.exe").empty(); }, 20s));
    const auto tempBefore = install::InstallerTempEntries();
    std::thread run([&] { update = RunThroughCmd(Version2(), L"--silent"); });
    EXPECT_TRUE(WaitFor([&] { return install::InstallerTempEntries() != tempBefore; }, 30s));
    ::Sleep(2600);
    const bool stillWaiting = ReadFileBytes(UserDir() + L"bin\\Orvane.exe") == version1Program;
    sync.Close();
    run.join();
    EXPECT_TRUE(stillWaiting) << "nothing is replaced while OrvaneSync.exe runs";
  }
  EXPECT_EQ(update.exitCode, 0u) << update.output;
  EXPECT_TRUE(install::Contains(update.lines, L"Waiting for program to quit (1)...")) << update.output;
  ASSERT_FALSE(update.lines.empty());
  EXPECT_EQ(update.lines.back(), L"(!) Installation successfull");
  ExpectFiles(Version2());
  EXPECT_FALSE(FileExists(UserDir() + L"docs\\guides\\advanced\\deep\\nested\\chapter-7.txt"));
  EXPECT_TRUE(FileExists(UserDir() + L"docs\\What is new in 3.3.txt"));
  EXPECT_EQ(ReadFileBytes(UserDir() + L"bin\\Orvane.exe"), "Stand-in for the Orvane program, version 3.3.\n");
  ExpectRecord(L"3.3.0.12");
  ExpectLinksAndNoRegistration();

  ::SHCreateDirectoryExW(nullptr, DataDir().c_str(), nullptr);
  WriteFileBytes(DataDir() + L"\\state.json", "{}");
  const RunResult removal = RunThroughCmd(UserDir() + L"Uninstall.exe", L"--silent");
  EXPECT_EQ(removal.exitCode, 0u) << removal.output;
  EXPECT_TRUE(WaitFor(
      [] {
        return !DirectoryExists(UserDir()) && !RegKeyExists(HKEY_CURRENT_USER, kRecordKey) && !FileExists(DesktopLink()) &&
               !FileExists(StartMenuLink()) && !DirectoryExists(DataDir());
      },
      60s))
      << "left: folder " << DirectoryExists(UserDir()) << ", record " << RegKeyExists(HKEY_CURRENT_USER, kRecordKey)
      << ", desktop link " << FileExists(DesktopLink()) << ", start menu link " << FileExists(StartMenuLink())
      << ", data " << DirectoryExists(DataDir());
  EXPECT_EQ(SubKeys(HKEY_CURRENT_USER, kModelIds), modelIdsBefore_);
  EXPECT_TRUE(DirectoryExists(programs)) << "a known folder is never removed, also where the system names none";
}

TEST_F(SecondProduct, WizardSkipsTheLicenceAndOffersNoOtherFolder) {
  using namespace e2e::gui;
  Process p(Version1(), L"--language en");
  HWND form = WaitForTopWindow(p.Id(), L"FXForm");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(WindowText(form), L"Orvane Notes Studio Installer");
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
  HWND thisUser = WaitForControl(form, L"FXButton", L"Only for this user");
  ASSERT_NE(thisUser, nullptr);
  Click(thisUser);
  ASSERT_TRUE(WaitFor([&] { return IsChecked(thisUser); }));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  EXPECT_NE(FindControl(form, L"FXTextBox", L"Welcome to the Orvane Notes Studio installer"), nullptr);
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Settings")) << "showing " << VisiblePage(form);
  EXPECT_TRUE(Descendants(form, L"FXEdit", true).empty()) << "the install folder cannot be changed";
  SaveScreenshot(form, ScreenshotFolder() + L"\\second-product-settings.png");
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Ready"));
  ASSERT_TRUE(ClickButton(form, L"Install"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  EXPECT_TRUE(FileExists(UserDir() + L"bin\\Orvane.exe"));
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p.Wait(), 0u);
}

}  // namespace
}  // namespace e2e::second
