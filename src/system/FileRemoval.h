#pragma once
// The decision whether a folder may be removed as a whole (portable). The Windows part
// (FileRemoval_win.h) fills the protected list from the real system and removes the tree.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvr {

// The folder in a comparable form: "\" separators, no "\\?\" prefix, no empty segments, no
// trailing separator, trailing dots and spaces of segments dropped (the file system ignores
// them), ASCII letters in upper case. Nothing when the text is not an absolute folder path
// ("X:\..." or "\\server\share\...") or has "." / ".." segments, a stream name or a device prefix.
std::optional<std::u16string> NormalizeFolderPath(std::u16string_view folder);

// Why the folder must not be removed, or nothing when it may be: a path that does not
// normalise, a drive or share root, a protected folder, or any folder above a protected one.
// Protected entries that do not normalise are ignored. Callers fold non-ASCII case themselves.
std::optional<std::u16string> WhyRemovalRefused(std::u16string_view folder,
                                                const std::vector<std::u16string>& protectedFolders);

}  // namespace tvr
