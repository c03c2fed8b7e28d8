#pragma once
// Our own recursive folder removal: every tree that the programs delete goes through it.
// It never enters a junction or symbolic link (the link itself is removed, never what it points
// to), clears read-only attributes, carries on past what it cannot delete, and refuses drive
// roots, the Windows and program files folders, the user's profile, the user's and the public
// desktop, and every folder above them.

#include <string>
#include <vector>

namespace tvr {

struct TRemovalResult {
  bool refused = false;                 // nothing was touched
  std::u16string reason;                // why it was refused
  std::vector<std::u16string> failed;   // files and folders that could not be removed
  bool Succeeded() const { return !refused && failed.empty(); }
};

// The folders whose removal (or that of a folder above them) is refused, from the system.
std::vector<std::u16string> ProtectedFolders();

// Why folder must not be removed, or empty text when it may be. Short names and linked parent
// folders are resolved before the check. Without a list the system's ProtectedFolders() count.
std::u16string WhyFolderRemovalRefused(const std::u16string& folder);
std::u16string WhyFolderRemovalRefused(const std::u16string& folder, const std::vector<std::u16string>& protectedFolders);

// Removes folder with everything below it. A folder that does not exist counts as removed.
TRemovalResult RemoveFolderTree(const std::u16string& folder);
// The same against a given protected list (tests guard their own folders with it).
TRemovalResult RemoveFolderTree(const std::u16string& folder, const std::vector<std::u16string>& protectedFolders);

}  // namespace tvr
