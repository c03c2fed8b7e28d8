#pragma once
// SHA-256 through the system's cryptography (CNG).

#include <array>
#include <cstdint>
#include <span>

namespace tvr {

class Sha256 {
 public:
  // Raises std::runtime_error when the system offers no SHA-256.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::span<const uint8_t> bytes);
  // The digest of everything given; the hash is done with afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void* algorithm_ = nullptr;
  void* hash_ = nullptr;
};

}  // namespace tvr
