#pragma once
// The install pipeline of this installer: the five steps over the real system.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "installer/logic/EmbeddedUninstaller.h"

namespace installer {

// Runs install step 1 to 5; stores an error code in InstallError instead of raising. Any other
// number does nothing.
void DoInstallStep(int step);

// Receives how far the extraction of step 3 is (bytes written of the payload's total) on the
// thread that runs the steps, while it runs. Empty: nobody watches.
void SetExtractProgress(std::function<void(uint64_t done, uint64_t total)> progress);

// The checks the install makes before it writes anything; they write nothing themselves.
// Why the payload cannot be installed (structure, names, sizes, two entries for one file), or
// empty text.
std::u16string WhyPayloadRefused();

struct TSpaceCheck {
  uint64_t needed = 0;     // bytes the installation needs on the install folder's volume
  uint64_t available = 0;  // bytes this user may still write there
  bool known = false;      // false when the volume could not be asked
  std::u16string volume;   // the volume's root as the system names it ("T:\"); empty when not known
  bool Enough() const { return !known || available >= needed; }
};
// Whether folder (which exists) lies on a volume that keeps hard links.
bool VolumeHasHardLinks(const std::u16string& folder);
// The room the installation needs beside the previous one (less the files an update takes over
// by hard link), and the room there is.
TSpaceCheck CheckInstallSpace(const std::u16string& installFolder);
// Whether the payload can be extracted safely as far as its structure and names tell; when not,
// a console line says why (step 1's check, which the dry run makes too).
bool PayloadCanBeInstalled();

// Mapped resources that land in the install folder, with their paths relative to it.
std::vector<std::pair<std::u16string, std::span<const uint8_t>>> MappedFilesInFolder();

// The uninstaller this installer carries. Raises when its resource is missing or is not the
// archive it must be (its data is checked when it is written).
TEmbeddedUninstaller EmbeddedUninstaller();

// Writes "<folder>\Pelinor.lnk" to the application's executable, with the install folder as
// working folder.
void CreateShortcutIn(const std::u16string& folder);

// The length of the longest path of a file below the install folder (payload entries,
// "Uninstall.exe", the manifest): an install folder must leave room for it below MAX_PATH.
size_t LongestInstalledFile();

}  // namespace installer
