#include "system/Sha256_win.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

namespace tvr {
namespace {
void Check(NTSTATUS status) {
  if (!BCRYPT_SUCCESS(status)) throw std::runtime_error("The system's SHA-256 failed");
}
}  // namespace

Sha256::Sha256() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  Check(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
  algorithm_ = algorithm;
  BCRYPT_HASH_HANDLE hash = nullptr;
  const NTSTATUS status = ::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
  if (!BCRYPT_SUCCESS(status)) {
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
    Check(status);
  }
  hash_ = hash;
}

Sha256::~Sha256() {
  if (hash_) ::BCryptDestroyHash(hash_);
  if (algorithm_) ::BCryptCloseAlgorithmProvider(algorithm_, 0);
}

void Sha256::Update(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ULONG piece = static_cast<ULONG>(std::min<size_t>(bytes.size(), 1u << 30));
    Check(::BCryptHashData(hash_, const_cast<PUCHAR>(bytes.data()), piece, 0));
    bytes = bytes.subspan(piece);
  }
}

std::array<uint8_t, 32> Sha256::Finish() {
  std::array<uint8_t, 32> digest{};
  Check(::BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0));
  return digest;
}

}  // namespace tvr
