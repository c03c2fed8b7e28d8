#pragma once
// What the Settings page tells about room under the path box: the space the installation needs,
// and the space free on the drive of the chosen folder.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/logic/ReadySummary.h"

namespace installer {

// The drive a folder lies on, as the system named it ("T:\"), and what it has free; known is
// false when the path names no drive that can be asked.
struct TDriveSpace {
  uint64_t needed = 0;
  bool known = false;
  uint64_t available = 0;
  std::u16string volume;
};

// "Space required" always; "Free space (T:)" only on a drive that answered. text gives the
// translation of a key of page "mainui".
std::vector<TReadyRow> FolderSpaceRows(const TDriveSpace& space,
                                       const std::function<std::u16string(std::u16string_view key)>& text);

// Whole megabytes, rounded down so that the free figure is never more than there is: "20".
std::u16string FloorMegabytes(uint64_t bytes);

// The drive's name without its trailing separator: "T:\" gives "T:", "\\srv\share\" "\\srv\share".
std::u16string DriveName(std::u16string_view volume);

}  // namespace installer
