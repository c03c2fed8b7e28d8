#pragma once
// The payload appended to this installer's own file (zip/AppendedPayload.h), read in windows of
// the file: memory stays bounded whatever its size, and the program's image stays small.
//
// The file is opened once, at the first call here, and that one handle (which nobody may write
// while it is open) serves the SHA-256 check, the signature check and the extraction: renaming the
// running installer and putting another file at its name changes nothing of what is read. The
// SHA-256 it is checked against is in this program's image (append_payload.py writes it there), so
// a file planted before the first call cannot bring a payload of its own either.

#include <memory>
#include <string>

#include "pack/PackArchive.h"
#include "zip/ZipArchive.h"
#include "zip/ZipSource.h"

namespace installer {

// Which form the payload is, by its first bytes: the block payload (pack/PackFormat.h) or a ZIP
// archive. Raises when the file holds no payload.
bool PayloadIsBlockForm();

// The block payload, opened once: its table's SHA-256 compared and every name and size judged
// (letter case folded as Windows compares names). Raises PackError; for the block form only.
const tvr::pack::PackArchive& PayloadPack();

// The ZIP payload's archive, opened once. Raises when the file holds none or it is not an archive.
// Its entries may be read from any thread; reading through it (checks, extraction) is for one
// thread at a time, the one that runs the install steps.
const tvr::zip::ZipArchive& PayloadArchive();

// A reader of its own over the payload's bytes, through the same handle.
std::unique_ptr<tvr::zip::ZipSource> PayloadBytes();

// Empty when the payload's bytes, read whole, have the SHA-256 this image was built with and, for
// a signed installer, the system's verification finds its signature intact; else the line, in the
// user's language, that says why this installer must not install.
std::u16string WhyInstallerDamaged();

}  // namespace installer
