#include <gtest/gtest.h>

#include "system/FileRemoval.h"

namespace {

const std::vector<std::u16string> kProtected = {
    u"C:\\Windows", u"C:\\Program Files", u"C:\\Program Files (x86)", u"C:\\Users\\bob", u"not absolute",
};

TEST(WhyRemovalRefused, Decisions) {
  struct Case {
    const char16_t* folder;
    bool refused;
  };
  const Case cases[] = {
      // Ordinary install folders.
      {u"C:\\Program Files\\Pelinor", false},
      {u"C:\\Users\\bob\\AppData\\Local\\Pelinor\\", false},
      {u"D:\\Apps\\Pelinor", false},
      {u"\\\\server\\share\\apps\\pelinor", false},
      {u"\\\\?\\C:\\Apps\\Pelinor", false},
      {u"C:/Apps/Pelinor", false},
      {u"C:\\Windows2", false},  // a prefix of the name is not a parent
      {u"C:\\Users\\bobby", false},
      // Roots.
      {u"C:\\", true},
      {u"c:", true},
      {u"C:\\\\", true},
      {u"\\\\server\\share", true},
      {u"\\\\server\\share\\", true},
      {u"\\\\?\\UNC\\server\\share", true},
      {u"\\\\?\\C:\\", true},
      // The protected folders, whatever the spelling.
      {u"C:\\Windows", true},
      {u"c:\\WINDOWS\\", true},
      {u"C:/Windows/", true},
      {u"C:\\Windows.", true},
      {u"C:\\Windows \\", true},
      {u"C:\\\\Windows", true},
      {u"\\\\?\\C:\\Windows", true},
      {u"C:\\Program Files", true},
      {u"C:\\Program Files (x86)\\", true},
      {u"C:\\Users\\bob", true},
      // Folders above them.
      {u"C:\\Users", true},
      {u"C:\\USERS\\", true},
      // Paths that do not say plainly which folder they are.
      {u"", true},
      {u"Pelinor", true},
      {u"\\Apps\\Pelinor", true},
      {u"C:Apps", true},
      {u"C:\\Apps\\..\\Windows", true},
      {u"C:\\Apps\\.", true},
      {u"C:\\Apps\\...", true},
      {u"C:\\Windows::$INDEX_ALLOCATION", true},
      {u"\\\\.\\C:\\Apps", true},
      {u"\\\\server", true},
  };
  for (const Case& c : cases) {
    const auto why = tvr::WhyRemovalRefused(c.folder, kProtected);
    EXPECT_EQ(why.has_value(), c.refused) << testing::PrintToString(std::u16string(c.folder));
    if (why) {
      EXPECT_FALSE(why->empty());
    }
  }
}

TEST(WhyRemovalRefused, ProtectedListComesFromTheCaller) {
  EXPECT_FALSE(tvr::WhyRemovalRefused(u"C:\\Windows", {}).has_value());
  EXPECT_TRUE(tvr::WhyRemovalRefused(u"E:\\Data", {u"e:\\data\\keep\\"}).has_value());
  EXPECT_TRUE(tvr::WhyRemovalRefused(u"C:\\", {}).has_value());
}

TEST(NormalizeFolderPath, ComparableForm) {
  EXPECT_EQ(tvr::NormalizeFolderPath(u"c:/a//b. \\"), u"C:\\A\\B");
  EXPECT_EQ(tvr::NormalizeFolderPath(u"\\\\?\\UNC\\srv\\Share\\x"), u"\\\\SRV\\SHARE\\X");
  EXPECT_FALSE(tvr::NormalizeFolderPath(u"C:\\a\\..\\b").has_value());
}

}  // namespace
