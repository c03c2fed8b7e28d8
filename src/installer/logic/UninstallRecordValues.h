#pragma once
// The uninstall record in the system's list of installed programs: where it lives and the values
// the installer writes, in their order (portable; UninstallRecord.h writes them).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

struct TAppInfo;

inline constexpr std::u16string_view kUninstallRoot = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\" followed by the key name.
std::u16string UninstallKeyPath(std::u16string_view keyName);

struct TRecordValue {
  enum class Type { String, Dword };
  std::u16string name;
  Type type = Type::String;
  std::u16string text;  // String
  uint32_t number = 0;  // Dword
};

struct TRecordEnvironment {
  std::function<bool(const std::u16string& file)> fileExists;
  // Bytes of all files below the folder; raises when it cannot be measured.
  std::function<int64_t(const std::u16string& folder)> folderSize;
};

// Kibibytes, truncated; a size past what a DWORD holds is capped.
uint32_t EstimatedSizeKiB(int64_t bytes);

// The values of the record for this installation, in the order they are written. "DisplayIcon"
// is left out when no icon and no executable can be named. Raises when the size cannot be measured.
std::vector<TRecordValue> UninstallRecordValues(const TAppInfo& info, const TRecordEnvironment& environment);

}  // namespace installer
