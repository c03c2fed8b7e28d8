#include "zip/EntryName.h"

#include "system/Text.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Windows maps these names to devices in any folder, whatever the extension ("nul.txt" too).
bool IsReservedDeviceName(std::u16string_view segment) {
  std::u16string_view base = segment.substr(0, segment.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  if (base.size() == 3) {
    for (const char16_t* reserved : {u"CON", u"PRN", u"AUX", u"NUL"}) {
      if (EqualsNoCaseAscii(base, reserved)) return true;
    }
    return false;
  }
  if (base.size() != 4) return false;
  const char16_t digit = base[3];
  // Superscript one to three count as digits here too.
  const bool isDigit = (digit >= u'1' && digit <= u'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
  return isDigit && (EqualsNoCaseAscii(base.substr(0, 3), u"COM") || EqualsNoCaseAscii(base.substr(0, 3), u"LPT"));
}

bool IsSafeSegment(std::u16string_view segment) {
  if (segment.empty() || segment == u"..") return false;
  if (segment.back() == u'.' || segment.back() == u' ') return false;
  return !IsReservedDeviceName(segment);
}

}  // namespace

std::u16string DecodeEntryName(std::span<const uint8_t> stored, bool utf8) {
  if (utf8) return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()));
  std::u16string name;
  name.reserve(stored.size());
  for (const uint8_t b : stored) name.push_back(b < 0x80 ? static_cast<char16_t>(b) : kCp437High[b - 0x80]);
  return name;
}

EntryPath ParseEntryPath(std::u16string_view name) {
  const auto unsafe = [&] { return ZipError(ZipErrorKind::UnsafeName, std::u16string(name)); };
  if (name.empty() || IsSeparator(name.front())) throw unsafe();
  for (const char16_t c : name) {
    if (c < 0x20 || c == 0x7F || c == u':') throw unsafe();
  }
  EntryPath path;
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::u16string_view segment = name.substr(start, end - start);
    if (end == name.size()) {
      // A trailing separator leaves an empty last segment: a folder entry.
      if (!segment.empty()) {
        if (!IsSafeSegment(segment)) throw unsafe();
        path.fileName = segment;
      }
      break;
    }
    if (!IsSafeSegment(segment)) throw unsafe();
    path.folders.emplace_back(segment);
    start = end + 1;
  }
  return path;
}

bool IsSafeEntryName(std::u16string_view name) {
  try {
    ParseEntryPath(name);
    return true;
  } catch (const ZipError&) {
    return false;
  }
}

}  // namespace tvr::zip
