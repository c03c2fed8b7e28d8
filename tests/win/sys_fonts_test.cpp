#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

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

class InstallFontBytesTest : public ::testing::TestWithParam<bool> {};

TEST_P(InstallFontBytesTest, InstallsOnceAndLeavesAnInstalledFontAlone) {
  const bool allUsers = GetParam();
  const HKEY root = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const std::u16string folder =
      allUsers ? tvr::IncludeTrailingPathDelimiter(tvr::ExpandEnvironmentNames(u"%WINDIR%", true)) + u"Fonts\\"
               : UserFontFolder();
  const std::u16string fileName = u"TavsTest" + tvr::RandomString(6, 7) + u".ttf";
  const std::u16string fontName = u"Tavs Test " + fileName + u" (TrueType)";
  const std::string bytes = "font bytes";
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

  ASSERT_TRUE(tvr::InstallFontBytes(data, fileName, fontName, allUsers))
      << "fonts key: " << tvr::RegistryKey::Create(root, kFontsKey, KEY_ALL_ACCESS).status()
      << ", folder exists: " << systest::Exists(folder);
  EXPECT_EQ(systest::ReadFileText(folder + fileName), bytes);
  tvr::RegistryKey key = tvr::RegistryKey::Open(root, kFontsKey, KEY_READ | KEY_WRITE);
  EXPECT_EQ(key.ReadString(fontName), fileName);

  // Second call: false, nothing changed (the registry value is not rewritten).
  ASSERT_TRUE(key.WriteString(fontName, u"marker"));
  EXPECT_FALSE(tvr::InstallFontBytes(data, fileName, fontName, allUsers));
  EXPECT_EQ(key.ReadString(fontName), u"marker");

  // A file already in the folder under that name, without a registry value: also false, and the
  // file is not written over.
  ASSERT_TRUE(key.DeleteValue(fontName));
  ASSERT_TRUE(systest::WriteFileText(folder + fileName, "someone else's"));
  EXPECT_FALSE(tvr::InstallFontBytes(data, fileName, fontName, allUsers));
  EXPECT_FALSE(key.ValueExists(fontName));
  EXPECT_EQ(systest::ReadFileText(folder + fileName), "someone else's");

  ::DeleteFileW(W(folder + fileName));
}

INSTANTIATE_TEST_SUITE_P(PerUserAndAllUsers, InstallFontBytesTest, ::testing::Values(false, true));

// Written straight from the resource into the font folder: no temporary file anywhere.
TEST(InstallFont, FromTheResourceStraightIntoTheFontFolder) {
  const std::u16string fileName = u"TavsRes" + tvr::RandomString(6, 7) + u".ttf";
  const std::u16string fontName = u"Tavs Res " + fileName + u" (TrueType)";
  const std::u16string temp = tvr::ExpandEnvironmentNames(u"%TEMP%\\", true);
  const std::vector<std::u16string> before = systest::ListNames(temp);
  ASSERT_TRUE(tvr::InstallFont(kFontResource, fileName, fontName, false));
  EXPECT_TRUE(tvr::FileExists(UserFontFolder() + fileName));
  EXPECT_EQ(systest::ListNames(temp), before) << "nothing was written to the temporary folder";
  EXPECT_FALSE(tvr::InstallFont(kFontResource, fileName, fontName, false));
  EXPECT_THROW(tvr::InstallFont(u"no_such_font", fileName, fontName, false), std::runtime_error);
  tvr::RegistryKey::Open(HKEY_CURRENT_USER, kFontsKey, KEY_READ | KEY_WRITE).DeleteValue(fontName);
  ::DeleteFileW(W(UserFontFolder() + fileName));
}

}  // namespace
