#pragma once
// A program file's own Authenticode signature, as the system's verification (WinVerifyTrust) sees it.

#include <cstdint>
#include <string>

namespace tvr {

enum class TSignatureState {
  Unsigned,  // no signature at all
  Intact,    // the signature covers the file as it is (whether its signer is trusted is the system's
             // to decide when it starts the program)
  Broken,    // the file was changed after it was signed, or its signature cannot be read
};

struct TSignatureCheck {
  TSignatureState state = TSignatureState::Unsigned;
  uint32_t status = 0;  // WinVerifyTrust's answer, for the log
};

// The file is read through file, a handle open for reading (path names it, for the system to know
// its kind): the bytes checked are those the caller reads through the same handle, whatever is
// renamed or put at path meanwhile. hasCertificateTable: the file's security directory names a
// certificate table, so a signature the system cannot find counts as broken.
TSignatureCheck CheckSignature(const std::u16string& path, void* file, bool hasCertificateTable);

}  // namespace tvr
