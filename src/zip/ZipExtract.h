#pragma once
// Whole-archive operations used by installation: a structural check before anything is touched,
// and safe extraction into a folder.

#include <string>

#include "zip/FileSink.h"
#include "zip/ZipArchive.h"

namespace tvr::zip {

// Cheap check of the whole archive without decoding: every local header agrees with the central
// directory, data lies inside the archive, no entry is encrypted or uses another method, every name is
// safe. Raises ZipError.
void ValidateArchive(const ZipArchive& archive);

// Extracts every entry below destinationFolder ("\" separated), creating the folders that names imply
// and replacing existing files. Every name is checked before the first file is written; an unsafe one
// fails the whole extraction. A file that fails half-way (CRC, corrupt data, write error) is removed.
// Raises ZipError; files extracted before the failure stay.
void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder);
void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder, FileSink& sink);

}  // namespace tvr::zip
