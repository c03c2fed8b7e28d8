#pragma once
// The uninstall record in the registry (64-bit view). Reading and removal serve both programs;
// writing is the installer's.

#include <windows.h>

#include <string_view>

#include "installer/logic/PreviousInstallLogic.h"
#include "installer/logic/UninstallRecordValues.h"

namespace installer {

// HKEY_CURRENT_USER for a per-user installation, HKEY_LOCAL_MACHINE otherwise.
HKEY UninstallRootKey(bool perUser);

// Looks for the record under HKEY_CURRENT_USER (unless hives is AllUser), then under
// HKEY_LOCAL_MACHINE (unless hives is ThisUser). An unreadable version is reported through log.
TPreviousInstall ReadPreviousInstall(std::u16string_view keyName, TInstallSupport hives,
                                     const TConsoleLogFn& log = {});

// Writes the record of AppInfo's installation under the root of its install type, replacing an
// earlier record. Raises on any failure, and then leaves no record behind.
void WriteUninstallRecord();

// Deletes the record of a per-user or an all-users installation when it exists; raises when it
// cannot be deleted.
void RemoveUninstallRecord(bool perUser);
// The installer's form: by AppInfo.InstallPick.
void RemoveUninstallRecord();

}  // namespace installer
