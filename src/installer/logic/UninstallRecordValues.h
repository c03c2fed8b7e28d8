#pragma once
// The values the installer writes into the uninstall record, in their order (portable;
// InstallRecord.h writes them).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/logic/UninstallRecordKey.h"

namespace installer {

struct TAppInfo;

struct TDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

struct TRecordEnvironment {
  std::function<bool(const std::u16string& file)> fileExists;
  // Bytes of all files below the folder; raises when it cannot be measured.
  std::function<int64_t(const std::u16string& folder)> folderSize;
  // The local date of the install.
  std::function<TDate()> today;
};

// Kibibytes, truncated; a size past what a DWORD holds is capped.
uint32_t EstimatedSizeKiB(int64_t bytes);

// "InstallDate" as the list of installed programs reads it: yyyymmdd.
std::u16string InstallDateText(const TDate& date);

// The values of the record for this installation, in the order they are written. "DisplayIcon"
// is left out when no icon and no executable can be named. "UninstallString" is the quoted path of
// "Uninstall.exe" (of the install folder with --bypass-uninstaller); the programs never read it
// back, so a record of an earlier version, whose path is bare, is found and removed as well.
// With the uninstaller comes the kept installer: "NoModify" and "NoRepair" are 0 and
// "ModifyPath" is its quoted path; without, both are 1 and there is no "ModifyPath". After the classic values come those
// that deployment tools read: "QuietUninstallString" (only with the uninstaller), "InstallDate",
// "VersionMajor" and "VersionMinor". Raises when the size cannot be measured.
std::vector<setup::TRecordValue> UninstallRecordValues(const TAppInfo& info, const TRecordEnvironment& environment);

}  // namespace installer
