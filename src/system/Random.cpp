#include "system/Random.h"

namespace tvr {

std::u16string RandomAlphabet(unsigned sets) {
  std::u16string alphabet;
  if (sets & RandomUpper) alphabet += u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (sets & RandomLower) alphabet += u"abcdefghijklmnopqrstuvwxyz";
  if (sets & RandomDigits) alphabet += u"0123456789";
  if (sets & RandomSymbols) alphabet += u"+-_!@#$%^&*/";
  return alphabet;
}

std::u16string RandomStringFrom(int length, unsigned sets, const RandomBytesFn& randomBytes) {
  const std::u16string alphabet = RandomAlphabet(sets);
  std::u16string result;
  if (alphabet.empty() || length <= 0) return result;
  // Bytes at or above the largest multiple of the alphabet size are rejected.
  const unsigned limit = 256 - (256 % alphabet.size());
  while (static_cast<int>(result.size()) < length) {
    uint8_t bytes[64];
    randomBytes(bytes, sizeof(bytes));
    for (const uint8_t b : bytes) {
      if (b >= limit) continue;
      result.push_back(alphabet[b % alphabet.size()]);
      if (static_cast<int>(result.size()) == length) break;
    }
  }
  return result;
}

}  // namespace tvr
