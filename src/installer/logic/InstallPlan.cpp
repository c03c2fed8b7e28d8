#include "installer/logic/InstallPlan.h"

#include "setup/logic/InstallerConfig.h"
#include "setup/logic/UninstallRecordKey.h"
#include "system/Text.h"

namespace installer {

std::vector<std::u16string> InstallPlanLines(const TAppInfo& app, const setup::TPreviousInstall& previous) {
  std::vector<std::u16string> lines;
  const bool user = app.InstallPick == TInstallPick::User;
  const bool chosen = app.InstallPick != TInstallPick::Unset;
  lines.push_back(u"Install kind: " +
                  std::u16string(!chosen ? u"chosen in the wizard" : user ? u"this user" : u"all users"));
  lines.push_back(u"Install folder: " + (app.InstallPath.empty() ? u"chosen in the wizard" : app.InstallPath));
  lines.push_back(previous.Exists ? u"Update of version " + previous.Version.ToString() + u" to " +
                                        setup::config::AppVersion.ToString()
                                  : u"New installation of version " + setup::config::AppVersion.ToString());
  const std::u16string uninstaller =
      app.InstallPath.empty()
          ? std::u16string(setup::kUninstallExe) + u" in the install folder"
          : tvr::IncludeTrailingPathDelimiter(app.InstallPath) + std::u16string(setup::kUninstallExe);
  lines.push_back(u"Uninstaller: " + (app.EnableUninstaller ? uninstaller : u"none"));
  const std::u16string hive = !chosen ? u"<hive of the install kind>\\" : user ? u"HKEY_CURRENT_USER\\"
                                                                                : u"HKEY_LOCAL_MACHINE\\";
  lines.push_back(u"Uninstall record: " +
                  (app.EnableRegistry ? hive + setup::UninstallKeyPath(setup::config::ProgramName) : u"none"));
  std::u16string shortcuts;
  if (app.AllowCreateShortcut && app.CreateDesktop) shortcuts = u"desktop";
  if (app.AllowCreateShortcut && app.CreateStartMenu) shortcuts += std::u16string(shortcuts.empty() ? u"" : u", ") + u"Start menu";
  if (app.HasAppModelID()) {
    shortcuts += std::u16string(shortcuts.empty() ? u"" : u", ") + u"Start menu entry of the app registration";
  }
  lines.push_back(u"Shortcuts: " + (shortcuts.empty() ? u"none" : shortcuts));
  return lines;
}

}  // namespace installer
