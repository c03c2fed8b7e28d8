#pragma once
// The payload that travels after a program's image: appended to the file (before any Authenticode
// certificate table, so that a signature covers it) and found through a fixed trailer at its end:
//
//   [PE image][payload ZIP][0-7 zero bytes][offset u64][size u64][SHA-256 of the payload][magic]
//
// The trailer ends on a multiple of 8 bytes, where a signing tool would start the certificate
// table; numbers are little-endian. cmake/append_payload.py writes it, and writes the same SHA-256
// into the image too: the trailer only says where to look (installer/Payload.h).

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "zip/ZipArchive.h"
#include "zip/ZipSource.h"

namespace tvr::zip {

inline constexpr std::string_view kPayloadTrailerMagic = "TavsPay1";
inline constexpr size_t kPayloadTrailerSize = 8 + 8 + 32 + kPayloadTrailerMagic.size();

struct AppendedPayload {
  uint64_t offset = 0;
  uint64_t size = 0;
  std::array<uint8_t, 32> sha256{};
};

// A program file whose trailer is missing or names bytes outside the file; the message completes
// "The installer is damaged: ".
class AppendedPayloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the signed content of a PE file ends: at its certificate table (the security directory)
// when it has one, else at the end of the file. Raises AppendedPayloadError for a file that is
// not a PE32+ program or whose certificate table lies outside it.
uint64_t SignedContentEnd(const ZipSource& file);

// The payload that the trailer before SignedContentEnd describes. Raises AppendedPayloadError.
AppendedPayload FindAppendedPayload(const ZipSource& file);

// The bytes [offset, offset + size) of base as a source of their own.
std::unique_ptr<ZipSource> SliceOf(std::unique_ptr<ZipSource> base, uint64_t offset, uint64_t size);

// The archive appended to the program file at path, read through OpenFileSource. Raises
// AppendedPayloadError or ZipError.
ZipArchive OpenAppendedArchive(const std::u16string& path);

}  // namespace tvr::zip
