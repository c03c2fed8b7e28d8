#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

#include "system/Random_win.h"

namespace tvr {

std::u16string RandomString(int length, unsigned sets) {
  return RandomStringFrom(length, sets, [](uint8_t* bytes, size_t count) {
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      throw std::runtime_error("The system random number generator failed");
  });
}

}  // namespace tvr
