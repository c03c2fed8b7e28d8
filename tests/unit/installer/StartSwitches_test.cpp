#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "installer/logic/AppInfo.h"
#include "installer/logic/StartSwitches.h"
#include "setup/logic/InstallerShared.h"
#include "system/CommandLine.h"
#include "system/PathTemplates.h"
#include "system/Text.h"

using namespace installer;
using namespace setup;

namespace {

// A run of the installer with a given command line, a fixed environment and fresh globals.
class InstallerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    tvr::PathSources sources;
    sources.environment = [](std::u16string_view name) -> std::optional<std::u16string> {
      static const std::map<std::u16string, std::u16string> env = {
          {u"APPDATA", u"C:\\Users\\ann\\AppData\\Roaming"},
          {u"LOCALAPPDATA", u"C:\\Users\\ann\\AppData\\Local"},
          {u"PROGRAMFILES", u"C:\\Program Files"},
          {u"TEMP", u"C:\\Users\\ann\\AppData\\Local\\Temp"},
      };
      const auto it = env.find(tvr::UpperAscii(name));
      return it == env.end() ? std::nullopt : std::optional(it->second);
    };
    tvr::SetPathSources(sources);
    AppInfo = {};
    InstallError.clear();
    FinishAction = TFinishAction::Stay;
    AutoDelete = false;
    IsAdmin = false;
    SetInstallDirectoryRef(&AppInfo.InstallPath);
  }
  void TearDown() override {
    tvr::SetArgumentsSource(nullptr);
    tvr::ResetPathSources();
    SetInstallDirectoryRef(nullptr);
  }
  void Run(std::u16string line) {
    tvr::SetArgumentsSource([line] { return tvr::TArguments(u"C:\\Setup\\TavsInstaller.exe", u"setup.exe " + line); });
  }
  SwitchResult Apply(bool previous = false) {
    SwitchContext c;
    c.previousInstallExists = previous;
    c.directoryExists = [this](const std::u16string& f) { return existing_.count(f) > 0; };
    c.consoleLog = [this](const std::u16string& l) { log_.push_back(l); };
    c.whyRefused = [this](const std::u16string& f) { return refused_.count(f) ? u"refused" : u""; };
    c.longestFile = longestFile_;
    return ApplyStartSwitches(c);
  }
  std::set<std::u16string> existing_ = {u"C:\\", u"D:\\Apps\\", u"D:\\Apps\\%TEMP%\\",
                                        u"C:\\Users\\ann\\AppData\\Local\\Temp\\", u"C:\\Users\\ann\\AppData\\Local\\"};
  std::set<std::u16string> refused_;
  size_t longestFile_ = 0;
  std::vector<std::u16string> log_;
};

}  // namespace

TEST_F(InstallerRun, InitAppInfoFromConfigurationAndSwitches) {
  struct Case {
    std::u16string line;
    bool shortcuts, desktop, startMenu, uninstaller, registry;
  };
  const Case cases[] = {
      {.line = u"", .shortcuts = true, .desktop = true, .startMenu = false, .uninstaller = true, .registry = true},
      {.line = u"--no-shortcuts", .shortcuts = false, .desktop = false, .startMenu = false, .uninstaller = true,
       .registry = true},
      {.line = u"--no-shortcuts --no-desktop-shortcut", .shortcuts = false, .desktop = false, .startMenu = false,
       .uninstaller = true, .registry = true},
      {.line = u"--no-desktop-shortcut", .shortcuts = true, .desktop = false, .startMenu = false, .uninstaller = true,
       .registry = true},
      {.line = u"--no-startmenu-shortcut", .shortcuts = true, .desktop = true, .startMenu = false, .uninstaller = true,
       .registry = true},
      {.line = u"--bypass-uninstaller --bypass-registry", .shortcuts = true, .desktop = true, .startMenu = false,
       .uninstaller = false, .registry = false},
  };
  for (const auto& c : cases) {
    SetUp();
    Run(c.line);
    InitAppInfo();
    SCOPED_TRACE(tvr::Utf16ToUtf8(c.line));
    EXPECT_EQ(AppInfo.AllowCreateShortcut, c.shortcuts);
    EXPECT_EQ(AppInfo.CreateDesktop, c.desktop);
    EXPECT_EQ(AppInfo.CreateStartMenu, c.startMenu);
    EXPECT_EQ(AppInfo.EnableUninstaller, c.uninstaller);
    EXPECT_EQ(AppInfo.EnableRegistry, c.registry);
    EXPECT_EQ(AppInfo.AppDataPath, u"C:\\Users\\ann\\AppData\\Roaming\\Tavrin Software\\Pelinor Desktop");
    EXPECT_EQ(AppInfo.InstallPathAll, u"C:\\Program Files\\Tavrin Software\\Pelinor Desktop\\");
    EXPECT_EQ(AppInfo.InstallPathUser, u"C:\\Users\\ann\\AppData\\Local\\Tavrin Software\\Pelinor Desktop\\");
    EXPECT_EQ(AppInfo.TerminateProcesses, std::vector<std::u16string>{u"PelinorDesktop.exe"});
    EXPECT_EQ(AppInfo.InstallPick, TInstallPick::Unset);
    EXPECT_TRUE(AppInfo.HasEULA);
    EXPECT_TRUE(AppInfo.InstallPath.empty());
  }
}

TEST_F(InstallerRun, ExpandInstallPathAndDerivedPaths) {
  struct Case {
    std::u16string installPath, templ, expected;
  };
  const Case cases[] = {
      {u"C:\\Apps\\Pelinor\\", u"%installdir%\\icon.ico", u"C:\\Apps\\Pelinor\\icon.ico"},
      {u"C:\\Apps\\Pelinor", u"%installdir%\\icon.ico", u"C:\\Apps\\Pelinor\\icon.ico"},
      {u"C:\\Apps\\Pelinor\\", u"%INSTALLDIR%\\PelinorDesktop.exe", u"C:\\Apps\\Pelinor\\PelinorDesktop.exe"},
      {u"C:\\A\\", u"%installdir%x", u"C:\\A\\x"},
      {u"C:\\A\\", u"%installdir%\\a;%installdir%\\b", u"C:\\A\\a;C:\\A\\\\b"},  // one of each form only
      {u"C:\\A\\", u"%APPDATA%\\x", u"C:\\Users\\ann\\AppData\\Roaming\\x"},
      {u"", u"%installdir%\\icon.ico", u"\\icon.ico"},
  };
  for (const auto& c : cases) {
    AppInfo.InstallPath = c.installPath;
    EXPECT_EQ(ExpandInstallPath(c.templ), c.expected) << tvr::Utf16ToUtf8(c.templ);
  }
  AppInfo.InstallPath = u"C:\\Apps\\Pelinor\\";
  AppInfo.EnableUninstaller = true;
  EXPECT_EQ(AppInfo.Calculate_UninstallString(), u"C:\\Apps\\Pelinor\\Uninstall.exe");
  EXPECT_EQ(AppInfo.Calculate_RunURI(), u"C:\\Apps\\Pelinor\\PelinorDesktop.exe");
  EXPECT_EQ(AppInfo.Calculate_IconPathString_Model(), u"C:\\Apps\\Pelinor\\icon.ico");
  EXPECT_EQ(AppInfo.Calculate_IconPathString(), u"");
  AppInfo.EnableUninstaller = false;
  EXPECT_EQ(AppInfo.Calculate_UninstallString(), u"C:\\Apps\\Pelinor\\");

  AppInfo.InstallPath.clear();
  AppInfo.InstallPick = TInstallPick::Unset;
  AppInfo.FetchInstallPath();
  EXPECT_EQ(AppInfo.InstallPath, u"");
}

TEST_F(InstallerRun, ModeFinishActionAndPick) {
  struct Case {
    std::u16string line;
    bool admin;
    RunMode mode;
    TFinishAction finish;
    TInstallPick pick;
    SwitchVerdict verdict;
  };
  const Case cases[] = {
      {.line = u"", .admin = false, .mode = RunMode::Window, .finish = TFinishAction::Stay, .pick = TInstallPick::Unset,
       .verdict = SwitchVerdict::Continue},
      {.line = u"--silent", .admin = false, .mode = RunMode::Silent, .finish = TFinishAction::Stay,
       .pick = TInstallPick::User, .verdict = SwitchVerdict::Continue},
      {.line = u"--silent", .admin = true, .mode = RunMode::Silent, .finish = TFinishAction::Stay,
       .pick = TInstallPick::AllUser, .verdict = SwitchVerdict::Continue},
      {.line = u"--start --silent", .admin = false, .mode = RunMode::Silent, .finish = TFinishAction::Stay,
       .pick = TInstallPick::User, .verdict = SwitchVerdict::Continue},
      {.line = u"--start", .admin = false, .mode = RunMode::Normal, .finish = TFinishAction::Stay,
       .pick = TInstallPick::User, .verdict = SwitchVerdict::Continue},
      {.line = u"--auto-close", .admin = false, .mode = RunMode::Window, .finish = TFinishAction::Exit,
       .pick = TInstallPick::Unset, .verdict = SwitchVerdict::Continue},
      {.line = u"--closeafterfinish --startafterfinish", .admin = false, .mode = RunMode::Window,
       .finish = TFinishAction::StartApplication, .pick = TInstallPick::Unset, .verdict = SwitchVerdict::Continue},
      {.line = u"--auto-execute --auto-close", .admin = false, .mode = RunMode::Window,
       .finish = TFinishAction::StartApplication, .pick = TInstallPick::Unset, .verdict = SwitchVerdict::Continue},
      {.line = u"--silent --alluser", .admin = false, .mode = RunMode::Silent, .finish = TFinishAction::Stay,
       .pick = TInstallPick::AllUser, .verdict = SwitchVerdict::RestartElevated},
      {.line = u"--alluser", .admin = false, .mode = RunMode::Window, .finish = TFinishAction::Stay,
       .pick = TInstallPick::AllUser, .verdict = SwitchVerdict::RestartElevated},
      {.line = u"--user --alluser", .admin = true, .mode = RunMode::Window, .finish = TFinishAction::Stay,
       .pick = TInstallPick::AllUser, .verdict = SwitchVerdict::Continue},
      {.line = u"--silent --user", .admin = true, .mode = RunMode::Silent, .finish = TFinishAction::Stay,
       .pick = TInstallPick::User, .verdict = SwitchVerdict::Continue},
      {.line = u"--dry-run", .admin = false, .mode = RunMode::Silent, .finish = TFinishAction::Stay,
       .pick = TInstallPick::User, .verdict = SwitchVerdict::Continue},
      {.line = u"--start --dry-run --alluser", .admin = false, .mode = RunMode::Silent, .finish = TFinishAction::Stay,
       .pick = TInstallPick::AllUser, .verdict = SwitchVerdict::RestartElevated},
  };
  for (const auto& c : cases) {
    SetUp();
    Run(c.line);
    InitAppInfo();
    IsAdmin = c.admin;
    log_.clear();
    const SwitchResult r = Apply();
    SCOPED_TRACE(tvr::Utf16ToUtf8(c.line));
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(FinishAction, c.finish);
    EXPECT_EQ(AppInfo.InstallPick, c.pick);
    EXPECT_EQ(r.verdict, c.verdict);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), u"");  // the run's first console line is empty
    EXPECT_EQ(log_.back() == u"(!) Restarting as administrator", c.verdict == SwitchVerdict::RestartElevated);
  }
}

// --installpath: every spelling comes out in the one normal form, or the run ends with 11 and a
// line that says what is wrong with the value given.
TEST_F(InstallerRun, InstallPathSwitch) {
  struct Case {
    std::u16string line;
    bool previous;
    SwitchVerdict verdict;
    std::u16string path;  // for Continue
  };
  const Case cases[] = {
      {u"--installpath D:\\Apps\\Peli", false, SwitchVerdict::Continue, u"D:\\Apps\\Peli\\"},
      {u"--installpath D:\\Apps\\Peli\\", false, SwitchVerdict::Continue, u"D:\\Apps\\Peli\\"},
      {u"--installpath \"d:/Apps/Peli. \"", false, SwitchVerdict::Continue, u"D:\\Apps\\Peli\\"},
      {u"--installpath \\\\?\\D:\\Apps\\Peli", false, SwitchVerdict::Continue, u"D:\\Apps\\Peli\\"},
      {u"--installpath \"%TEMP%\\Peli\"", false, SwitchVerdict::Continue, u"C:\\Users\\ann\\AppData\\Local\\Temp\\Peli\\"},
      // A folder literally named like a variable is taken as it is when it exists...
      {u"--installpath \"D:\\Apps\\%TEMP%\"", false, SwitchVerdict::Continue, u"D:\\Apps\\%TEMP%\\"},
      // ... and so is a folder below it: the folder whose name holds the last %NAME% decides...
      {u"--installpath \"D:\\Apps\\%TEMP%\\Peli\"", false, SwitchVerdict::Continue, u"D:\\Apps\\%TEMP%\\Peli\\"},
      {u"--installpath \"d:/Apps/%TEMP%/Peli. \"", false, SwitchVerdict::Continue, u"D:\\Apps\\%TEMP%\\Peli\\"},
      // ... and the value is expanded when it does not exist, which here gives no valid path.
      {u"--installpath \"D:\\Apps\\%TEMP%\\%TEMP%\"", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath \"D:\\Apps\\%APPDATA%\\Peli\"", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath \"D:\\Apps\\%NOSUCHNAME%\\Peli\"", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath E:\\Missing\\Peli", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath", false, SwitchVerdict::InvalidInstallPath, u""},  // no value
      {u"--installpath Peli", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath ..\\Peli", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath C:", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath C:\\", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath \"D:\\Apps\\bad|name\"", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath \\\\.\\pipe\\Peli", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath D:\\Apps\\NUL", false, SwitchVerdict::InvalidInstallPath, u""},
      // A refused folder (here the temporary folder itself) is no install folder.
      {u"--installpath %TEMP%", false, SwitchVerdict::InvalidInstallPath, u""},
      {u"--installpath E:\\Missing\\Peli --user", true, SwitchVerdict::Continue, u""},  // update keeps its place
  };
  for (const auto& c : cases) {
    SetUp();
    Run(c.line);
    InitAppInfo();
    refused_ = {u"C:\\Users\\ann\\AppData\\Local\\Temp\\"};
    const SwitchResult r = Apply(c.previous);
    SCOPED_TRACE(tvr::Utf16ToUtf8(c.line));
    EXPECT_EQ(r.verdict, c.verdict);
    if (c.verdict == SwitchVerdict::Continue) {
      EXPECT_EQ(AppInfo.InstallPath, c.path);
      EXPECT_TRUE(r.why.empty());
    } else {
      EXPECT_TRUE(tvr::StartsWith(r.why, u"(!) The install path \"")) << tvr::Utf16ToUtf8(r.why);
    }
    if (c.previous) {
      EXPECT_EQ(AppInfo.InstallPick, TInstallPick::Unset);
    }
  }
}

// An update keeps the folder of the installed version: a --installpath that names another one is
// not used, and one console line says so; the same folder in another spelling says nothing.
TEST_F(InstallerRun, InstallPathOfAnUpdateIsReportedWhenItIsNotUsed) {
  struct Case {
    std::u16string line;
    bool reported;
  };
  const Case cases[] = {
      {u"--installpath D:\\Other\\Peli", true},
      {u"--installpath D:\\Other\\Peli --force", true},
      {u"--installpath \"%TEMP%\\Peli\"", true},
      {u"--installpath \"D:\\Apps\\bad|name\"", true},  // not even a folder: not used either
      {u"--installpath D:\\Apps\\Peli", false},
      {u"--installpath \"d:/apps/PELI. \"", false},
      {u"--user", false},
  };
  for (const auto& c : cases) {
    SetUp();
    Run(c.line);
    InitAppInfo();
    AppInfo.InstallPath = u"D:\\Apps\\Peli\\";  // adopted from the record
    log_.clear();
    const SwitchResult r = Apply(true);
    SCOPED_TRACE(tvr::Utf16ToUtf8(c.line));
    EXPECT_EQ(r.verdict, SwitchVerdict::Continue);
    EXPECT_EQ(AppInfo.InstallPath, u"D:\\Apps\\Peli\\");
    const std::u16string given = tvr::GetParameter(u"installpath");
    const std::u16string line = u"(!) The install path \"" + given +
                                u"\" is not used: an update goes into the folder of the installed version, D:\\Apps\\Peli\\";
    EXPECT_EQ(std::count(log_.begin(), log_.end(), line), c.reported ? 1 : 0);
  }
}

// The longest file of the installation decides how long an install path may be.
TEST_F(InstallerRun, InstallPathTooLongForTheInstallationIsRefused) {
  existing_.insert(u"D:\\" + std::u16string(200, u'a') + u"\\");
  Run(u"--installpath D:\\" + std::u16string(200, u'a') + u"\\Peli");
  InitAppInfo();
  longestFile_ = 51;  // 209 characters of folder and 51 of file: past MAX_PATH
  EXPECT_EQ(Apply().verdict, SwitchVerdict::InvalidInstallPath);
  longestFile_ = 50;
  EXPECT_EQ(Apply().verdict, SwitchVerdict::Continue);
}

TEST_F(InstallerRun, OptionsAreSetAndLogged) {
  Run(u"--option-2 0 --option-1 yes --option-3 FALSE --option-2 1");
  InitAppInfo();
  Apply();
  EXPECT_TRUE(AppInfo.Option1);
  EXPECT_FALSE(AppInfo.Option2);  // the first --option-2 wins
  EXPECT_FALSE(AppInfo.Option3);
  const std::vector<std::u16string> expected = {u"", u"(!) Set option 1 to true", u"(!) Set option 2 to false",
                                                u"(!) Set option 3 to false"};
  EXPECT_EQ(log_, expected);
}
