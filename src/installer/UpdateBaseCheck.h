#pragma once
// An update installer (scripts/package --from) carries only what changed; the rest of the new
// version must come from the installed version it was made from, so it installs over exactly
// that version and nothing else: not another version, not a damaged installation, not none.

#include <string>
#include <vector>

namespace installer {

// Whether this installer's payload is an update payload (pack/UpdateBase.h).
bool IsUpdateInstaller();

// True for a full installer. For an update installer, true only when folder holds our
// installation of exactly the version it was made from, every file its manifest lists present
// with its size and SHA-256; else a console line says why not (naming the file that differs).
bool InstalledIsUpdateBase(const std::u16string& folder);

// The files of the version an update installer was made from that the new version no longer
// has ("\" separated); none for a full installer.
std::vector<std::u16string> FilesTheUpdateRemoves();

}  // namespace installer
