#pragma once
// SHA-256 (FIPS 180-4), portable: the payload's files are checked with it on both builds, and
// one implementation behind one interface is tested once for both.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tvr {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  void Update(std::span<const uint8_t> bytes);
  // The digest of everything given so far; the object must not be updated afterwards.
  Sha256Digest Finish();

  static Sha256Digest Of(std::span<const uint8_t> bytes);

 private:
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes given
};

// Lower-case hexadecimal, as sha256sum prints it.
std::string Sha256Hex(const Sha256Digest& digest);

}  // namespace tvr
