#include "system/Version.h"

#include <stdexcept>

#include "system/Text.h"

namespace tvr {

int32_t StrToIntStrict(std::u16string_view text) {
  auto fail = [&] {
    throw std::invalid_argument("'" + Utf16ToUtf8(text) + "' is not a valid integer value");
  };
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) fail();
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    int digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      fail();
    }
    value = value * base + digit;
    if (value > 0x100000000LL) fail();
  }
  if (negative) value = -value;
  if (base == 16 && !negative && value <= 0xFFFFFFFFLL) return static_cast<int32_t>(static_cast<uint32_t>(value));
  if (value < INT32_MIN || value > INT32_MAX) fail();
  return static_cast<int32_t>(value);
}

TVersion TVersion::Create(int32_t aMajor, int32_t aMinor, int32_t aMaintenance, int32_t aBuild) {
  return TVersion{aMajor, aMinor, aMaintenance, aBuild};
}

TVersion TVersion::Create(std::u16string_view aString) {
  TVersion v;
  v.Parse(aString);
  return v;
}

void TVersion::Parse(std::u16string_view from) {
  char16_t separator = 0;
  if (from.find(u'.') != std::u16string_view::npos) {
    separator = u'.';
  } else if (from.find(u',') != std::u16string_view::npos) {
    separator = u',';
  } else if (from.find(u'-') != std::u16string_view::npos) {
    separator = u'-';
  }
  std::vector<std::u16string> pieces;
  if (!from.empty()) {
    pieces = separator ? Split(from, separator) : std::vector<std::u16string>{std::u16string(from)};
  }
  Clear();
  int32_t* parts[] = {&Major, &Minor, &Maintenance, &Build};
  for (size_t i = 0; i < pieces.size(); ++i) {
    const int32_t value = StrToIntStrict(pieces[i]);
    if (i < 4) *parts[i] = value;
    if (i >= 4) break;  // A fifth piece is converted, then the rest is ignored.
  }
}

std::u16string TVersion::ToString(char16_t separator) const {
  return IntToText(Major) + separator + IntToText(Minor) + separator + IntToText(Maintenance) + separator +
         IntToText(Build);
}

int TVersion::CompareTo(const TVersion& version) const {
  const int32_t mine[] = {Major, Minor, Maintenance, Build};
  const int32_t theirs[] = {version.Major, version.Minor, version.Maintenance, version.Build};
  for (int i = 0; i < 4; ++i) {
    if (mine[i] != theirs[i]) return mine[i] > theirs[i] ? 1 : -1;
  }
  return 0;
}

}  // namespace tvr
