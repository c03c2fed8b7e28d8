#pragma once
// The one error type of the block payload's reader and extractor: a kind for code, a fixed English
// message for people, and the file or block concerned.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tvr::pack {

enum class PackErrorKind {
  OpenFailed,       // the payload file cannot be opened
  NotPack,          // no header of this form
  Truncated,        // the payload ends early, or the table does
  Corrupt,          // the table contradicts itself or the payload
  UnsupportedCodec,
  TooLarge,         // a block or dictionary beyond what the reader accepts (memory stays bounded)
  BlockDamaged,     // a block's check fails, its data does not decode, or it decodes to another size
  HashMismatch,     // a file's SHA-256 differs from the table's
  UnsafeName,
  DuplicateName,    // two entries would write the same path (letter case ignored), or a file where a folder goes
  WriteFailed,
};

const char* PackErrorMessage(PackErrorKind kind);

class PackError : public std::runtime_error {
 public:
  explicit PackError(PackErrorKind kind, std::u16string name = {})
      : std::runtime_error(PackErrorMessage(kind)), kind_(kind), name_(std::move(name)) {}
  PackErrorKind Kind() const { return kind_; }
  // The file (or "block N") concerned, when there is one; the message stays fixed.
  const std::u16string& Name() const { return name_; }

 private:
  PackErrorKind kind_;
  std::u16string name_;
};

}  // namespace tvr::pack
