#pragma once
// Installing a TrueType font carried in the program's resources.

#include <cstdint>
#include <span>
#include <string>

namespace tvr {

// Makes the RCDATA font resource usable by this process only, and tells the top-level windows.
// Raises when the resource is missing; false when the system refuses the font data.
bool AddResourceFont(const std::u16string& resourceName);

// Writes bytes as a new file fileName straight into the font folder (the machine's, or the user's
// own) and registers it as fontName = fileName under "Software\Microsoft\Windows NT\CurrentVersion\Fonts".
// Nothing goes through a temporary file, and nothing is written through an existing name or a
// link. False, with nothing changed, when the font file or name is already there. Raises when
// the file cannot be written.
bool InstallFontBytes(std::span<const uint8_t> bytes, const std::u16string& fileName, const std::u16string& fontName,
                      bool allUsers);

// InstallFontBytes with the RCDATA resource; raises when it is missing.
bool InstallFont(const std::u16string& resourceName, const std::u16string& fileName, const std::u16string& fontName,
                 bool allUsers);

}  // namespace tvr
