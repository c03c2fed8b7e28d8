#include "installer/InstallRecord.h"

#include <windows.h>

#include <vector>

#include "installer/Staging.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/UninstallRecordValues.h"
#include "setup/UninstallRecord.h"
#include "setup/logic/InstallerConfig.h"
#include "system/Files_win.h"

namespace installer {

void WriteUninstallRecord() {
  TRecordEnvironment environment;
  environment.fileExists = [](const std::u16string& file) { return tvr::FileExists(file); };
  environment.folderSize = [](const std::u16string& folder) { return tvr::GetFolderSize(folder); };
  environment.today = [] {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return TDate{now.wYear, now.wMonth, now.wDay};
  };
  const std::vector<setup::TRecordValue> values = UninstallRecordValues(AppInfo, environment);
  if (setup::WriteUninstallRecordValues(AppInfo.InstallPick == TInstallPick::User, setup::config::ProgramName,
                                        values)) {
    NoteRecordCreated();
  }
}

void RemoveUninstallRecord() { setup::RemoveUninstallRecord(AppInfo.InstallPick == TInstallPick::User); }

}  // namespace installer
