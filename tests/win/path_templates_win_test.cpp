// Path templates against the real environment and registry of the (Wine) system.
#include <windows.h>

#include <gtest/gtest.h>

#include "installer/logic/AppInfo.h"
#include "system/CommandLine.h"
#include "system/PathTemplates.h"
#include "system/Registry_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace {

std::u16string Env(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD n = ::GetEnvironmentVariableW(name, buffer, 32768);
  return tvr::FromW(buffer, n);
}

}  // namespace

TEST(PathTemplatesWin, EnvironmentAndShellFolders) {
  const std::u16string temp = tvr::ExcludeTrailingPathDelimiter(Env(L"TEMP"));
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(tvr::ExpandPathVariables(u"%TEMP%\\x"), temp + u"\\x");
  EXPECT_EQ(tvr::ExpandPathVariables(u"%temp%;%TEMP%"), Env(L"TEMP") + u";" + Env(L"TEMP"));
  EXPECT_EQ(tvr::ExpandPathVariables(u"%NO_SUCH_VARIABLE_X%\\x"), u"%NO_SUCH_VARIABLE_X%\\x");

  const auto desktop = tvr::RegistryKey::Open(HKEY_CURRENT_USER,
                                              u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
                           .ReadString(u"Desktop");
  ASSERT_TRUE(desktop.has_value());
  EXPECT_EQ(tvr::ExpandPathVariables(u"SHELL:desktop\\Pelinor.lnk"),
            tvr::ExcludeTrailingPathDelimiter(*desktop) + u"\\Pelinor.lnk");
  EXPECT_EQ(tvr::ExpandPathVariables(u"shell:NoSuchFolder\\x"), u"shell:NoSuchFolder\\x");
}

TEST(PathTemplatesWin, InstallerDefaultsFollowTheUsersFolders) {
  tvr::SetArgumentsSource([] { return tvr::TArguments(u"C:\\TavsInstaller.exe", u"setup.exe"); });
  installer::InitAppInfo();
  tvr::SetArgumentsSource(nullptr);
  EXPECT_EQ(installer::AppInfo.InstallPathUser,
            tvr::ExcludeTrailingPathDelimiter(Env(L"LOCALAPPDATA")) + u"\\Tavrin Software\\Pelinor Desktop\\");
  EXPECT_EQ(installer::AppInfo.InstallPathAll,
            tvr::ExcludeTrailingPathDelimiter(Env(L"PROGRAMFILES")) + u"\\Tavrin Software\\Pelinor Desktop\\");
  EXPECT_EQ(installer::AppInfo.AppDataPath,
            tvr::ExcludeTrailingPathDelimiter(Env(L"APPDATA")) + u"\\Tavrin Software\\Pelinor Desktop");
}
