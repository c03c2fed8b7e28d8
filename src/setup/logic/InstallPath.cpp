#include "setup/logic/InstallPath.h"

#include <array>
#include <vector>

#include "system/Text.h"

namespace setup {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsForbidden(char16_t c) {
  return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// "CON", "nul.txt", "Com1 .log": Windows opens the device instead of a file of that name.
bool IsReservedName(std::u16string_view name) {
  std::u16string base = tvr::UpperAscii(name.substr(0, name.find(u'.')));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  static constexpr std::array<std::u16string_view, 4> kPlain = {u"CON", u"PRN", u"AUX", u"NUL"};
  for (std::u16string_view reserved : kPlain)
    if (base == reserved) return true;
  return base.size() == 4 && (tvr::StartsWith(base, u"COM") || tvr::StartsWith(base, u"LPT")) && base[3] >= u'1' &&
         base[3] <= u'9';
}

// Checks and cleans one name; ProblemNone with the cleaned name in name when it is fine.
TPathProblem CleanName(std::u16string& name) {
  for (char16_t c : name)
    if (IsForbidden(c)) return TPathProblem::BadCharacters;
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  if (name.empty()) return TPathProblem::BadCharacters;
  if (IsReservedName(name)) return TPathProblem::ReservedName;
  return TPathProblem::None;
}

TInstallPath Problem(TPathProblem problem) { return {{}, problem}; }

}  // namespace

TInstallPath NormalizeInstallPath(std::u16string_view text, size_t longestFile) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  std::u16string path(text.substr(first, last - first));
  if (path.empty()) return Problem(TPathProblem::Empty);
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';

  const bool prefixed = tvr::StartsWith(path, u"\\\\?\\") || tvr::StartsWith(path, u"\\\\.\\");
  if (prefixed && tvr::EqualsNoCaseAscii(std::u16string_view(path).substr(4, 4), u"UNC\\")) {
    path = u"\\\\" + path.substr(8);
  } else if (prefixed) {
    path = path.substr(4);
    // Only a folder of a drive is a folder in that namespace; pipes, volumes and disks are not.
    if (!(path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == u':' && path[2] == u'\\'))
      return Problem(TPathProblem::DevicePath);
  } else if (tvr::StartsWith(path, u"\\??\\")) {
    return Problem(TPathProblem::DevicePath);
  }

  std::u16string root;
  std::vector<std::u16string> parts;
  if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == u':' && path[2] == u'\\') {
    root = std::u16string(1, tvr::UpperAscii(path[0])) + u":";
    parts = tvr::Split(std::u16string_view(path).substr(3), u'\\');
  } else if (tvr::StartsWith(path, u"\\\\")) {
    parts = tvr::Split(std::u16string_view(path).substr(2), u'\\');
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return Problem(TPathProblem::NotAbsolute);
    for (size_t i = 0; i < 2; ++i) {
      if (const TPathProblem p = CleanName(parts[i]); p != TPathProblem::None) return Problem(p);
    }
    root = u"\\\\" + parts[0] + u"\\" + parts[1];
    parts.erase(parts.begin(), parts.begin() + 2);
  } else {
    // "C:", "C:x" (the current folder of drive C), "\x" (the current drive), "x\y".
    return Problem(TPathProblem::NotAbsolute);
  }

  std::vector<std::u16string> names;
  for (std::u16string& part : parts) {
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (names.empty()) return Problem(TPathProblem::NotAbsolute);
      names.pop_back();
      continue;
    }
    if (const TPathProblem p = CleanName(part); p != TPathProblem::None) return Problem(p);
    names.push_back(part);
  }

  std::u16string normal = root + u"\\";
  for (const std::u16string& name : names) normal += name + u"\\";
  if (longestFile > 0 && normal.size() + longestFile > kMaxPlainPath) return Problem(TPathProblem::TooLong);
  return {normal, TPathProblem::None};
}

std::u16string_view PathProblemText(TPathProblem problem) {
  switch (problem) {
    case TPathProblem::None: return u"is fine";
    case TPathProblem::Empty: return u"is empty";
    case TPathProblem::NotAbsolute:
      return u"is not a full path (it must start with a drive letter, such as C:\\, or with \\\\server\\share)";
    case TPathProblem::BadCharacters:
      return u"holds characters that Windows does not allow in names (< > : \" | ? * or control characters)";
    case TPathProblem::ReservedName: return u"holds a name that Windows keeps for a device (such as CON, NUL or COM1)";
    case TPathProblem::DevicePath: return u"names a device, not a folder";
    case TPathProblem::TooLong: return u"is too long: the application's files would pass the 260-character limit";
  }
  return u"is invalid";
}

std::u16string_view PathProblemKey(TPathProblem problem) {
  switch (problem) {
    case TPathProblem::BadCharacters:
    case TPathProblem::ReservedName: return u"cantinstall_txt_badchars";
    case TPathProblem::Empty:
    case TPathProblem::NotAbsolute:
    case TPathProblem::DevicePath: return u"cantinstall_txt_notabsolute";
    case TPathProblem::TooLong: return u"cantinstall_txt_toolong";
    case TPathProblem::None: break;
  }
  return u"cantinstall_txt_invalid";
}

std::u16string FolderKeyAscii(std::u16string_view normalPath) {
  return tvr::UpperAscii(tvr::ExcludeTrailingPathDelimiter(normalPath));
}

}  // namespace setup
