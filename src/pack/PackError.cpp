#include "pack/PackError.h"

namespace tvr::pack {

const char* PackErrorMessage(PackErrorKind kind) {
  switch (kind) {
    case PackErrorKind::OpenFailed: return "The payload cannot be opened.";
    case PackErrorKind::NotPack: return "The payload is not a block payload.";
    case PackErrorKind::Truncated: return "The payload is truncated.";
    case PackErrorKind::Corrupt: return "The payload's file table is corrupt.";
    case PackErrorKind::UnsupportedCodec: return "The payload uses an unsupported compression method.";
    case PackErrorKind::TooLarge: return "A block of the payload is larger than the installer accepts.";
    case PackErrorKind::BlockDamaged: return "A block of the payload is damaged.";
    case PackErrorKind::HashMismatch: return "A file of the payload does not match its SHA-256.";
    case PackErrorKind::UnsafeName: return "The payload contains an unsafe file name.";
    case PackErrorKind::DuplicateName: return "The payload contains the same file name twice.";
    case PackErrorKind::WriteFailed: return "A file could not be written.";
  }
  return "The payload is invalid.";
}

}  // namespace tvr::pack
