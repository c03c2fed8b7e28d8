#pragma once
// Reads back the security descriptor of a folder the programs made private and says what is
// wrong with it: Wine enforces no descriptor, so the tests check what the programs asked for.
//
// Private means: an access list that exists (a missing one lets everybody in) and grants access
// to SYSTEM and Administrators alone. Wine keeps no descriptor but unix permission bits: it reads
// the owner back as the process's user (the administrator there) and lists that user for the
// owner's bits; an entry for that SID counts as the owner's on a folder the process owns.

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace testsupport {

inline std::string SidText(PSID sid) {
  LPSTR text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return "(unreadable SID)";
  std::string result = text;
  ::LocalFree(text);
  return result;
}

inline std::string ProcessUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  alignas(TOKEN_USER) BYTE buffer[256];
  DWORD size = 0;
  std::string sid;
  if (::GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size)) {
    sid = SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
  }
  ::CloseHandle(token);
  return sid;
}

// Empty when the folder at path is private as above; otherwise what is wrong.
inline std::string WhyNotPrivate(const std::wstring& path) {
  HANDLE folder = ::CreateFileW(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return "cannot be opened";
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD read = ::GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, nullptr, &dacl, nullptr, &descriptor);
  ::CloseHandle(folder);
  if (read != ERROR_SUCCESS) return "its descriptor cannot be read";
  std::string why;
  const std::string ownerSid = owner ? SidText(owner) : "";
  const bool ownedByProcessUser = ownerSid == ProcessUserSid();
  if (!dacl) {
    why = "it has no access list: everybody may change it";
  } else if (dacl->AceCount == 0) {
    why = "its access list is empty";
  }
  for (DWORD i = 0; dacl && i < dacl->AceCount && why.empty(); ++i) {
    ACE_HEADER* header = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void**>(&header))) {
      why = "an entry cannot be read";
      break;
    }
    if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;  // denying is never too much
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      why = "an entry of type " + std::to_string(header->AceType);
      break;
    }
    const std::string sid = SidText(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart);
    const bool allowed = sid == "S-1-5-18" || sid == "S-1-5-32-544" || (ownedByProcessUser && sid == ownerSid);
    if (!allowed) why = "it grants access to " + sid;
  }
  ::LocalFree(descriptor);
  return why;
}

}  // namespace testsupport
