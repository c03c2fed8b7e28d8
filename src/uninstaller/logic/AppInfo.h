#pragma once
// The uninstaller's description of the installation it removes. Not the installer's settings
// record of the same name. A run's whole state is uninstaller/logic/UninstallRun.h.

#include <string>

namespace uninstaller {

struct TAppInfo {
  std::u16string InstallPath;   // "InstallLocation" of the uninstall record; empty when unknown
  std::u16string AppDataPath;   // the application's data folder
  bool UserInstall = false;     // the record was found under HKEY_CURRENT_USER
  bool RemoveProgramData = true;
  // The folder this program (or, for its temporary copy, the original) was installed in; empty
  // when it was not started from an installation.
  std::u16string InstalledIn;
  bool RunsFromInstallFolder = false;  // it must move out before the folder can go
  bool RestartElevated = false;        // the installed program of an all-users installation, without rights
  std::u16string Refusal;              // why the record is not used: nothing is removed, the record stays

  // Whether the application registers an app user model id (build-time constant).
  bool HasAppModelID() const;
};

}  // namespace uninstaller
