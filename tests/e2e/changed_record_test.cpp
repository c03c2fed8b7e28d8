// An uninstall record that was changed (by another program, a damaged registry, a user) names a
// folder that does not hold this application: neither the uninstall nor the update removes,
// empties or installs into it, each ends with 2 and says why, and the record stays. The real
// installation stays whole too. The unchanged record then still uninstalls fully.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <functional>

#include "Harness.h"
#include "install_helpers.h"
#include "system/WinText_win.h"
#include "uninstall_helpers.h"

namespace e2e::install {
namespace {

// What a folder holds, without the logs that failed runs keep in the temporary folder.
std::vector<std::wstring> FolderWithoutKeptLogs(const std::wstring& folder) {
  std::vector<std::wstring> names = ListFolder(folder);
  std::erase_if(names, [](const std::wstring& name) {
    return (name.rfind(L"TavsInstaller_", 0) == 0 || name.rfind(L"TavsUninstaller_", 0) == 0) && name.ends_with(L".log");
  });
  return names;
}

bool StartsWithLine(const std::vector<std::wstring>& lines, const std::wstring& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(start, 0) == 0; });
}

// Everything below a folder, with each file's content, to tell that nothing changed.
std::vector<std::pair<std::wstring, std::string>> Snapshot(const std::wstring& folder) {
  std::vector<std::pair<std::wstring, std::string>> files;
  for (const std::wstring& name : ListFilesRecursive(folder)) files.emplace_back(name, ReadFileBytes(folder + L"\\" + name));
  return files;
}

class ChangedRecord : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystemState(); }
  void TearDown() override {
    for (const std::wstring& path : cleanUp_) RemoveTree(path);
    ResetSystemState();
  }
  std::vector<std::wstring> cleanUp_;
};

struct RecordCase {
  const char* name;
  std::function<std::wstring()> location;  // the changed InstallLocation
  bool hasSentinel;                         // a real folder, where a file of the user's is put
};

TEST_F(ChangedRecord, NothingOfTheUsersGoesAndTheRecordStays) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring ours = UserInstallDir();
  const auto installed = Snapshot(ours);
  ASSERT_GE(installed.size(), 9u);

  // A folder of ours for another product, and a copy of this installation made elsewhere.
  const std::wstring otherProduct = Env(L"LOCALAPPDATA") + L"\\Tavrin Software\\Other App";
  const std::wstring copied = TempFolder() + L"\\peli-backup";
  const std::wstring otherApp = Env(L"ProgramFiles") + L"\\OtherApp";
  for (const std::wstring& folder : {otherProduct, copied, otherApp}) {
    cleanUp_.push_back(folder);
    ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  }
  WriteFileBytes(otherApp + L"\\other.exe", "other");
  WriteFileBytes(otherProduct + L"\\OtherApp.exe", "other");
  WriteFileBytes(otherProduct + L"\\Uninstall.exe", "other");
  std::string manifest = ReadFileBytes(ours + L"TavsInstall.manifest");
  WriteFileBytes(copied + L"\\TavsInstall.manifest", manifest);
  WriteFileBytes(copied + L"\\PelinorDesktop.exe", ReadFileBytes(ours + L"PelinorDesktop.exe"));
  WriteFileBytes(copied + L"\\Uninstall.exe", ReadFileBytes(ours + L"Uninstall.exe"));
  // Our manifest with another product's name, sealed as the installer seals it.
  {
    auto other = setup::ParseManifest(manifest);
    ASSERT_TRUE(other);
    other->product = u"com.tavrinsoft.otherapp";
    other->folder = tvr::FromW(otherProduct + L"\\");
    WriteFileBytes(otherProduct + L"\\TavsInstall.manifest", setup::FormatManifest(*other));
  }

  const RecordCase cases[] = {
      {"Roaming", [] { return Env(L"APPDATA"); }, true},
      {"ProgramData", [] { return Env(L"ProgramData"); }, true},
      {"Documents", [] { return KnownFolder(FOLDERID_Documents); }, true},
      {"LocalAppData", [] { return Env(L"LOCALAPPDATA"); }, true},
      {"Temp", [] { return TempFolder(); }, true},
      {"Public", [] { return Env(L"PUBLIC"); }, true},
      {"PublisherFolder", [] { return Env(L"LOCALAPPDATA") + L"\\Tavrin Software"; }, true},
      {"OtherApp", [&] { return otherApp; }, true},
      {"OursForAnotherProduct", [&] { return otherProduct; }, true},
      {"CopyMadeForAnotherFolder", [&] { return copied; }, true},
      {"DotDot", [&] { return ours + L"..\\.."; }, false},  // LocalAppData
      {"Relative", [] { return std::wstring(L"Tavrin Software\\Pelinor Desktop"); }, false},
      {"Empty", [] { return std::wstring(); }, false},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring location = c.location();
    const std::wstring sentinel = location + L"\\peli-sentinel.txt";
    if (c.hasSentinel) WriteFileBytes(sentinel, "keep");
    const auto before = c.hasSentinel ? FolderWithoutKeptLogs(location) : std::vector<std::wstring>{};
    WriteRecord(HKEY_CURRENT_USER, location.empty() ? L"" : location + L"\\", L"1.0.4.0");
    std::wstring recorded;
    RegReadString(HKEY_CURRENT_USER, kRecordKey, L"InstallLocation", recorded);

    // Uninstall, from outside every folder concerned, so its lines come to this console.
    const RunResult uninstall = RunThroughCmd(UninstallerExe(), L"--silent");
    EXPECT_EQ(uninstall.exitCode, 2u) << uninstall.output;
    EXPECT_TRUE(StartsWithLine(uninstall.lines, L"(!) The recorded folder does not hold this application: "))
        << uninstall.output;
    EXPECT_TRUE(Contains(uninstall.lines, L"ERROR: DELETE_FILES")) << uninstall.output;

    // The update, which would go into the recorded folder. A record without a location is no
    // installation to update: that run installs anew into the default folder (ours, untouched
    // by the uninstall above) and is no refusal.
    if (!location.empty()) {
      const RunResult update = RunThroughCmd(InstallerExe(), L"--silent");
      EXPECT_EQ(update.exitCode, 2u) << update.output;
      EXPECT_TRUE(StartsWithLine(update.lines, L"(!) Cannot install into ")) << update.output;
      EXPECT_TRUE(Contains(update.lines, L"ERROR: CREATE_DIR")) << update.output;
    }

    if (c.hasSentinel) {
      EXPECT_EQ(ReadFileBytes(sentinel), "keep");
      EXPECT_EQ(FolderWithoutKeptLogs(location), before);
      ::DeleteFileW(sentinel.c_str());
    }
    std::wstring after;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"InstallLocation", after)) << "the record stays";
    EXPECT_EQ(after, recorded);
    EXPECT_EQ(Snapshot(ours), installed) << "the real installation stays whole";
    EXPECT_EQ(ReadFileBytes(copied + L"\\PelinorDesktop.exe"), ReadFileBytes(ours + L"PelinorDesktop.exe"));
    EXPECT_EQ(ReadFileBytes(otherProduct + L"\\OtherApp.exe"), "other");
    EXPECT_EQ(ReadFileBytes(otherApp + L"\\other.exe"), "other");
  }

  // The record as the installer wrote it: everything goes.
  WriteRecord(HKEY_CURRENT_USER, ours, L"1.0.4.0");
  const RunResult r = RunThroughCmd(UninstallerExe(), L"--silent");
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_FALSE(DirectoryExists(ours));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_TRUE(FileExists(otherProduct + L"\\OtherApp.exe")) << "another product's folder beside ours stays";
}

}  // namespace
}  // namespace e2e::install
