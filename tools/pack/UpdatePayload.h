#pragma once
// The update payload: only the files of a new version that its base lacks or has otherwise, and
// Installed blocks for the rest (pack/UpdateBase.h).

#include <filesystem>
#include <string>

#include "pack/writer/PackWriter.h"

namespace tvr::pack {

struct UpdateStats {
  size_t carried = 0, fromBase = 0, removed = 0;
  uint64_t payloadBytes = 0;
};

// full is the new version's whole block payload; base the previous version's installer (its
// appended block payload) or the manifest of an installation of it ("TavsInstall.manifest").
// Raises std::runtime_error (naming what is wrong) or PackError.
UpdateStats WriteUpdatePayload(const std::filesystem::path& full, const std::filesystem::path& base,
                               const PackSettings& settings, const std::filesystem::path& output);

}  // namespace tvr::pack
