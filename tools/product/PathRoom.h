#pragma once
// Room for the payload's paths: the installer refuses an install folder under which its longest
// file would pass the 260-character limit, so a payload with long paths installs only into short
// folders. Packaging tells the publisher when the product's own default folders are too long.

#include <string>
#include <vector>

#include "ProductFile.h"

namespace tavs::product {

struct TPathRoom {
  std::u16string longestPath;  // relative to the install folder, "\" separated
  size_t longestFolder = 0;    // the longest install folder (no final "\") it fits under
};

// The longest file an installation of the payload places (its files, "Uninstall.exe", the
// manifest) and the install folder length that leaves it room.
TPathRoom PathRoomOf(const std::vector<TPayloadFile>& files);

// A default folder template as the longest ordinary machine expands it: the user's folders under
// "C:\Users\" with a user name of 20 characters, the most Windows allows.
std::u16string LongestExpansion(const std::u16string& folderTemplate);

// One line for each of the product's default folders (InstallRootUser, InstallRootAll) that
// leaves the payload's longest file no room: "<key>: warning: <what>".
std::vector<std::string> PathRoomWarnings(const TProduct& product);

}  // namespace tavs::product
