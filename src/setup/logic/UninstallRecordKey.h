#pragma once
// Where the uninstall record lives in the system's list of installed programs, and the shape of
// its values (portable; setup/UninstallRecord.h reads, writes and removes it).

#include <cstdint>
#include <string>
#include <string_view>

namespace setup {

inline constexpr std::u16string_view kUninstallRoot = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\" followed by the key name.
std::u16string UninstallKeyPath(std::u16string_view keyName);

// The record's value names: installer/logic/UninstallRecordValues.cpp writes them all,
// setup/UninstallRecord.cpp reads the folder and the version back and removes a stale icon.
namespace record {
inline constexpr char16_t kDisplayIcon[] = u"DisplayIcon";
inline constexpr char16_t kDisplayName[] = u"DisplayName";
inline constexpr char16_t kDisplayVersion[] = u"DisplayVersion";
inline constexpr char16_t kEstimatedSize[] = u"EstimatedSize";
inline constexpr char16_t kInstallLocation[] = u"InstallLocation";
inline constexpr char16_t kNoModify[] = u"NoModify";
inline constexpr char16_t kNoRepair[] = u"NoRepair";
inline constexpr char16_t kModifyPath[] = u"ModifyPath";
inline constexpr char16_t kPublisher[] = u"Publisher";
inline constexpr char16_t kUninstallString[] = u"UninstallString";
inline constexpr char16_t kURLInfoAbout[] = u"URLInfoAbout";
inline constexpr char16_t kHelpLink[] = u"HelpLink";
inline constexpr char16_t kURLUpdateInfo[] = u"URLUpdateInfo";
inline constexpr char16_t kQuietUninstallString[] = u"QuietUninstallString";
inline constexpr char16_t kInstallDate[] = u"InstallDate";
inline constexpr char16_t kVersionMajor[] = u"VersionMajor";
inline constexpr char16_t kVersionMinor[] = u"VersionMinor";
}  // namespace record

struct TRecordValue {
  enum class Type { String, Dword };
  std::u16string name;
  Type type = Type::String;
  std::u16string text;  // String
  uint32_t number = 0;  // Dword
};

}  // namespace setup
