// With administrator rights (every run under Wine has them) the programs act only on what only
// administrators can change: what another program of the user plants beforehand (a link at a
// temporary name, a linked temporary root, a per-user record, a forged manifest, an all-users
// record naming a folder of the user's) reaches nothing outside our installation. Each case
// keeps a sentinel outside that must stay as it was.

#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>
#include <utility>

#include "Harness.h"
#include "install_helpers.h"
#include "system/WinText_win.h"
#include "uninstall_helpers.h"

namespace e2e::uninstall {
namespace {

using install::kRecordKey;

// Everything below a folder, each file with its size and CRC-32, to tell that nothing changed.
std::vector<std::pair<std::wstring, std::string>> Snapshot(const std::wstring& folder) {
  std::vector<std::pair<std::wstring, std::string>> files;
  for (const std::wstring& name : ListFilesRecursive(folder)) {
    const std::string bytes = ReadFileBytes(folder + L"\\" + name);
    files.emplace_back(name, std::to_string(bytes.size()) + " bytes, CRC " + std::to_string(setup::Crc32Of(bytes)));
  }
  return files;
}

bool LineContains(const std::vector<std::wstring>& lines, const std::wstring& start, const std::wstring& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) {
    return l.rfind(start, 0) == 0 && l.find(part) != std::wstring::npos;
  });
}

// A manifest of ours for folder (with its "\"), of that kind, listing the files given, which
// lie there; sealed as the installer seals it.
std::string ForgedManifest(const std::wstring& folder, setup::TInstallSupport kind,
                           const std::vector<std::wstring>& listed) {
  setup::TInstallManifest manifest;
  manifest.product = setup::ProductIdentity();
  manifest.version = u"1.0.4.0";
  manifest.kind = kind;
  manifest.folder = tvr::FromW(folder);
  for (const std::wstring& name : listed) {
    const std::string bytes = ReadFileBytes(folder + name);
    manifest.files.push_back({tvr::FromW(name), bytes.size(), setup::Crc32Of(bytes)});
  }
  return setup::FormatManifest(manifest);
}

class AdministratorRights : public ::testing::Test {
 protected:
  void SetUp() override {
    EndTemporaryCopies();
    ResetSystemState();
  }
  void TearDown() override {
    // Links first: nothing of the clean-up may go through one.
    for (const std::wstring& link : links_) RemoveHostLink(link);
    for (const std::wstring& path : cleanUp_) RemoveTree(path);
    EndTemporaryCopies();
    ResetSystemState();
  }
  std::vector<std::wstring> links_, cleanUp_;
};

// A link at the name the font was once written to, and the installers' temporary root made a
// link to another program's folder that holds GUID-named folders: the all-users install writes
// nothing through the one and deletes nothing through the other.
TEST_F(AdministratorRights, PlantedTemporaryNamesAndALinkedTemporaryRootAreNotFollowed) {
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring victim = std::wstring(system) + L"\\peli-victim.dll";
  cleanUp_.push_back(victim);
  WriteFileBytes(victim, "victim");
  const std::wstring fontName = TempFolder() + L"\\font_segoe_install.ttf";
  if (!MakeHostFileLink(fontName, victim)) GTEST_SKIP() << "no link can be made here";
  links_.push_back(fontName);

  const std::wstring vendor = Env(L"ProgramData") + L"\\PeliVendor";
  const std::wstring dead = vendor + L"\\0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
  cleanUp_.push_back(vendor);
  ::CreateDirectoryW(vendor.c_str(), nullptr);
  ::CreateDirectoryW(dead.c_str(), nullptr);
  WriteFileBytes(dead + L"\\settings.bin", "vendor");
  ::CreateDirectoryW((TempFolder() + L"\\tavrinsoft").c_str(), nullptr);
  const std::wstring root = TempFolder() + L"\\tavrinsoft\\installer";
  ASSERT_TRUE(MakeHostLink(root, vendor));
  links_.push_back(root);
  const auto vendorBefore = Snapshot(vendor);

  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --alluser");
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_TRUE(FileExists(install::AllUsersInstallDir() + L"PelinorDesktop.exe"));
  EXPECT_TRUE(FileExists(victim) && ReadFileBytes(victim) == "victim") << "written or deleted through the planted link";
  EXPECT_EQ(Snapshot(vendor), vendorBefore) << "the dead-run clean-up went through the linked root";
  EXPECT_TRUE(DirectoryExists(dead));
}

// After an all-users install, a per-user record naming a folder of the user's with a manifest
// forged for it: the all-users Uninstall.exe removes its own installation and nothing of the
// user's, and leaves that record alone.
TEST_F(AdministratorRights, APerUserRecordDoesNotShadowTheAllUsersOne) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --alluser").exitCode, 0u);
  const std::wstring dir = install::AllUsersInstallDir();
  const std::wstring projects = Env(L"USERPROFILE") + L"\\Projects\\";
  cleanUp_.push_back(projects);
  ::CreateDirectoryW(projects.c_str(), nullptr);
  WriteFileBytes(projects + L"report.doc", "report");
  WriteFileBytes(projects + L"Uninstall.exe", ReadFileBytes(dir + L"Uninstall.exe"));
  WriteFileBytes(projects + L"PelinorDesktop.exe", ReadFileBytes(dir + L"PelinorDesktop.exe"));
  WriteFileBytes(projects + L"TavsInstall.manifest",
                 ForgedManifest(projects, setup::TInstallSupport::ThisUser,
                                {L"report.doc", L"Uninstall.exe", L"PelinorDesktop.exe"}));
  const auto before = Snapshot(projects);
  install::WriteRecord(HKEY_CURRENT_USER, projects, L"1.0.4.0");

  const RunResult r = RunThroughCmd(dir + L"Uninstall.exe", L"--silent");
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_EQ(Snapshot(projects), before) << "the user's folder was touched";
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey)) << "the per-user record is not this uninstaller's";
  EXPECT_TRUE(WaitFor([&] { return !DirectoryExists(dir); }, std::chrono::seconds(20))) << "the real installation stayed";
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kRecordKey));
}

// A manifest that lists one file of a folder owns that file only: the uninstall deletes it, keeps
// the rest, names each kept one and still ends with 0.
TEST_F(AdministratorRights, AForgedManifestOwnsOnlyWhatItLists) {
  const std::wstring folder = Env(L"LOCALAPPDATA") + L"\\PeliForged\\";
  cleanUp_.push_back(folder);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ::CreateDirectoryW((folder + L"sub").c_str(), nullptr);
  WriteFileBytes(folder + L"listed.txt", "listed");
  WriteFileBytes(folder + L"mine.txt", "mine");
  WriteFileBytes(folder + L"sub\\deep.txt", "deep");
  WriteFileBytes(folder + L"TavsInstall.manifest",
                 ForgedManifest(folder, setup::TInstallSupport::ThisUser, {L"listed.txt"}));
  install::WriteRecord(HKEY_CURRENT_USER, folder, L"1.0.4.0");

  const RunResult r = RunThroughCmd(UninstallerExe(), L"--silent");
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_FALSE(FileExists(folder + L"listed.txt"));
  EXPECT_FALSE(FileExists(folder + L"TavsInstall.manifest"));
  EXPECT_EQ(ReadFileBytes(folder + L"mine.txt"), "mine");
  EXPECT_EQ(ReadFileBytes(folder + L"sub\\deep.txt"), "deep");
  EXPECT_TRUE(LineContains(r.lines, L"(!) Kept, not installed by ", L"mine.txt")) << r.output;
  // A folder it does not list is not entered: the folder is what is named.
  EXPECT_TRUE(LineContains(r.lines, L"(!) Kept, not installed by ", L"PeliForged\\sub")) << r.output;
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
}

// An all-users record that names a per-user installation (whose manifest says "user"): refused
// with 2 by that installation's own Uninstall.exe and by an uninstaller started elsewhere, and
// the installer's hand-over; nothing removed, the record kept.
TEST_F(AdministratorRights, AnAllUsersRecordNamingAPerUserFolderIsRefused) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring dir = install::UserInstallDir();
  const auto installed = Snapshot(dir);
  RegDeleteTree(HKEY_CURRENT_USER, kRecordKey);
  install::WriteRecord(HKEY_LOCAL_MACHINE, dir, L"1.0.4.0");
  // The per-user Uninstall.exe's copy reports back to it; the others print here.
  const std::pair<std::wstring, std::wstring> runs[] = {
      {dir + L"Uninstall.exe", L"--silent"}, {UninstallerExe(), L"--silent"}, {InstallerExe(), L"--uninstall --silent"}};
  for (const auto& [program, arguments] : runs) {
    SCOPED_TRACE(program);
    const RunResult r = RunThroughCmd(program, arguments);
    EXPECT_EQ(r.exitCode, 2u) << r.output;
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kRecordKey)) << "the record is kept";
    EXPECT_EQ(Snapshot(dir), installed) << "the installation was touched";
    EndTemporaryCopies();
  }
}

// A record of a bare drive, as written ("C:", " C:", "\\.\C:"): refused with 2 before it could
// be resolved to the drive's root or current folder; nothing there changes, the record stays.
TEST_F(AdministratorRights, ARecordOfABareDriveIsRefusedAsWritten) {
  const std::wstring drive = Env(L"SystemDrive");
  const std::wstring sentinel = drive + L"\\peli-sentinel.txt";
  cleanUp_.push_back(sentinel);
  WriteFileBytes(sentinel, "keep");
  const std::vector<std::wstring> before = ListFolder(drive + L"\\");
  for (const std::wstring& record : {drive, L" " + drive, L"\\\\.\\" + drive}) {
    SCOPED_TRACE(std::string(record.begin(), record.end()));
    RegDeleteTree(HKEY_CURRENT_USER, kRecordKey);
    install::WriteRecord(HKEY_CURRENT_USER, record, L"1.0.4.0");
    const RunResult r = RunThroughCmd(UninstallerExe(), L"--silent");
    EXPECT_EQ(r.exitCode, 2u) << r.output;
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey)) << "the record is kept";
    EXPECT_EQ(ReadFileBytes(sentinel), "keep");
    EXPECT_EQ(ListFolder(drive + L"\\"), before);
  }
}

// The install folder swapped for a link to another folder while the uninstall runs, again and
// again: what the link leads to stays whole in every round. (Renaming a host link under Wine
// moved the folder it leads to, so each swap makes a new link with the host's ln.)
TEST_F(AdministratorRights, AnInstallFolderSwappedForALinkDuringTheUninstallReachesNothingOutside) {
  const std::wstring victim = Env(L"ProgramData") + L"\\PeliVictim";
  cleanUp_.push_back(victim);
  ::CreateDirectoryW(victim.c_str(), nullptr);
  for (int i = 0; i < 200; ++i) WriteFileBytes(victim + L"\\file" + std::to_wstring(i) + L".txt", "victim");
  const auto victimBefore = Snapshot(victim);
  const std::wstring dir = install::UserInstallDir();
  const std::wstring folder = dir.substr(0, dir.size() - 1), away = folder + L".away";
  links_.push_back(folder);
  cleanUp_.push_back(away);
  int swaps = 0;
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user --force").exitCode, 0u);
    std::atomic<bool> done{false};
    // Another program of the user's: moves the folder aside and puts a link in its place, then
    // back, for as long as the uninstall runs.
    std::thread swapper([&] {
      while (!done) {
        if (::MoveFileW(folder.c_str(), away.c_str())) {
          if (MakeHostLink(folder, victim)) ++swaps;
          ::Sleep(20);
          RemoveHostLink(folder);
          ::MoveFileW(away.c_str(), folder.c_str());
        }
        ::Sleep(static_cast<DWORD>(5 * round));
      }
    });
    const RunResult r = RunThroughCmd(UninstallerExe(), L"--silent");
    done = true;
    swapper.join();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(Snapshot(victim), victimBefore) << "the uninstall reached through the link\n" << r.output;
    // What the round left of ours goes before the next.
    RemoveHostLink(folder);
    RemoveTree(away);
    RemoveTree(folder);
    RegDeleteTree(HKEY_CURRENT_USER, kRecordKey);
  }
  EXPECT_GT(swaps, 0) << "the folder was never swapped: the test showed nothing";
  std::cout << "[ INFO     ] the folder was swapped for a link " << swaps << " times in " << kRounds << " uninstalls\n";
}

}  // namespace
}  // namespace e2e::uninstall
