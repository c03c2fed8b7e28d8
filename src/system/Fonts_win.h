#pragma once
// Installing a TrueType font carried in the program's resources.

#include <string>

namespace tvr {

// Makes the RCDATA font resource usable by this process only, and tells the top-level windows.
// Raises when the resource is missing; false when the system refuses the font data.
bool AddResourceFont(const std::u16string& resourceName);

// Copies sourceFile into the font folder (the machine's, or the user's own) and registers it as
// fontName = fileName under "Software\Microsoft\Windows NT\CurrentVersion\Fonts". False, with
// nothing changed, when the source is missing or the font file or name is already there.
// Raises when the copy fails.
bool InstallFontFile(const std::u16string& sourceFile, const std::u16string& fileName,
                     const std::u16string& fontName, bool allUsers);

// InstallFontFile with the RCDATA resource, through a temporary file.
bool InstallFont(const std::u16string& resourceName, const std::u16string& fileName, const std::u16string& fontName,
                 bool allUsers);

}  // namespace tvr
