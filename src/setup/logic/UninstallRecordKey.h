#pragma once
// Where the uninstall record lives in the system's list of installed programs, and the shape of
// its values (portable; setup/UninstallRecord.h reads, writes and removes it).

#include <cstdint>
#include <string>
#include <string_view>

namespace installer {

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

}  // namespace installer
