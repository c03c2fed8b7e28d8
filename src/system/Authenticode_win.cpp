#include "system/Authenticode_win.h"

#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include "system/WinText_win.h"

namespace tvr {

TSignatureCheck CheckSignature(const std::u16string& path, void* handle, bool hasCertificateTable) {
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof(file);
  file.pcwszFilePath = W(path);
  file.hFile = static_cast<HANDLE>(handle);
  WINTRUST_DATA data{};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  // Offline: whether a certificate was revoked is not this check's question.
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

  TSignatureCheck check;
  check.status = static_cast<uint32_t>(status);
  switch (static_cast<HRESULT>(status)) {
    case TRUST_E_BAD_DIGEST:  // the bytes are not those that were signed
      check.state = TSignatureState::Broken;
      break;
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN:
      check.state = hasCertificateTable ? TSignatureState::Broken : TSignatureState::Unsigned;
      break;
    default:
      // A signature block that does not decode (ASN.1 errors) was damaged too. Anything else is
      // success or a signature that holds whose signer is not trusted here (a test certificate,
      // an expired one): not a changed file.
      check.state = (check.status & 0xFFFFFF00u) == 0x80093100u ? TSignatureState::Broken : TSignatureState::Intact;
      break;
  }
  return check;
}

}  // namespace tvr
