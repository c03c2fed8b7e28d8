/*
 * Decides from the text of a path alone whether its folder may be deleted. SplitFolder rejects the
 * path or breaks it into a root and cleaned segments, Join writes these back in one spelling, and
 * WhyRemovalRefused compares that with the protected folders after the same treatment. The disk is
 * not consulted, so links and short names have to be resolved before the call.
 */
#include "system/FileRemoval.h"

#include "system/Text.h"

namespace tvr {
namespace {

struct SplitPath {
  std::u16string root;  // "C:" or "\\SERVER\SHARE"
  std::vector<std::u16string> segments;
};

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::optional<SplitPath> SplitFolder(std::u16string_view input) {
  std::u16string path(input);
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  if (StartsWith(path, u"\\\\?\\UNC\\") || StartsWith(path, u"\\\\?\\unc\\")) {
    // The prefix is eight characters long: \\?\UNC\srv\data becomes \\srv\data.
    path = u"\\\\" + path.substr(8);
  } else if (StartsWith(path, u"\\\\?\\")) {
    path = path.substr(4);
  }
  // This must come before the share branch below, which would take the "." of \\.\C:\x for a
  // server name.
  if (StartsWith(path, u"\\\\.\\") || StartsWith(path, u"\\\\?\\") || StartsWith(path, u"\\??\\")) return std::nullopt;

  SplitPath result;
  std::vector<std::u16string> parts;
  if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == u':' && path[2] == u'\\') {
    result.root = UpperAscii(path.substr(0, 2));
    parts = tvr::Split(std::u16string_view(path).substr(3), u'\\');
  } else if (path.size() == 2 && IsAsciiLetter(path[0]) && path[1] == u':') {
    return std::nullopt;  // "C:" means the current folder of drive C
  } else if (StartsWith(path, u"\\\\")) {
    parts = tvr::Split(std::u16string_view(path).substr(2), u'\\');
    // Server and share are the root; neither may be empty.
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return std::nullopt;
    result.root = u"\\\\" + UpperAscii(parts[0]) + u"\\" + UpperAscii(parts[1]);
    parts.erase(parts.begin(), parts.begin() + 2);
  } else {
    return std::nullopt;
  }
  for (std::u16string& part : parts) {
    if (part.empty()) continue;  // doubled separators
    if (part.find(u':') != std::u16string::npos) return std::nullopt;
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
    if (part.empty()) return std::nullopt;  // ".", ".." and the like
    result.segments.push_back(UpperAscii(part));
  }
  return result;
}

std::u16string Join(const SplitPath& path) {
  std::u16string text = path.root;
  for (const std::u16string& segment : path.segments) text += u"\\" + segment;
  return text;
}

}  // namespace

// For example, "c:/Temp//Logs." gives "C:\TEMP\LOGS": the slashes are turned, the empty segment is
// skipped and the final dot is dropped.
std::optional<std::u16string> NormalizeFolderPath(std::u16string_view folder) {
  const auto split = SplitFolder(folder);
  if (!split) return std::nullopt;
  return Join(*split);
}

std::optional<std::u16string> WhyRemovalRefused(std::u16string_view folder,
                                                const std::vector<std::u16string>& protectedFolders) {
  const auto split = SplitFolder(folder);
  if (!split) return u"not an absolute folder path: " + std::u16string(folder);
  if (split->segments.empty()) return u"a drive or share root: " + std::u16string(folder);
  const std::u16string target = Join(*split);
  for (const std::u16string& entry : protectedFolders) {
    const auto guarded = NormalizeFolderPath(entry);
    if (!guarded) continue;
    // The added separator makes the prefix end at a whole segment: C:\USERS is refused when
    // C:\USERS\ANN is protected, but C:\PROG is not a parent of C:\PROGRAM FILES. Folders below a
    // protected one pass.
    if (*guarded == target || StartsWith(*guarded, target + u"\\"))
      return u"a protected system folder or one of its parents: " + std::u16string(folder);
  }
  return std::nullopt;
}

}  // namespace tvr
