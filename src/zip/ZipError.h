#pragma once
// The one error type of the ZIP reader and extractor: a kind for code, a fixed English message for people.

#include <stdexcept>
#include <string>

namespace tvr::zip {

enum class ZipErrorKind {
  OpenFailed,         // the archive file cannot be opened
  NotZip,             // no end-of-central-directory record
  Truncated,          // the archive ends early
  Corrupt,            // inconsistent headers or bad deflate data
  EntryOutOfRange,    // an entry's header or data lies outside the archive
  UnsupportedMethod,  // neither stored nor deflate
  Encrypted,
  CrcMismatch,
  UnsafeName,
  DuplicateName,      // two entries would write the same file (letter case ignored), or a file where a folder goes
  WriteFailed,
};

// Fixed message of each kind, e.g. "The ZIP archive is truncated."
const char* ZipErrorMessage(ZipErrorKind kind);

class ZipError : public std::runtime_error {
 public:
  explicit ZipError(ZipErrorKind kind, std::u16string entryName = {})
      : std::runtime_error(ZipErrorMessage(kind)), kind_(kind), entryName_(std::move(entryName)) {}
  ZipErrorKind Kind() const { return kind_; }
  // The entry concerned, when there is one (for diagnostics only; the message stays fixed).
  const std::u16string& EntryName() const { return entryName_; }

 private:
  ZipErrorKind kind_;
  std::u16string entryName_;
};

}  // namespace tvr::zip
