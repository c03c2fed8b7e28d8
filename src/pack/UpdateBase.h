#pragma once
// An update payload carries only the files that changed or are new; the rest of the new version
// lies in Installed blocks (PackFormat.h), to be taken from the installed version the update was
// made from. Those blocks' packed bytes name that version, as UTF-8 lines ending with LF:
//   TavsUpdateBase<TAB>1
//   identity<TAB><VersionIdentity of the base's files, 64 hex digits>
//   version<TAB><the base's version, when known>
//   removed<TAB><path of a file the base has and the new version has not, "/" separated>
//   ...

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pack/PackFormat.h"
#include "system/Sha256.h"

namespace tvr::pack {

struct VersionFile {
  std::u16string name;  // "/" or "\" between folders
  uint64_t size = 0;
  Sha256Digest sha256{};
};

// What one version's payload files are, whatever their order and separators: the SHA-256 of a
// line "<size> <SHA-256> <name with '/'>" per file, sorted by name. Names keep their letter case.
Sha256Digest VersionIdentity(std::vector<VersionFile> files);

struct UpdateBase {
  Sha256Digest identity{};
  std::u16string version;
  std::vector<std::u16string> removed;
};

std::vector<uint8_t> EncodeUpdateBase(const UpdateBase& base);
// Raises PackError(Corrupt) for bytes that are not such a text.
UpdateBase DecodeUpdateBase(std::span<const uint8_t> bytes);

// A SHA-256 as 64 lower-case hexadecimal digits (manifests and this text write it so); nothing
// for any other text.
std::optional<Sha256Digest> DigestFromHex(std::string_view text);

// Whether the table is an update payload's: it has an Installed block.
bool IsUpdateTable(const PackTable& table);

}  // namespace tvr::pack
