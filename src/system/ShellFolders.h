#pragma once
// The shell folders that GetUserShellFolder / GetCommonShellFolder know, by index (portable).

#include <optional>
#include <string_view>

namespace tvr {

// Registry value name of a per-user shell folder (indexes 1 to 30). Index 0 is the user's
// profile, which has no value name: an empty name. Nothing for an index outside the table.
std::optional<std::u16string_view> UserShellFolderValueName(int index);

// Registry value name of an all-users shell folder (indexes 0 to 12); nothing outside the table.
std::optional<std::u16string_view> CommonShellFolderValueName(int index);

// Indexes the install pipeline uses.
inline constexpr int kUserDesktop = 14;
inline constexpr int kUserPrograms = 24;
inline constexpr int kCommonDesktop = 3;
inline constexpr int kCommonPrograms = 5;

}  // namespace tvr
