#pragma once
// Random names from chosen character sets (portable part; RandomString in Random_win.h draws
// the bytes from the system's cryptographic generator).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tvr {

enum RandomSet : unsigned {
  RandomUpper = 1,    // A-Z
  RandomLower = 2,    // a-z
  RandomDigits = 4,   // 0-9
  RandomSymbols = 8,  // +-_!@#$%^&*/ (no backslash)
};

// The selected sets one after another, in the order of RandomSet.
std::u16string RandomAlphabet(unsigned sets);

// Fills the buffer with random bytes; raises when it cannot.
using RandomBytesFn = std::function<void(uint8_t* bytes, size_t count)>;

// length characters, each drawn uniformly from RandomAlphabet(sets): bytes that would favour
// the first characters of the alphabet are thrown away. Empty for no set or length <= 0.
std::u16string RandomStringFrom(int length, unsigned sets, const RandomBytesFn& randomBytes);

}  // namespace tvr
