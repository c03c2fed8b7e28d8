// DLLs planted beside the programs: the installer runs from a downloads folder and the
// uninstaller's copy from the temporary folder, both writable by anyone who can leave a file
// there. A copy of planted_marker.dll under the name of a system DLL leaves "<name>.loaded"
// beside itself when a process loads it.
//
// Wine prefers its own built-in DLLs, so under Wine the tests ask it (registry DllOverrides, read
// by every new process) to prefer a native file for the names our programs load: a program that
// searched its own folder would then load the planted copy, which the probes show.
// Names whose planted copies show Wine's doing rather than ours:
// - version.dll and zlib1.dll are imports of Wine's user32, resolved from the program's folder
//   before main runs; without an override Wine takes its built-in ones, so they stay planted
//   without one (a Windows loader sees them all the same);
// - windowscodecs.dll, and propsys.dll which it imports, are delay-loaded by Wine's gdiplus in a
//   way that ignores the process's search restriction (Windows' GDI+ does not load them); they
//   are planted only where Wine is not the loader.

#include <gtest/gtest.h>

#include <algorithm>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"
#include "wizard_gui.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::vector<std::wstring> kPreferNative = {L"gdiplus", L"bcrypt", L"uxtheme", L"dwmapi", L"comctl32"};
const std::vector<std::wstring> kAlsoPlanted = {L"version", L"zlib1"};
const std::vector<std::wstring> kPlantedOutsideWine = {L"propsys", L"windowscodecs"};
const wchar_t kOverridesKey[] = L"Software\\Wine\\DllOverrides";

bool UnderWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::vector<std::wstring> PlantedNames() {
  std::vector<std::wstring> names = kPreferNative;
  names.insert(names.end(), kAlsoPlanted.begin(), kAlsoPlanted.end());
  if (!UnderWine()) names.insert(names.end(), kPlantedOutsideWine.begin(), kPlantedOutsideWine.end());
  return names;
}

void PreferNative(bool on) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kOverridesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  static const wchar_t kValue[] = L"native,builtin";
  for (const auto& name : kPreferNative) {
    if (on) {
      ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), sizeof(kValue));
    } else {
      ::RegDeleteValueW(key, name.c_str());
    }
  }
  ::RegCloseKey(key);
}

void Plant(const std::wstring& folder) {
  for (const auto& name : PlantedNames()) {
    ASSERT_TRUE(::CopyFileW((BinFolder() + L"\\planted_marker.dll").c_str(), (folder + L"\\" + name + L".dll").c_str(),
                            FALSE))
        << "cannot plant " << std::string(name.begin(), name.end());
  }
}

void Unplant(const std::wstring& folder) {
  for (const auto& name : PlantedNames()) {
    ::DeleteFileW((folder + L"\\" + name + L".dll").c_str());
    ::DeleteFileW((folder + L"\\" + name + L".dll.loaded").c_str());
  }
}

std::vector<std::wstring> Markers(const std::wstring& folder) {
  std::vector<std::wstring> out;
  for (const auto& name : ListFolder(folder)) {
    if (name.size() > 7 && name.compare(name.size() - 7, 7, L".loaded") == 0) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void ClearMarkers(const std::wstring& folder) {
  for (const auto& name : Markers(folder)) ::DeleteFileW((folder + L"\\" + name).c_str());
}

bool HasVisibleWindow(DWORD processId) {
  struct Search {
    DWORD id;
    bool found;
  } search{processId, false};
  ::EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s->id && ::IsWindowVisible(hwnd)) s->found = true;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class DllPlanting : public ::testing::Test {
 protected:
  void SetUp() override {
    uninstall::EndTemporaryCopies();
    ResetSystemState();
    wchar_t cwd[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    savedDirectory_ = cwd;
    if (UnderWine()) PreferNative(true);
    downloads_ = Env(L"USERPROFILE") + L"\\Downloads\\planted";
    RemoveTree(downloads_);
    ::CreateDirectoryW((Env(L"USERPROFILE") + L"\\Downloads").c_str(), nullptr);
    ::CreateDirectoryW(downloads_.c_str(), nullptr);
    ASSERT_EQ(ListFolder(downloads_), std::vector<std::wstring>{}) << "a fresh downloads folder";
    Plant(downloads_);
  }
  void TearDown() override {
    ::SetCurrentDirectoryW(savedDirectory_.c_str());
    if (UnderWine()) PreferNative(false);
    install::EndAppProcesses();
    uninstall::EndTemporaryCopies();
    Unplant(TempFolder());
    RemoveTree(downloads_);
    ResetSystemState();
  }

  // Copies a program into the planted folder and makes that folder the current one too.
  std::wstring FromDownloads(const std::wstring& program, const std::wstring& name) {
    const std::wstring copy = downloads_ + L"\\" + name;
    EXPECT_TRUE(::CopyFileW(program.c_str(), copy.c_str(), FALSE));
    ::SetCurrentDirectoryW(downloads_.c_str());
    return copy;
  }

  std::wstring savedDirectory_, downloads_;
};

// The fixture itself: a program that searches its own folder loads every planted name, one
// that restricts the search first loads none, and a static import is loaded before main can
// restrict anything.
TEST_F(DllPlanting, PlantedCopiesAreLoadedByAProgramThatSearchesItsFolder) {
  const std::wstring probe = FromDownloads(BinFolder() + L"\\dll_probe.exe", L"dll_probe.exe");
  for (const auto& name : kPreferNative) {
    const std::string label(name.begin(), name.end());
    ClearMarkers(downloads_);
    RunDirect(probe, name + L".dll");
    EXPECT_EQ(Markers(downloads_), std::vector<std::wstring>{name + L".dll.loaded"}) << label;
    ClearMarkers(downloads_);
    EXPECT_EQ(RunDirect(probe, name + L".dll restricted").exitCode, 0u) << label << ": the system's copy loads";
    EXPECT_EQ(Markers(downloads_), std::vector<std::wstring>{}) << label;
  }
  ClearMarkers(downloads_);
  const std::wstring staticProbe = FromDownloads(BinFolder() + L"\\dll_probe_static.exe", L"dll_probe_static.exe");
  EXPECT_EQ(RunDirect(staticProbe, L"").exitCode, 1u) << "the planted copy answered";
  EXPECT_EQ(Markers(downloads_), std::vector<std::wstring>{L"bcrypt.dll.loaded"});
}

TEST_F(DllPlanting, InstallerLoadsNothingFromItsFolder) {
  const std::wstring installer = FromDownloads(InstallerExe(), L"TavsInstaller.exe");

  const RunResult help = RunThroughCmd(installer, L"--help");
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_FALSE(help.lines.empty());
  EXPECT_EQ(Markers(downloads_), std::vector<std::wstring>{}) << "--help";

  // The wizard draws with GDI+ and asks the theme and window manager DLLs for its look.
  {
    Process wizard(installer, L"");
    ASSERT_TRUE(WaitFor([&] { return HasVisibleWindow(wizard.Id()); }, 30s));
    ::Sleep(2000);
    EXPECT_TRUE(gui::QuitWindow(wizard.Id()));
  }
  EXPECT_EQ(Markers(downloads_), std::vector<std::wstring>{}) << "wizard";

  const RunResult silent = RunThroughCmd(installer, L"--silent --user");
  EXPECT_EQ(silent.exitCode, 0u);
  EXPECT_TRUE(FileExists(install::UserInstallDir() + L"PelinorDesktop.exe"));
  EXPECT_EQ(Markers(downloads_), std::vector<std::wstring>{}) << "silent install";
}

// The uninstaller loads nothing from the folder it runs in: a copy of it in the planted
// temporary folder uninstalls and loads none. The installed Uninstall.exe's own copy, made with
// administrator rights (every run under Wine), runs in a private folder, not beside them.
TEST_F(DllPlanting, UninstallerLoadsNothingFromTheTemporaryFolder) {
  const std::wstring temp = TempFolder();
  Plant(temp);
  ::SetCurrentDirectoryW(temp.c_str());
  const std::wstring there = temp + L"\\uninstaller_temp_planted.exe";
  ASSERT_TRUE(::CopyFileW(UninstallerExe().c_str(), there.c_str(), FALSE));
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  EXPECT_EQ(RunThroughCmd(there, L"--silent").exitCode, 0u);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, install::kRecordKey)) << "the uninstall ran";
  EXPECT_EQ(Markers(temp), std::vector<std::wstring>{}) << "the uninstaller beside the planted DLLs";
  ::DeleteFileW(there.c_str());

  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  uninstall::CopyWatcher copy(L"uninstaller_temp_");
  EXPECT_EQ(RunThroughCmd(install::UserInstallDir() + L"Uninstall.exe", L"--silent").exitCode, 0u);
  ASSERT_TRUE(copy.WaitForEnd(60s));
  EXPECT_EQ(copy.exitCode, 0u);
  EXPECT_EQ(_wcsnicmp(copy.path.c_str(), (SystemTempFolder() + L"\\tavs-uninstall-").c_str(),
                      SystemTempFolder().size() + 16), 0)
      << copy.path;
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, install::kRecordKey)) << "the uninstall ran";
  EXPECT_EQ(Markers(temp), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace e2e
