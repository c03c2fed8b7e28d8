#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "sys_support.h"
#include "system/Registry_win.h"

namespace {

const std::u16string kRoot = u"Software\\TavsTests\\Registry";

TEST(RegistryKey, ValuesRoundTripAndEnumerateInOrder) {
  ASSERT_TRUE(tvr::DeleteRegistryTree(HKEY_CURRENT_USER, kRoot));
  EXPECT_FALSE(tvr::RegistryKey::Open(HKEY_CURRENT_USER, kRoot));
  {
    tvr::RegistryKey key = tvr::RegistryKey::Create(HKEY_CURRENT_USER, kRoot + u"\\Sub\\Deeper");
    ASSERT_TRUE(key);
  }
  tvr::RegistryKey key = tvr::RegistryKey::Open(HKEY_CURRENT_USER, kRoot, KEY_READ | KEY_WRITE);
  ASSERT_TRUE(key);
  EXPECT_TRUE(key.WriteString(u"Zeta", u"Ünïcode ✓"));
  EXPECT_TRUE(key.WriteString(u"Alpha", u""));
  EXPECT_TRUE(key.WriteExpandString(u"Path", u"%USERPROFILE%\\x"));
  EXPECT_TRUE(key.WriteDword(u"Count", 0xFFFFFFFEu));
  EXPECT_EQ(key.ReadString(u"Zeta"), u"Ünïcode ✓");
  EXPECT_EQ(key.ReadString(u"Alpha"), u"");
  EXPECT_EQ(key.ReadString(u"Path"), u"%USERPROFILE%\\x") << "read without expanding";
  EXPECT_EQ(key.ReadDword(u"Count"), 0xFFFFFFFEu);
  EXPECT_FALSE(key.ReadString(u"Count").has_value()) << "a number is not a string";
  EXPECT_FALSE(key.ReadDword(u"Zeta").has_value());
  EXPECT_FALSE(key.ReadString(u"Missing").has_value());
  // The registry's own order (creation order on Windows, sorted under Wine): compare as sets.
  std::vector<std::u16string> names = key.ValueNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"Count", u"Path", u"Zeta"}));
  EXPECT_EQ(key.SubKeyNames(), std::vector<std::u16string>{u"Sub"});

  // A stored string without its terminator reads back whole.
  const wchar_t raw[] = {L'a', L'b', L'c'};
  ASSERT_EQ(::RegSetValueExW(key.get(), L"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), sizeof(raw)),
            ERROR_SUCCESS);
  EXPECT_EQ(key.ReadString(u"Raw"), u"abc");

  EXPECT_TRUE(key.DeleteValue(u"Alpha"));
  EXPECT_FALSE(key.ValueExists(u"Alpha"));
  EXPECT_TRUE(key.DeleteValue(u"Alpha")) << "an absent value counts as deleted";

  EXPECT_TRUE(tvr::DeleteRegistryTree(HKEY_CURRENT_USER, kRoot));
  EXPECT_FALSE(tvr::RegistryKeyExists(HKEY_CURRENT_USER, kRoot));
  EXPECT_TRUE(tvr::DeleteRegistryTree(HKEY_CURRENT_USER, kRoot));
  EXPECT_FALSE(tvr::DeleteRegistryTree(HKEY_CURRENT_USER, u""));
}

TEST(RegistryKey, SixtyFourBitView) {
  const std::u16string path = u"Software\\TavsTests\\View64";
  {
    tvr::RegistryKey key =
        tvr::RegistryKey::Create(HKEY_LOCAL_MACHINE, path, KEY_READ | KEY_WRITE, tvr::RegistryView::Force64);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key.WriteString(u"Where", u"64"));
  }
  // The 32-bit view of HKLM\Software is a different key.
  EXPECT_FALSE(tvr::RegistryKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ | KEY_WOW64_32KEY));
  EXPECT_EQ(tvr::RegistryKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ, tvr::RegistryView::Force64).ReadString(u"Where"),
            u"64");
  EXPECT_TRUE(tvr::DeleteRegistryTree(HKEY_LOCAL_MACHINE, path, tvr::RegistryView::Force64));
  EXPECT_FALSE(tvr::RegistryKeyExists(HKEY_LOCAL_MACHINE, path, tvr::RegistryView::Force64));
}

// Values rewritten in place: values nobody named stay; a write that fails half-way puts every
// named value back as it was (type and bytes), and a key the write created goes again.
TEST(UpdateRegistryValues, RewritesInPlaceAndPutsTheOldValuesBackWhenTheWriteFails) {
  const std::u16string path = kRoot + u"\\Update";
  const auto write = [&](const std::function<void(tvr::RegistryKey&)>& fill) {
    return tvr::UpdateRegistryValues(HKEY_CURRENT_USER, path, tvr::RegistryView::Native, {u"Name", u"Size", u"Icon"}, fill);
  };
  // No key yet: a failed write leaves none.
  EXPECT_THROW(write([](tvr::RegistryKey& key) {
                 ASSERT_TRUE(key.WriteString(u"Name", u"half"));
                 throw std::runtime_error("Cannot write the value Size");
               }),
               std::runtime_error);
  EXPECT_FALSE(tvr::RegistryKeyExists(HKEY_CURRENT_USER, path));

  EXPECT_TRUE(write([](tvr::RegistryKey& key) {
    EXPECT_TRUE(key.WriteString(u"Name", u"first"));
    EXPECT_TRUE(key.WriteDword(u"Size", 7));
  })) << "the key was created";
  {
    tvr::RegistryKey key = tvr::RegistryKey::Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key.WriteExpandString(u"AddedByATool", u"%TEMP%\\x"));
    ASSERT_TRUE(tvr::RegistryKey::Create(HKEY_CURRENT_USER, path + u"\\Sub"));
  }

  // The second write fails half-way: the first write's values come back, the tool's stay.
  EXPECT_THROW(write([](tvr::RegistryKey& key) {
                 ASSERT_TRUE(key.WriteString(u"Name", u"second"));
                 ASSERT_TRUE(key.WriteString(u"Size", u"not a number any more"));
                 ASSERT_TRUE(key.WriteString(u"Icon", u"new.ico"));
                 throw std::runtime_error("Cannot write the value Link");
               }),
               std::runtime_error);
  const tvr::RegistryKey after = tvr::RegistryKey::Open(HKEY_CURRENT_USER, path);
  EXPECT_EQ(after.ReadString(u"Name"), u"first");
  EXPECT_EQ(after.ReadDword(u"Size"), 7u) << "the type comes back too";
  EXPECT_FALSE(after.ValueExists(u"Icon")) << "a value that was absent is absent again";
  EXPECT_EQ(after.ReadString(u"AddedByATool"), u"%TEMP%\\x");
  EXPECT_EQ(after.SubKeyNames(), std::vector<std::u16string>{u"Sub"});

  // A write that succeeds over an existing key: not created, the tool's value still there.
  EXPECT_FALSE(write([](tvr::RegistryKey& key) { EXPECT_TRUE(key.WriteString(u"Name", u"third")); }));
  EXPECT_EQ(tvr::RegistryKey::Open(HKEY_CURRENT_USER, path).ReadString(u"Name"), u"third");
  EXPECT_TRUE(tvr::RegistryKey::Open(HKEY_CURRENT_USER, path).ValueExists(u"AddedByATool"));
  EXPECT_TRUE(tvr::DeleteRegistryTree(HKEY_CURRENT_USER, kRoot));
}

}  // namespace
