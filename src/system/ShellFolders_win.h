#pragma once
// Paths of the user's and the all-users shell folders, by the indexes of ShellFolders.h.

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "system/ShellFolders.h"

namespace tvr {

// The expanded folder path; empty text for an index outside the table or a folder the
// registry does not name.
std::u16string GetUserShellFolder(int index);
std::u16string GetCommonShellFolder(int index);

// A known folder's path (SHGetKnownFolderPath with flags, KF_FLAG_*); empty text when the system
// has none.
std::u16string KnownFolderPath(const KNOWNFOLDERID& id, DWORD flags = 0);

}  // namespace tvr
