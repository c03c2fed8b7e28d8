#pragma once
// Paths of the user's and the all-users shell folders, by the indexes of ShellFolders.h.

#include <string>

#include "system/ShellFolders.h"

namespace tvr {

// The expanded folder path; empty text for an index outside the table or a folder the
// registry does not name.
std::u16string GetUserShellFolder(int index);
std::u16string GetCommonShellFolder(int index);

}  // namespace tvr
