#pragma once
// A payload folder as the installer will write it, read on the build machine: its files, the
// folders the installation must create though they hold no file, each with its modification time
// and the attributes Windows shows. A symbolic link to a file inside the folder stands for that
// file (its bytes, time and attributes under the link's name). What cannot be stored so is a
// fault, one line each, naming it: a link to a folder, out of the payload, dangling or in a loop,
// and anything that is neither file nor folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "zip/FileStamp.h"

namespace tavs::payload {

struct TPayloadItem {
  std::u16string entry;          // relative to the folder, "\" between folders
  std::filesystem::path source;  // where the bytes are (a link's target); empty for a folder
  bool folder = false;
  uint64_t size = 0;
  tvr::zip::FileStamp stamp;
};

struct TPayloadScan {
  std::vector<TPayloadItem> items;  // by entry name
  std::vector<std::string> faults;  // e.g. "\"docs/latest\" is a link to a folder ..."
};

// Files and folders below folder. A folder becomes an item of its own when it holds nothing the
// archive would otherwise create it for (no file, no folder below it) or when it is hidden.
TPayloadScan ScanPayloadFolder(const std::filesystem::path& folder);

// A file's (or folder's) stamp, through links: its modification time to 100 ns (no later than
// SOURCE_DATE_EPOCH when that is set, as reproducible builds ask); read-only when its owner may
// not write it or its MS-DOS attributes say so; hidden when they say so. MS-DOS attributes are
// the extended attribute "user.DOSATTRIB", where Samba and Wine keep them on Linux
// (`setfattr -n user.DOSATTRIB -v 0x2 <file>` marks a file hidden).
tvr::zip::FileStamp StampOf(const std::filesystem::path& file);

}  // namespace tavs::payload
