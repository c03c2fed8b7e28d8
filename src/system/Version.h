#pragma once
// Four-part application version (Major.Minor.Maintenance.Build).

#include <cstdint>
#include <string>
#include <string_view>

namespace tvr {

struct TVersion {
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Maintenance = 0;
  int32_t Build = 0;

  static TVersion Create(int32_t aMajor, int32_t aMinor, int32_t aMaintenance, int32_t aBuild);
  // Raises std::invalid_argument when a piece is not a whole number.
  static TVersion Create(std::u16string_view aString);
  static TVersion Empty() { return {}; }

  void Clear() { *this = TVersion{}; }
  bool IsEmpty() const { return CompareTo(Empty()) == 0; }
  void Parse(std::u16string_view from);
  std::u16string ToString() const { return ToString(u'.'); }
  std::u16string ToString(char16_t separator) const;
  int CompareTo(const TVersion& version) const;
  bool NewerThan(const TVersion& version) const { return CompareTo(version) == 1; }
  bool OlderThan(const TVersion& version) const { return CompareTo(version) == -1; }

  friend bool operator==(const TVersion& a, const TVersion& b) { return a.CompareTo(b) == 0; }
  friend bool operator!=(const TVersion& a, const TVersion& b) { return a.CompareTo(b) != 0; }
  friend bool operator<(const TVersion& a, const TVersion& b) { return a.CompareTo(b) < 0; }
  friend bool operator<=(const TVersion& a, const TVersion& b) { return a.CompareTo(b) <= 0; }
  friend bool operator>(const TVersion& a, const TVersion& b) { return a.CompareTo(b) > 0; }
  friend bool operator>=(const TVersion& a, const TVersion& b) { return a.CompareTo(b) >= 0; }
};

// Strict whole-number conversion: optional sign, decimal digits, or a "$"/"0x" hexadecimal
// prefix, 32-bit range; anything else raises std::invalid_argument.
int32_t StrToIntStrict(std::u16string_view text);

}  // namespace tvr
