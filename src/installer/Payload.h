#pragma once
// The payload appended to this installer's own file (zip/AppendedPayload.h), read in windows of
// the file: memory stays bounded whatever its size, and the program's image stays small.

#include <string>

#include "zip/ZipArchive.h"

namespace installer {

// The payload's archive, opened once. Raises when the file holds none or it is not an archive.
// Its entries may be read from any thread; reading through it (checks, extraction) is for one
// thread at a time, the one that runs the install steps.
const tvr::zip::ZipArchive& PayloadArchive();

// Empty when the payload's bytes, read whole, are those whose SHA-256 its trailer names and, for a
// signed installer, the system's verification finds its signature intact; else the line that says
// why this installer must not install.
std::u16string WhyInstallerDamaged();

}  // namespace installer
