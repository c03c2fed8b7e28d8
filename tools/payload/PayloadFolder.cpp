#include "PayloadFolder.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "system/Text.h"

namespace tavs::payload {
namespace fs = std::filesystem;

namespace {

bool IsUtf8(const std::string& bytes) { return tvr::Utf16ToUtf8(tvr::Utf8ToUtf16(bytes)) == bytes; }

std::string Quoted(const fs::path& path) { return "\"" + path.generic_string() + "\""; }

// The MS-DOS attributes kept beside a file: a hexadecimal number at the start of the value
// ("0x22", followed by binary data where Samba writes it).
uint32_t DosAttributes(const fs::path& file) {
  char value[64] = {};
  const ssize_t size = ::getxattr(file.c_str(), "user.DOSATTRIB", value, sizeof(value) - 1);
  if (size < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
  return static_cast<uint32_t>(std::strtoul(value + 2, nullptr, 16));
}

std::optional<int64_t> SourceDateEpoch() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0') return std::nullopt;
  return value;
}

// Whether path lies inside root (both canonical).
bool Inside(const fs::path& path, const fs::path& root) {
  const auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end() && pathAt != path.end();
}

class Scanner {
 public:
  explicit Scanner(const fs::path& folder) : folder_(folder) {
    std::error_code ec;
    root_ = fs::canonical(folder, ec);
    if (ec) root_ = fs::absolute(folder);
  }

  TPayloadScan Run() {
    Walk(folder_);
    std::sort(scan_.items.begin(), scan_.items.end(),
              [](const TPayloadItem& a, const TPayloadItem& b) { return a.entry < b.entry; });
    return std::move(scan_);
  }

 private:
  // True when the folder holds anything that gives the archive an entry below it.
  bool Walk(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> children;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
    if (ec) {
      scan_.faults.push_back("cannot list " + Quoted(folder) + ": " + ec.message());
      return true;
    }
    bool holds = false;
    for (const fs::path& child : children) holds = Visit(child) || holds;
    return holds;
  }

  // True when path gives the archive an entry.
  bool Visit(const fs::path& path) {
    const fs::path relative = path.lexically_relative(folder_);
    const std::string name = relative.generic_string();
    if (!IsUtf8(name)) {
      scan_.faults.push_back(Quoted(relative) + " is not a UTF-8 file name");
      return true;
    }
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) return VisitLink(path, relative);
    if (fs::is_directory(status)) {
      const bool holds = Walk(path);
      const tvr::zip::FileStamp stamp = StampOf(path);
      if (holds && !(stamp.attributes & tvr::zip::kAttributeHidden)) return true;
      Add(relative, {}, true, 0, {stamp.modified, stamp.attributes & tvr::zip::kAttributeHidden});
      return true;
    }
    if (fs::is_regular_file(status)) {
      Add(relative, path, false, fs::file_size(path, ec), StampOf(path));
      return true;
    }
    scan_.faults.push_back(Quoted(relative) + " is neither a file nor a folder");
    return true;
  }

  bool VisitLink(const fs::path& path, const fs::path& relative) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    const fs::path resolved = fs::canonical(path, ec);
    if (ec) {
      scan_.faults.push_back(ec == std::errc::too_many_symbolic_link_levels
                                 ? Quoted(relative) + " is a link in a loop"
                                 : Quoted(relative) + " is a link to " + Quoted(target) + ", which does not exist");
      return true;
    }
    if (!Inside(resolved, root_)) {
      scan_.faults.push_back(Quoted(relative) + " is a link out of the payload (to " + Quoted(resolved) + ")");
      return true;
    }
    if (fs::is_directory(resolved, ec)) {
      scan_.faults.push_back(Quoted(relative) + " is a link to a folder (" + Quoted(resolved.lexically_relative(root_)) +
                             "); put the folder itself into the payload");
      return true;
    }
    if (!fs::is_regular_file(resolved, ec)) {
      scan_.faults.push_back(Quoted(relative) + " is a link to something that is neither a file nor a folder");
      return true;
    }
    Add(relative, resolved, false, fs::file_size(resolved, ec), StampOf(resolved));
    return true;
  }

  void Add(const fs::path& relative, const fs::path& source, bool folder, uint64_t size, tvr::zip::FileStamp stamp) {
    scan_.items.push_back({tvr::ReplaceAll(tvr::Utf8ToUtf16(relative.generic_string()), u"/", u"\\"), source, folder,
                           size, stamp});
  }

  fs::path folder_;
  fs::path root_;
  TPayloadScan scan_;
};

}  // namespace

tvr::zip::FileStamp StampOf(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return {};
  int64_t seconds = info.st_mtim.tv_sec;
  uint32_t nanoseconds = static_cast<uint32_t>(info.st_mtim.tv_nsec);
  if (const auto epoch = SourceDateEpoch(); epoch && seconds >= *epoch) {
    seconds = *epoch;
    nanoseconds = 0;
  }
  tvr::zip::FileStamp stamp;
  stamp.modified = tvr::zip::FileTimeFromUnix(seconds, nanoseconds);
  stamp.attributes = DosAttributes(file) & tvr::zip::kKeptAttributes;
  if (!S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR)) stamp.attributes |= tvr::zip::kAttributeReadOnly;
  return stamp;
}

TPayloadScan ScanPayloadFolder(const fs::path& folder) { return Scanner(folder).Run(); }

}  // namespace tavs::payload
