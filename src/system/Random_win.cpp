#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

#include "system/Random_win.h"

namespace tvr {

std::u16string RandomString(int length, unsigned sets) {
  std::u16string alphabet;
  if (sets & RandomUpper) alphabet += u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (sets & RandomLower) alphabet += u"abcdefghijklmnopqrstuvwxyz";
  if (sets & RandomDigits) alphabet += u"0123456789";
  if (sets & RandomSymbols) alphabet += u"+-_!@#$%^&*/";
  std::u16string result;
  if (alphabet.empty() || length <= 0) return result;
  // Rejection sampling keeps every character equally likely.
  const unsigned limit = 256 - (256 % alphabet.size());
  while (static_cast<int>(result.size()) < length) {
    unsigned char bytes[64];
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, sizeof(bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      throw std::runtime_error("The system random number generator failed");
    }
    for (unsigned char b : bytes) {
      if (b >= limit) continue;
      result.push_back(alphabet[b % alphabet.size()]);
      if (static_cast<int>(result.size()) == length) break;
    }
  }
  return result;
}

}  // namespace tvr
