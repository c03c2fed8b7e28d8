#pragma once
// Our own recursive folder removal: every tree that the programs delete goes through it.
// It never enters a junction or symbolic link (the link itself is removed, never what it points
// to), clears read-only attributes, carries on past what it cannot delete, and refuses drive
// roots, every known folder of the system and the user (Windows, program files, the profile,
// Documents, Downloads, application data, ProgramData, Temp, Public, the Start menu, ...) and
// every folder above them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tvr {

struct TRemovalResult {
  bool refused = false;                 // nothing was touched
  std::u16string reason;                // why it was refused
  std::vector<std::u16string> failed;   // files and folders that could not be removed
  size_t removedFiles = 0;              // files deleted (folders not counted)
  bool Succeeded() const { return !refused && failed.empty(); }
};

// The folders whose removal (or that of a folder above them) is refused, as the system resolves
// them (known folders, the temporary folder, and the environment's names for them).
std::vector<std::u16string> ProtectedFolders();

// The "\\?\" form of a full path (a UNC path as "\\?\UNC\..."), which opens paths past MAX_PATH.
std::u16string ExtendedPath(const std::u16string& path);

// The path in the letter case the file system compares in (upper case, beyond ASCII too).
std::u16string FoldPathCase(std::u16string_view path);

// Why folder must not be removed, or empty text when it may be. Short names and linked parent
// folders are resolved before the check. Without a list the system's ProtectedFolders() count.
std::u16string WhyFolderRemovalRefused(const std::u16string& folder);
std::u16string WhyFolderRemovalRefused(const std::u16string& folder, const std::vector<std::u16string>& protectedFolders);

// Removes folder with everything below it. A folder that does not exist counts as removed.
TRemovalResult RemoveFolderTree(const std::u16string& folder);
// The same against a given protected list (tests guard their own folders with it). A lastFile
// name at the folder's root is deleted only once everything else is gone, so a removal that
// leaves something behind leaves that file too.
TRemovalResult RemoveFolderTree(const std::u16string& folder, const std::vector<std::u16string>& protectedFolders,
                                std::u16string_view lastFile = {});

}  // namespace tvr
