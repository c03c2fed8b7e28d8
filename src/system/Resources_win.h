#pragma once
// Raw-data (RCDATA) resources of the program's own executable.

#include <cstdint>
#include <span>
#include <string>

namespace tvr {

// The bytes of the resource, which live as long as the program: the executable's own, else the
// packed resources' (SetPackedResources). Raises "Resource <name> not found" when neither has it.
std::span<const uint8_t> ResourceBytes(const std::u16string& name);

// The executable's own resource alone; raises as ResourceBytes does.
std::span<const uint8_t> ModuleResourceBytes(const std::u16string& name);

// Resources a program carries compressed (the installer: installer/CarriedResources.h). `find`
// answers false for a name it lacks and may raise; its bytes must live as long as the program.
// Set once at start, before any thread reads a resource.
using PackedResourceFn = bool (*)(const std::u16string& name, std::span<const uint8_t>& bytes);
void SetPackedResources(PackedResourceFn find);

// Writes the resource to a new file (never through an existing name); raises when the resource is
// missing or the file exists or cannot be written.
void SaveResourceToFile(const std::u16string& name, const std::u16string& file);

}  // namespace tvr
