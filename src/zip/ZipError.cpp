/*
 * Maps each error kind to a fixed English text, which the ZipError constructor passes to
 * std::runtime_error. The texts are string literals, so the pointer stays valid and nobody frees
 * it.
 */
#include "zip/ZipError.h"

namespace tvr::zip {

const char* ZipErrorMessage(ZipErrorKind kind) {
  switch (kind) {
    case ZipErrorKind::OpenFailed: return "The ZIP archive could not be opened.";
    case ZipErrorKind::NotZip: return "The file is not a ZIP archive.";
    case ZipErrorKind::Truncated: return "The ZIP archive is truncated.";
    case ZipErrorKind::Corrupt: return "The ZIP archive is corrupt.";
    case ZipErrorKind::EntryOutOfRange: return "A ZIP entry lies beyond the end of the archive.";
    case ZipErrorKind::UnsupportedMethod: return "A ZIP entry uses an unsupported compression method.";
    case ZipErrorKind::Encrypted: return "A ZIP entry is encrypted.";
    case ZipErrorKind::CrcMismatch: return "A ZIP entry failed its CRC-32 check.";
    case ZipErrorKind::UnsafeName: return "A ZIP entry has an unsafe name.";
    case ZipErrorKind::DuplicateName: return "Two ZIP entries name the same file.";
    case ZipErrorKind::WriteFailed: return "Writing an extracted file failed.";
  }
  // Reached only by a value without a case above. With no default label, compilers can warn when a
  // new kind lacks its message.
  return "ZIP error.";
}

}  // namespace tvr::zip
