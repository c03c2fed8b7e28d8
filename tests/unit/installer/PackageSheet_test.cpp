// The package information sheet's text, line for line, with the English labels of page "pack".

#include <gtest/gtest.h>

#include <map>

#include "installer/logic/PackageSheet.h"
#include "localization/AppLocalizationsGlobal.h"

using namespace installer;
using namespace setup;

namespace {

std::u16string English(std::u16string_view key) {
  static const std::map<std::u16string_view, std::u16string> texts = {
      {u"t_programinfo", u"Program information"}, {u"program_name", u"Program name"},
      {u"complete_name", u"Complete name"},       {u"install_path", u"Install path"},
      {u"version", u"Version"},                   {u"t_pubinfo", u"Publisher information"},
      {u"publisher", u"Publisher"},               {u"help_link", u"Help link"},
      {u"support_link", u"Support link"},         {u"update_link", u"Update link"},
      {u"t_appusermodelid", u"App user model ID"}, {u"app_user_model_id", u"App model ID"},
      {u"custom_icon", u"Custom icon"},           {u"show_settings", u"Show in settings"},
      {u"unregister_on_uninstall", u"Unregister on uninstall"},
      {u"t_execinfo", u"Executable information"}, {u"appdata_dir", u"AppData directory"},
      {u"exe_name", u"Executable name"},          {u"t_instoption", u"Installation options"},
      {u"add_uninstaller", u"Add uninstaller"},   {u"add_reg_record", u"Add registry record"},
      {u"t_prevupdate", u"Previous installation (UPDATE)"},
      {u"prev_location", u"Install location"},    {u"prev_version", u"Version"},
      {u"prev_kind", u"Kind"},                    {u"t_inssettings", u"Installation settings"},
      {u"allow_shortcut", u"Allow shortcuts"},    {u"allow_custompath", u"Allow custom path"},
      {u"install_support", u"Install support"},   {u"t_installerinfo", u"Installer information"},
      {u"installer_name", u"Installer"},          {u"installer_support", u"Installer support link"},
  };
  const auto it = texts.find(key);
  return it == texts.end() ? u"?" + std::u16string(key) : it->second;
}

const std::u16string kHead =
    u"\U0001F882 Program information\r\n"
    u"Program name: Pelinor\r\n"
    u"Complete name: Pelinor Desktop\r\n";

const std::u16string kMiddle =
    u"Version: 1.0.4.0\r\n"
    u"\r\n"
    u"\U0001F882 Publisher information\r\n"
    u"Publisher: Tavrin Software\r\n"
    u"Help link: https://www.tavrinsoft.com/pelinor\r\n"
    u"Support link: https://www.tavrinsoft.com/contact\r\n"
    u"Update link: https://www.tavrinsoft.com/pelinor\r\n"
    u"\r\n"
    u"\U0001F882 App user model ID\r\n"
    u"App model ID: com.tavrinsoft.pelinordesktop\r\n"
    u"Custom icon: %installdir%\\icon.ico\r\n"
    u"Show in settings: true\r\n"
    u"Unregister on uninstall: true\r\n"
    u"\r\n"
    u"\U0001F882 Executable information\r\n"
    u"AppData directory: C:\\Users\\ann\\AppData\\Roaming\\Tavrin Software\\Pelinor Desktop\r\n";

const std::u16string kTail =
    u"\r\n"
    u"\U0001F882 Installation settings\r\n"
    u"Allow shortcuts: true\r\n"
    u"Allow custom path: true\r\n"
    u"Install support: 0\r\n"
    u"\r\n"
    u"\U0001F882 Installer information\r\n"
    u"Installer: Tavrin Software Installer\r\n"
    u"Version: 1.14.0.0\r\n"
    u"Publisher: Tavrin Software\r\n"
    u"\r\n"
    u"Installer support link: https://www.tavrinsoft.com/installer/docs\r\n"
    u"\r\n"
    u"Copyright (c) 2026 Tavrin Software. All rights reserved.";

class PackageSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    app.AppDataPath = u"C:\\Users\\ann\\AppData\\Roaming\\Tavrin Software\\Pelinor Desktop";
    app.AllowCreateShortcut = true;
    app.AllowCustomPath = true;
    app.EnableUninstaller = true;
    app.EnableRegistry = true;
  }
  TAppInfo app;
  TPreviousInstall previous;
};

TEST_F(PackageSheet, FreshInstallBeforeAPathIsChosen) {
  const std::u16string text = PackageSheetText({app, previous, u""}, English);
  EXPECT_EQ(text, kHead + u"Install path: \r\n" + kMiddle + u"Executable name: \r\n" +
                      u"\r\n\U0001F882 Installation options\r\nAdd uninstaller: true\r\nAdd registry record: true\r\n" +
                      kTail);
  EXPECT_EQ(PackageSheetLines({app, previous, u""}, English).size(), 39u);
}

TEST_F(PackageSheet, UpdateWithBypassedUninstaller) {
  app.InstallPath = u"D:\\Apps\\Peli\\";
  app.EnableUninstaller = false;
  app.InstallSupport = TInstallSupport::Both;
  previous.Exists = true;
  previous.InstallPath = u"D:\\Apps\\Peli\\";
  previous.Kind = TInstallSupport::ThisUser;
  previous.Version = tvr::TVersion::Create(1, 0, 3, 7);
  const std::u16string text = PackageSheetText({app, previous, u"D:\\Apps\\Peli\\PelinorDesktop.exe"}, English);
  EXPECT_EQ(text, kHead + u"Install path: D:\\Apps\\Peli\\\r\n" + kMiddle +
                      u"Executable name: D:\\Apps\\Peli\\PelinorDesktop.exe\r\n"
                      u"\r\n\U0001F882 Installation options\r\nAdd uninstaller: false\r\nAdd registry record: true\r\n"
                      u"\r\n\U0001F882 Previous installation (UPDATE)\r\n"
                      u"Install location: D:\\Apps\\Peli\\\r\n"
                      u"Version: 1.0.3.7\r\n"
                      u"Kind: 2\r\n" +
                      kTail);
}

TEST_F(PackageSheet, LabelsComeFromPagePackAndValuesStayUntranslated) {
  const auto lines = PackageSheetLines({app, previous, u""}, [](std::u16string_view key) {
    return key == u"t_programinfo" ? std::u16string(u"Programminformationen") : u"L";
  });
  EXPECT_EQ(lines.front(), u"\U0001F882 Programminformationen");
  EXPECT_EQ(lines[1], u"L: Pelinor");
  // Without a manager the labels are the references themselves.
  tvr::languages::GlobalLanguageManager.reset();
  const auto raw = PackageSheetLines({app, previous, u""});
  EXPECT_EQ(raw[1], u"[[pack@program_name]]: Pelinor");
}

}  // namespace
