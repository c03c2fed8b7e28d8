#pragma once
// A file source over a handle the caller opened, so that other checks of the same file (its
// signature) read the very bytes the archive is read from.

#include <memory>

#include "system/Handle_win.h"
#include "zip/ZipSource.h"

namespace tvr::zip {

// Readers made from it (NewReader) share the handle. Raises OpenFailed when its size cannot be read.
std::unique_ptr<ZipSource> FileSourceOver(std::shared_ptr<const UniqueFileHandle> file);

}  // namespace tvr::zip
