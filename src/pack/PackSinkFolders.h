#pragma once
// Folder creation is the ZIP sink's, on both builds: one piece of code for the job.

#include <string>

#include "pack/PackError.h"
#include "zip/FileSink.h"
#include "zip/ZipError.h"

namespace tvr::pack {

inline void CreateFoldersThroughZipSink(const std::u16string& path) {
  try {
    zip::PlatformFileSink().CreateFolders(path);
  } catch (const zip::ZipError&) {
    throw PackError(PackErrorKind::WriteFailed, path);
  }
}

}  // namespace tvr::pack
