#pragma once

#include <string>

#include "system/Random.h"

namespace tvr {

// length characters drawn uniformly from the selected sets, from the system's cryptographic
// generator: the names land in shared temporary folders and must not be guessable.
std::u16string RandomString(int length, unsigned sets);

}  // namespace tvr
