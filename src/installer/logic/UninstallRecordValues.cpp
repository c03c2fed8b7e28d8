#include "installer/logic/UninstallRecordValues.h"

#include <limits>

#include "installer/logic/AppInfo.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/SwitchNames.h"
#include "system/Text.h"

namespace installer {
namespace {

setup::TRecordValue Text(std::u16string_view name, std::u16string_view text) {
  return {std::u16string(name), setup::TRecordValue::Type::String, std::u16string(text), 0};
}

setup::TRecordValue Number(std::u16string_view name, uint32_t number) {
  return {std::u16string(name), setup::TRecordValue::Type::Dword, {}, number};
}

// A path with spaces, unquoted, is read by the system's program search as "C:\Program.exe" first.
// A folder (no uninstaller) loses its trailing separator, which would escape the closing quote
// for a command-line parser.
std::u16string QuotedProgram(const std::u16string& path) {
  return u"\"" + tvr::ExcludeTrailingPathDelimiter(path) + u"\"";
}

}  // namespace

uint32_t EstimatedSizeKiB(int64_t bytes) {
  if (bytes <= 0) return 0;
  const int64_t kib = bytes / 1024;
  constexpr int64_t cap = std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(kib > cap ? cap : kib);
}

std::u16string InstallDateText(const TDate& date) {
  std::u16string text;
  const int parts[] = {date.year, date.month, date.day};
  const int widths[] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    std::u16string digits = tvr::IntToText(parts[i]);
    if (digits.size() < static_cast<size_t>(widths[i])) digits.insert(0, widths[i] - digits.size(), u'0');
    text += digits;
  }
  return text;
}

std::vector<setup::TRecordValue> UninstallRecordValues(const TAppInfo& info, const TRecordEnvironment& environment) {
  std::vector<setup::TRecordValue> values;
  std::u16string icon = info.Calculate_IconPathString();
  if (icon.empty()) {
    const std::u16string exe = info.Calculate_RunURI();
    if (environment.fileExists(exe)) icon = exe;
  }
  if (!icon.empty()) values.push_back(Text(setup::record::kDisplayIcon, icon));
  values.push_back(Text(setup::record::kDisplayName, setup::config::CompleteName));
  values.push_back(Text(setup::record::kDisplayVersion, setup::config::AppVersion.ToString()));
  values.push_back(Number(setup::record::kEstimatedSize, EstimatedSizeKiB(environment.folderSize(info.InstallPath))));
  values.push_back(Text(setup::record::kInstallLocation, info.InstallPath));
  // The system's list runs "ModifyPath" for a program that is no Windows Installer package, for
  // Modify and Repair alike: the kept installer, whose wizard offers the repair.
  const std::u16string kept = info.Calculate_KeptInstallerPath();
  values.push_back(Number(setup::record::kNoModify, kept.empty() ? 1 : 0));
  values.push_back(Number(setup::record::kNoRepair, kept.empty() ? 1 : 0));
  if (!kept.empty()) values.push_back(Text(setup::record::kModifyPath, QuotedProgram(kept)));
  values.push_back(Text(setup::record::kPublisher, setup::config::PublisherName));
  const std::u16string uninstallCommand = QuotedProgram(info.Calculate_UninstallString());
  values.push_back(Text(setup::record::kUninstallString, uninstallCommand));
  values.push_back(Text(setup::record::kURLInfoAbout, setup::config::HelpLink));
  values.push_back(Text(setup::record::kHelpLink, setup::config::SupportLink));
  values.push_back(Text(setup::record::kURLUpdateInfo, setup::config::UpdateLink));
  if (info.EnableUninstaller) {
    values.push_back(Text(setup::record::kQuietUninstallString,
                          uninstallCommand + u" " + setup::SwitchArgument(setup::kSilentSwitch)));
  }
  values.push_back(Text(setup::record::kInstallDate, InstallDateText(environment.today())));
  values.push_back(Number(setup::record::kVersionMajor, static_cast<uint32_t>(setup::config::AppVersion.Major)));
  values.push_back(Number(setup::record::kVersionMinor, static_cast<uint32_t>(setup::config::AppVersion.Minor)));
  return values;
}

}  // namespace installer
