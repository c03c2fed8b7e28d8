#pragma once
// Writes an icon handle as a standard .ico file (one 32-bit image with its mask).

#include <windows.h>

#include <string>

namespace tvr {

// True when the file was written; false for a monochrome icon or a write failure.
bool SaveIconToFile(HICON icon, const std::u16string& file);

}  // namespace tvr
