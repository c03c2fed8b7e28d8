#pragma once
// Folders that only administrators can change, for what a process with administrator rights
// writes outside the install folder (its temporary files, the uninstaller's temporary copy).
//
// A private folder is created new (never an existing name) under a random name in the Windows
// folder's Temp, whose entries other users may make but not rename or delete, with a descriptor
// that grants Administrators and SYSTEM alone and is passed on to everything made inside it.
// Files go into it as new files only (TFolderHandle::WriteNewFile).

#include <string>
#include <string_view>

#include "system/FolderHandle_win.h"

namespace tvr {

// The descriptor of a private folder (owner Administrators; full access for Administrators and
// SYSTEM alone, inherited by what is made inside; nothing inherited from above).
inline constexpr std::u16string_view kPrivateFolderSddl = u"O:BAG:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

// The folder private folders are made in: "<Windows>\Temp", from the system, not the environment.
std::u16string PrivateFolderRoot();

// Creates a private folder named prefix followed by 16 random letters and digits (or, with a
// non-empty name, prefix followed by name) and returns it opened. Raises when it cannot.
TFolderHandle CreatePrivateFolder(std::u16string_view prefix, std::u16string& path, std::u16string_view name = {});

// The owner and access list of an opened object as SDDL text; empty when they cannot be read.
std::u16string DescriptorText(HANDLE handle);

}  // namespace tvr
