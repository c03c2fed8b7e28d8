#pragma once

#include <string>

namespace tvr {

enum RandomSet : unsigned {
  RandomUpper = 1,
  RandomLower = 2,
  RandomDigits = 4,
  RandomSymbols = 8,
};

// length characters drawn uniformly from the selected sets, from the system's cryptographic
// generator: the names land in shared temporary folders and must not be guessable.
std::u16string RandomString(int length, unsigned sets);

}  // namespace tvr
