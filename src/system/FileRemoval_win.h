#pragma once
// Our own recursive folder removal: every tree that the programs delete goes through it.
// It works through folder handles (system/FolderHandle_win.h): it never enters a junction or
// symbolic link (a link inside is removed as a link, never what it points to; a folder given
// that is itself a link is refused), so a folder swapped for a link between a check and the
// removal is never entered. It clears read-only attributes, carries on past what it cannot
// delete, and refuses drive roots, every known folder of the system and the user (Windows,
// program files, the profile, Documents, Downloads, application data, ProgramData, Temp,
// Public, the Start menu, ...) and every folder above them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/FolderHandle_win.h"

namespace tvr {

struct TRemovalResult {
  bool refused = false;                 // nothing was touched
  std::u16string reason;                // why it was refused
  std::vector<std::u16string> failed;   // files and folders that could not be removed
  std::vector<std::u16string> kept;     // left on purpose: what an installation's manifest does not list
  size_t removedFiles = 0;              // files deleted (folders not counted)
  // The folder itself, emptied, which another program keeps from going (its current folder, or
  // open without delete sharing): nothing of it is left but its name.
  std::u16string heldEmpty;
  bool Succeeded() const { return !refused && failed.empty(); }
};

// The folders whose removal (or that of a folder above them) is refused, as the system resolves
// them (known folders, the temporary folder, and the environment's names for them).
std::vector<std::u16string> ProtectedFolders();

// The folders whose contents any program of the user can change: the profiles' folder, the
// user's profile and its known folders (wherever they were moved), the temporary folder.
std::vector<std::u16string> UserFolders();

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
// The same for a folder this process holds open (shown names it in the result), without the
// protected list: the caller made the folder itself. The folder is marked for deletion and goes
// when the caller closes it (see FolderGone).
void RemoveFolderTree(const TFolderHandle& folder, const std::u16string& shown, TRemovalResult& result,
                      std::u16string_view lastFile = {});

// Removes the folder when it is empty and not refused; never anything in it, never a link.
bool RemoveEmptyFolder(const std::u16string& folder);
// Removes the empty folders below folder, deepest first, and folder itself when it became empty;
// never a file, never a link.
void RemoveEmptyFolders(const std::u16string& folder);

// Removes the folders in root that chosen picks (each given its listing entry and its opened
// handle), each as RemoveFolderTree would. Nothing when root is a link or is reached through one
// (as TFolderHandle::Open says), or is refused. The paths that stayed.
std::vector<std::u16string> RemoveChosenFolders(
    const std::u16string& root, const std::function<bool(const TFolderEntry&, const TFolderHandle&)>& chosen);

// A file's entry with its folder, held open: what DeleteFilesAtOnce deletes.
struct TFileInFolder {
  std::shared_ptr<const TFolderHandle> folder;
  TFolderEntry entry;
};

// Deletes the files, each as TFolderHandle::Delete does (through its folder's handle, never
// through a link), on up to threads threads at once. The number deleted; what cannot be deleted
// stays, for the caller's own pass to find and name.
size_t DeleteFilesAtOnce(const std::vector<TFileInFolder>& files, unsigned threads);

// Whether the folder of that file id is gone from its path (another folder there does not count).
bool FolderGone(const std::u16string& folder, uint64_t id);

}  // namespace tvr
