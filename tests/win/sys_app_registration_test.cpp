/*
 * Exercises application registration against the live registry and Start Menu. A filled
 * TAppRegistration is registered, then what it left behind is read back separately through
 * RegistryKey, the shell link interfaces and file checks, and after unregistering the same places
 * must be empty. The registration tests share one id and so one class key, which is why their
 * fixture unregisters that id both before and after a test; two runs at once for the same user
 * would disturb each other. The process id test works on process-wide state instead, and its steps
 * depend on their order.
 */
#include <windows.h>
#include <shobjidl.h>
#include <propsys.h>
#include <propkey.h>

#include <gtest/gtest.h>

#include <iostream>

#include "sys_support.h"
#include "system/AppRegistration_win.h"
#include "system/PathTemplates_win.h"
#include "system/Registry_win.h"
#include "system/Shortcuts_win.h"

namespace {

using tvr::TAppRegistration;
using tvr::TRegistrationOption;
using tvr::TWinBoolean;

const std::u16string kId = u"Tavs.Tests.Pelinor";
const std::u16string kClass = u"Software\\Classes\\AppUserModelId\\" + kId;

// The all-users branch writes under HKEY_LOCAL_MACHINE, which normally needs an elevated process.
HKEY Root(bool global) { return global ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// Reads the id stored in a saved link. Each step that fails gives its own bracketed text, none
// equal to kId, so a failed comparison shows how far the reading came.
std::u16string LinkAppUserModelId(const std::u16string& file) {
  tvr::ComPtr<IShellLinkW> link = tvr::CreateShellLink();
  tvr::ComPtr<IPersistFile> persist = link.As<IPersistFile>();
  if (!persist || FAILED(persist->Load(W(file), STGM_READ))) return u"<not loaded>";
  tvr::ComPtr<IPropertyStore> store = link.As<IPropertyStore>();
  if (!store) return u"<no store>";
  PROPVARIANT value;
  ::PropVariantInit(&value);
  std::u16string id = u"<no value>";
  if (SUCCEEDED(store->GetValue(PKEY_AppUserModel_ID, &value))) {
    // The text is copied into id here because PropVariantClear frees the string the variant points
    // to.
    if (value.vt == VT_LPWSTR) id = tvr::FromW(value.pwszVal);
    if (value.vt == VT_BSTR) id = tvr::FromW(value.bstrVal);
  }
  ::PropVariantClear(&value);
  return id;
}

// Wine's shell link takes the property but cannot give it back (GetValue is not implemented
// there), so the id can only be read back where the platform keeps it.
bool LinkPropertiesReadable() {
  tvr::ComPtr<IShellLinkW> link = tvr::CreateShellLink();
  tvr::ComPtr<IPropertyStore> store = link.As<IPropertyStore>();
  PROPVARIANT value;
  ::PropVariantInit(&value);
  // The link is new and holds no id, so only the result code matters: a store that works reports
  // success with an empty value.
  const HRESULT hr = store ? store->GetValue(PKEY_AppUserModel_ID, &value) : E_NOINTERFACE;
  ::PropVariantClear(&value);
  // Just these two codes count as unreadable. Another error still lets the id check run, so it
  // shows up as a test failure and not as a note.
  return hr != E_NOTIMPL && hr != E_NOINTERFACE;
}

std::u16string LinkTarget(const std::u16string& file) {
  tvr::ComPtr<IShellLinkW> link = tvr::CreateShellLink();
  tvr::ComPtr<IPersistFile> persist = link.As<IPersistFile>();
  wchar_t buffer[1024] = {};
  // SLGP_RAWPATH gives the path as stored, without expanding environment variables. If loading
  // fails, the zeroed buffer yields an empty target, which cannot match the helper's path.
  if (persist && SUCCEEDED(persist->Load(W(file), STGM_READ))) link->GetPath(buffer, 1024, nullptr, SLGP_RAWPATH);
  return tvr::FromW(buffer);
}

// A filled registration of the helper program, as the installer fills one.
struct Fixture {
  TAppRegistration reg;
  // The registration options keep their default, under which RegisterApp makes both the link and
  // the class key; a test that wants the registry part alone sets them afterwards.
  explicit Fixture(const std::u16string& name = u"Pelinor Test") {
    reg.SetAppUserModelID(kId);
    reg.SetAppName(name);
    reg.SetAppExecutable(systest::HelperPath());
    reg.SetAppStartingDirectory(systest::BinFolder());
    reg.SetAppDescription(u"Test application");
    reg.SetAppIconPath(systest::HelperPath());
    reg.SetAppShowInSettings(TWinBoolean::WinTrue);
  }
};

// Starts and ends with nothing registered for the test id.
class CleanRegistration : public ::testing::Test {
 protected:
  // The cleaning registration carries the default name, and shortcut paths follow from the name,
  // so a test that registers under another name unregisters through its own fixture.
  void SetUp() override {
    Fixture clean;
    clean.reg.UnRegisterAll();
  }
  // Runs even when an ASSERT ended the test early, so a half-checked registration does not reach
  // the next test.
  void TearDown() override { SetUp(); }
};

// The parameter is the global flag: false registers for the current user, true for all users.
class AppRegistrationTest : public CleanRegistration, public ::testing::WithParamInterface<bool> {};

TEST_P(AppRegistrationTest, RegisterWritesClassAndLinkUnregisterRemovesThem) {
  const bool global = GetParam();
  Fixture f;
  f.reg.RegisterApp(global);

  const std::u16string link = TAppRegistration::StartMenuShortcutPath(u"Pelinor Test", global);
  ASSERT_TRUE(tvr::FileExists(link)) << tvr::Utf16ToUtf8(link);
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(LinkTarget(link), systest::HelperPath()));
  if (LinkPropertiesReadable()) {
    EXPECT_EQ(LinkAppUserModelId(link), kId);
  } else {
    std::cout << "[   NOTE   ] the platform cannot read link properties back; the app user model id is not checked\n";
  }
  tvr::RegistryKey key = tvr::RegistryKey::Open(Root(global), kClass);
  ASSERT_TRUE(key);
  // ReadString returns an optional, so a missing value compares unequal and cannot pass for an
  // empty text.
  EXPECT_EQ(key.ReadString(u"DisplayName"), u"Pelinor Test");
  EXPECT_EQ(key.ReadString(u"IconUri"), systest::HelperPath());
  EXPECT_EQ(key.ReadDword(u"ShowInSettings"), 1u);
  EXPECT_TRUE(f.reg.Registered(global));
  // The flag must select one root alone: registering for one scope may not show up in the other.
  EXPECT_FALSE(f.reg.Registered(!global));
  EXPECT_TRUE(f.reg.RegisteredAny());

  // Again with a missing icon file and WinFalse: IconUri goes, ShowInSettings becomes 0.
  f.reg.SetAppIconPath(systest::BinFolder() + u"\\missing.ico");
  f.reg.SetAppShowInSettings(TWinBoolean::WinFalse);
  // Registering over an existing registration has to bring it up to date, which includes deleting
  // a value that no longer applies.
  f.reg.RegisterApp(global);
  key = tvr::RegistryKey::Open(Root(global), kClass);
  EXPECT_FALSE(key.ValueExists(u"IconUri"));
  EXPECT_EQ(key.ReadDword(u"ShowInSettings"), 0u);

  // key still holds an open handle. Windows lets a key be deleted under it, and the checks below
  // look the path up afresh.
  f.reg.UnRegisterApp(global);
  EXPECT_FALSE(tvr::FileExists(link));
  EXPECT_FALSE(tvr::RegistryKeyExists(Root(global), kClass));
  EXPECT_FALSE(f.reg.RegisteredAny());
}

INSTANTIATE_TEST_SUITE_P(UserAndAllUsers, AppRegistrationTest, ::testing::Values(false, true));

// With the Registry option alone the class key exists but no link does, so Registered() stays
// false. Unregistering must still remove the key and not stop at the absent link.
TEST_F(CleanRegistration, RegistryOnlyDefaultSettingAndUnregisterWithoutLink) {
  Fixture f;
  f.reg.SetRegistrationOptions({TRegistrationOption::Registry});
  f.reg.SetAppShowInSettings(TWinBoolean::WinDefault);
  f.reg.RegisterApp(false);
  EXPECT_FALSE(tvr::FileExists(TAppRegistration::StartMenuShortcutPath(u"Pelinor Test", false)));
  tvr::RegistryKey key = tvr::RegistryKey::Open(HKEY_CURRENT_USER, kClass);
  ASSERT_TRUE(key);
  EXPECT_FALSE(key.ValueExists(u"ShowInSettings"));
  EXPECT_FALSE(f.reg.Registered(false)) << "registered means both parts";
  EXPECT_NO_THROW(f.reg.UnRegisterApp(false));
  EXPECT_FALSE(tvr::RegistryKeyExists(HKEY_CURRENT_USER, kClass));
}

TEST_F(CleanRegistration, NameFromExecutableAndUnsafeCharacters) {
  Fixture unnamed(u"");
  unnamed.reg.SetRegistrationOptions({TRegistrationOption::Registry});
  unnamed.reg.RegisterApp(false);
  EXPECT_EQ(tvr::RegistryKey::Open(HKEY_CURRENT_USER, kClass).ReadString(u"DisplayName"), u"sys_helper.exe");
  // StartMenuShortcutPath is static and knows no registration, so it is given AppName(), which has
  // already fallen back to the executable's file name.
  EXPECT_TRUE(tvr::EndsWith(TAppRegistration::StartMenuShortcutPath(unnamed.reg.AppName(), false),
                            u"\\Programs\\sys_helper.exe.lnk"));
  unnamed.reg.UnRegisterApp(false);

  Fixture odd(u"Pelinor: What?");
  odd.reg.RegisterApp(false);
  const std::u16string link = TAppRegistration::StartMenuShortcutPath(u"Pelinor: What?", false);
  // Characters that a file name cannot hold become underscores: the colon and the question mark of
  // "Pelinor: What?" give "Pelinor_ What_".
  EXPECT_TRUE(tvr::EndsWith(link, u"\\Pelinor_ What_.lnk"));
  EXPECT_TRUE(tvr::FileExists(link));
  odd.reg.UnRegisterApp(false);
  EXPECT_FALSE(tvr::FileExists(link));
}

TEST_F(CleanRegistration, EmptyIdAndNothingRegistered) {
  TAppRegistration empty;
  empty.SetAppName(u"Pelinor Test");
  // EXPECT_THROW cannot compare the message, hence the explicit catch.
  try {
    empty.RegisterApp(false);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "App User Model ID is empty.");
  }
  EXPECT_THROW(empty.UnRegisterApp(true), std::runtime_error);

  Fixture nothing;
  EXPECT_FALSE(nothing.reg.RegisteredAny());
  EXPECT_NO_THROW(nothing.reg.UnRegisterAll());
}

TEST_F(CleanRegistration, IconFileMadeFromTheExecutable) {
  Fixture f;
  // Wanted but not given: made from the executable's icon (the helper has none of its own).
  f.reg.SetAppIconPath(u"");
  f.reg.SetAppExecutable(tvr::ExpandEnvironmentNames(u"%WINDIR%\\notepad.exe", true));
  ASSERT_TRUE(tvr::FileExists(f.reg.AppExecutable()));
  // The path can be asked for before the file exists; it is built from the id, here ending in
  // Tavs.Tests.Pelinor.ico.
  const std::u16string expected = f.reg.GetIconCachePath();
  EXPECT_TRUE(tvr::EndsWith(expected, u"\\Microsoft\\Windows\\Notifications\\ActionCenter\\" + kId + u".ico"));
  f.reg.RegisterApp(false);
  const auto iconUri = tvr::RegistryKey::Open(HKEY_CURRENT_USER, kClass).ReadString(u"IconUri");
  ASSERT_TRUE(iconUri.has_value());
  EXPECT_EQ(*iconUri, expected);
  EXPECT_TRUE(tvr::FileExists(expected));
  // A real icon file: the shell loads it back.
  tvr::UniqueIcon loaded(static_cast<HICON>(::LoadImageW(nullptr, W(expected), IMAGE_ICON, 0, 0, LR_LOADFROMFILE)));
  EXPECT_TRUE(loaded);
  // Unregistering also deletes the icon file that registering made.
  f.reg.UnRegisterApp(false);
  EXPECT_FALSE(tvr::FileExists(expected));
}

// An explicit id belongs to the whole process, so the fallback to the file name can be seen only
// before the setter runs, and no earlier test in this program may set one.
TEST(ProcessAppUserModelId, FallsBackToTheFileNameThenFollowsTheSetter) {
  tvr::TCurrentAppRegistration& current = tvr::CurrentApp();
  EXPECT_EQ(current.AppUserModelID(), tvr::ExtractFileName(tvr::OwnExecutablePath()));
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(current.AppExecutable(), tvr::OwnExecutablePath()));
  // The current application always reports its own executable; a path given to the setter has no
  // effect on it.
  current.SetAppExecutable(u"C:\\elsewhere.exe");
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(current.AppExecutable(), tvr::OwnExecutablePath()));
  current.SetAppUserModelID(u"Tavs.Tests.Process");
  PWSTR raw = nullptr;
  const HRESULT kept = ::GetCurrentProcessExplicitAppUserModelID(&raw);
  ::CoTaskMemFree(raw);
  // The fallback checks above have already run by now, so skipping gives up only the read-back of
  // the id.
  if (kept == E_NOTIMPL) GTEST_SKIP() << "the platform does not keep a process's explicit id (Wine)";
  EXPECT_EQ(current.AppUserModelID(), u"Tavs.Tests.Process");
  EXPECT_EQ(TAppRegistration::GetProcessAppUserModelID(), u"Tavs.Tests.Process");
}

TEST(WinBoolean, ReadWithADefault) {
  static_assert(tvr::WinBooleanValue(TWinBoolean::WinDefault, true));
  static_assert(!tvr::WinBooleanValue(TWinBoolean::WinDefault, false));
  static_assert(tvr::WinBooleanValue(TWinBoolean::WinTrue, false));
  static_assert(!tvr::WinBooleanValue(TWinBoolean::WinFalse, true));
  // The two options occupy separate bits, 1 and 2 in some order, so together they give 3.
  EXPECT_EQ(tvr::TRegistrationOptions({TRegistrationOption::StartMenu, TRegistrationOption::Registry}).Bits(), 3);
}

}  // namespace
