#pragma once
// Raw-data (RCDATA) resources of the program's own executable.

#include <cstdint>
#include <span>
#include <string>

namespace tvr {

// The bytes of the resource, which live as long as the program. Raises
// "Resource <name> not found" when the executable has no such resource.
std::span<const uint8_t> ResourceBytes(const std::u16string& name);

// Writes the resource to a new file (never through an existing name); raises when the resource is
// missing or the file exists or cannot be written.
void SaveResourceToFile(const std::u16string& name, const std::u16string& file);

}  // namespace tvr
