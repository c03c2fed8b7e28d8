#include "installer/logic/FolderSpace.h"

#include "setup/logic/InstallerShared.h"
#include "system/Text.h"

namespace installer {

std::u16string FloorMegabytes(uint64_t bytes) {
  return tvr::IntToText(static_cast<long long>(bytes / (1024 * 1024)));
}

std::u16string DriveName(std::u16string_view volume) {
  while (volume.size() > 1 && (volume.back() == u'\\' || volume.back() == u'/')) volume.remove_suffix(1);
  return std::u16string(volume);
}

std::vector<TReadyRow> FolderSpaceRows(const TDriveSpace& space,
                                       const std::function<std::u16string(std::u16string_view key)>& text) {
  std::vector<TReadyRow> rows;
  rows.push_back({text(u"ready_space"), setup::FormatOne(text(u"ready_megabytes"), WholeMegabytes(space.needed))});
  if (space.known && !space.volume.empty()) {
    rows.push_back({setup::FormatOne(text(u"settings_space_free"), DriveName(space.volume)),
                    setup::FormatOne(text(u"ready_megabytes"), FloorMegabytes(space.available))});
  }
  return rows;
}

}  // namespace installer
