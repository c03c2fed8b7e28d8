#pragma once
// The uninstall record in the registry (64-bit view): read, written and removed for both programs.

#include <windows.h>

#include <string_view>
#include <vector>

#include "setup/logic/PreviousInstall.h"
#include "setup/logic/UninstallRecordKey.h"

namespace setup {

// HKEY_CURRENT_USER for a per-user installation, HKEY_LOCAL_MACHINE otherwise.
HKEY UninstallRootKey(bool perUser);

// Looks for the record under HKEY_CURRENT_USER (unless hives is AllUser), then under
// HKEY_LOCAL_MACHINE (unless hives is ThisUser). An unreadable version is reported through log.
TPreviousInstall ReadPreviousInstall(std::u16string_view keyName, TInstallSupport hives,
                                     const TConsoleLogFn& log = {});

// Writes the record under keyName below the root of a per-user or an all-users installation,
// rewriting an earlier record's values in place (values other tools added stay). Raises on any
// failure, and then leaves the record as it was (none when there was none). True when it created
// the record.
bool WriteUninstallRecordValues(bool perUser, std::u16string_view keyName, const std::vector<TRecordValue>& values);

// Deletes the record of a per-user or an all-users installation when it exists; raises when it
// cannot be deleted.
void RemoveUninstallRecord(bool perUser);

}  // namespace setup
