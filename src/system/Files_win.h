#pragma once
// File-system helpers over the Win32 API.

#include <cstdint>
#include <string>

#include "system/Files.h"

namespace tvr {

// Full path of the running program's executable: where NoteOwnExecutableMoved says it went,
// else where it was started from.
std::u16string OwnExecutablePath();
// The running program's file was renamed to path (the system goes on naming the old path).
// Before any thread that asks is started.
void NoteOwnExecutableMoved(const std::u16string& path);

// A file (not a folder) of that name exists.
bool FileExists(const std::u16string& path);
bool DirectoryExists(const std::u16string& path);

// Bytes of all files below the folder, at any depth. Linked folders (junctions, symbolic links)
// are not entered: they belong to another tree and may loop. Raises when the folder does not exist.
int64_t GetFolderSize(const std::u16string& folder);

// SplitIconLocation against the real file system.
void SplitIconLocation(const std::u16string& location, std::u16string& path, int32_t& index);

}  // namespace tvr
