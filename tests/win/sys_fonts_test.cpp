/*
 * Installs fonts for real, per user and for all users, and checks both the file in the fonts
 * folder and the value under the Fonts registry key. Installation is meant to happen once: if the
 * file is already there, the call returns false and changes nothing. The tests therefore use
 * random names and remove the file and the value themselves at the end.
 */
#include <gtest/gtest.h>

#include "sys_support.h"
#include "system/Fonts_win.h"
#include "system/PathTemplates_win.h"
#include "system/Registry_win.h"

namespace {

// The test program embeds a small TrueType font under this name.
const std::u16string kFontResource = u"sys_test_font";
const std::u16string kFontsKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

std::u16string UserFontFolder() {
  return tvr::IncludeTrailingPathDelimiter(tvr::ExpandEnvironmentNames(u"%USERPROFILE%", true)) +
         u"AppData\\Local\\Microsoft\\Windows\\Fonts\\";
}

TEST(AddResourceFont, AddsTheEmbeddedFontAndRaisesForAMissingResource) {
  EXPECT_TRUE(tvr::AddResourceFont(kFontResource));
  EXPECT_THROW(tvr::AddResourceFont(u"no_such_font"), std::runtime_error);
}

class InstallFontFileTest : public ::testing::TestWithParam<bool> {};

// The stages build on each other: a missing source, a first installation, a repeat, then a file
// left without its registry value.
TEST_P(InstallFontFileTest, InstallsOnceAndLeavesAnInstalledFontAlone) {
  const bool allUsers = GetParam();
  const HKEY root = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const std::u16string folder =
      allUsers ? tvr::IncludeTrailingPathDelimiter(tvr::ExpandEnvironmentNames(u"%WINDIR%", true)) + u"Fonts\\"
               : UserFontFolder();
  const std::u16string fileName = u"TavsTest" + tvr::RandomString(6, 7) + u".ttf";
  const std::u16string fontName = u"Tavs Test " + fileName + u" (TrueType)";
  const std::u16string source = systest::NewTempFolder(u"font") + u"\\source.ttf";
  // The content is no real font, so this also shows that InstallFontFile does not insist on a
  // valid one.
  ASSERT_TRUE(systest::WriteFileText(source, "font bytes"));

  EXPECT_FALSE(tvr::InstallFontFile(source + u".missing", fileName, fontName, allUsers));
  EXPECT_FALSE(systest::Exists(folder + fileName));

  // The streamed text is evaluated only on failure, so the Create call in it does not touch the
  // key when the installation works.
  ASSERT_TRUE(tvr::InstallFontFile(source, fileName, fontName, allUsers))
      << "fonts key: " << tvr::RegistryKey::Create(root, kFontsKey, KEY_ALL_ACCESS).status()
      << ", folder exists: " << systest::Exists(folder);
  EXPECT_TRUE(tvr::FileExists(folder + fileName));
  tvr::RegistryKey key = tvr::RegistryKey::Open(root, kFontsKey, KEY_READ | KEY_WRITE);
  // The value holds the bare file name, not the full path, in both scopes.
  EXPECT_EQ(key.ReadString(fontName), fileName);

  // Second call: false, nothing changed (the registry value is not rewritten).
  ASSERT_TRUE(key.WriteString(fontName, u"marker"));
  // The marker would be overwritten by the file name if the second call wrote the value again.
  EXPECT_FALSE(tvr::InstallFontFile(source, fileName, fontName, allUsers));
  EXPECT_EQ(key.ReadString(fontName), u"marker");

  // A file already in the folder under that name, without a registry value: also false.
  ASSERT_TRUE(key.DeleteValue(fontName));
  EXPECT_FALSE(tvr::InstallFontFile(source, fileName, fontName, allUsers));
  EXPECT_FALSE(key.ValueExists(fontName));

  ::DeleteFileW(W(folder + fileName));
  ::DeleteFileW(W(source));
  ::RemoveDirectoryW(W(tvr::ExtractFileDir(source)));
}

INSTANTIATE_TEST_SUITE_P(PerUserAndAllUsers, InstallFontFileTest, ::testing::Values(false, true));

TEST(InstallFont, FromTheResourceThroughATemporaryFile) {
  const std::u16string fileName = u"TavsRes" + tvr::RandomString(6, 7) + u".ttf";
  const std::u16string fontName = u"Tavs Res " + fileName + u" (TrueType)";
  ASSERT_TRUE(tvr::InstallFont(kFontResource, fileName, fontName, false));
  EXPECT_TRUE(tvr::FileExists(UserFontFolder() + fileName));
  // The resource passes through a temporary file named after it, sys_test_font_install.ttf, which
  // must be gone afterwards.
  EXPECT_FALSE(systest::Exists(tvr::ExpandEnvironmentNames(u"%TEMP%\\", true) + kFontResource + u"_install.ttf"));
  EXPECT_FALSE(tvr::InstallFont(kFontResource, fileName, fontName, false));
  // A missing resource raises even though a font of this name is already installed, where a valid
  // resource just gives false.
  EXPECT_THROW(tvr::InstallFont(u"no_such_font", fileName, fontName, false), std::runtime_error);
  tvr::RegistryKey::Open(HKEY_CURRENT_USER, kFontsKey, KEY_READ | KEY_WRITE).DeleteValue(fontName);
  ::DeleteFileW(W(UserFontFolder() + fileName));
}

}  // namespace
