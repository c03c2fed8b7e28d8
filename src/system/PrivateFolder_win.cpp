#include "system/PrivateFolder_win.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <stdexcept>

#include "system/Handle_win.h"
#include "system/Random_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

void FreeLocal(PSECURITY_DESCRIPTOR memory) { ::LocalFree(memory); }
inline PSECURITY_DESCRIPTOR NoDescriptor() { return nullptr; }
using UniqueDescriptor = UniqueAny<PSECURITY_DESCRIPTOR, FreeLocal, NoDescriptor>;

void FreeText(LPWSTR text) { ::LocalFree(text); }
inline LPWSTR NoText() { return nullptr; }
using UniqueLocalText = UniqueAny<LPWSTR, FreeText, NoText>;

UniqueDescriptor Descriptor(std::u16string_view sddl) {
  UniqueDescriptor descriptor;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(W(std::u16string(sddl)), SDDL_REVISION_1,
                                                              descriptor.put(), nullptr)) {
    ThrowLastError("Cannot make the private folder's security descriptor");
  }
  return descriptor;
}

}  // namespace

std::u16string PrivateFolderRoot() {
  wchar_t windows[MAX_PATH + 1];
  const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) ThrowLastError("No Windows folder");
  return IncludeTrailingPathDelimiter(FromW(windows, length)) + u"Temp";
}

TFolderHandle CreatePrivateFolder(std::u16string_view prefix, std::u16string& path, std::u16string_view name) {
  const std::u16string root = PrivateFolderRoot();
  TFolderHandle::TOpen opened;
  const TFolderHandle parent = TFolderHandle::Open(root, opened);
  if (!parent) throw std::runtime_error("Cannot open " + Utf16ToUtf8(root));
  const UniqueDescriptor owned = Descriptor(kPrivateFolderSddl);
  // Without the right to name Administrators as owner, the process's own default owner.
  const UniqueDescriptor unowned = Descriptor(kPrivateFolderSddl.substr(kPrivateFolderSddl.find(u"D:")));
  DWORD error = ERROR_SUCCESS;
  // A name taken already (by chance, or by another program that guessed it) is never used.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::u16string folder = std::u16string(prefix) +
                                  (name.empty() ? RandomString(16, RandomLower | RandomDigits) : std::u16string(name));
    for (PSECURITY_DESCRIPTOR descriptor : {owned.get(), unowned.get()}) {
      TFolderHandle made = parent.CreateFolder(folder, error, descriptor);
      if (made) {
        path = root + u"\\" + folder;
        return made;
      }
      if (error != ERROR_INVALID_OWNER) break;
    }
    if (error != ERROR_ALREADY_EXISTS || !name.empty()) break;
  }
  ThrowSystemError("Cannot create a private folder in " + Utf16ToUtf8(root), error);
}

std::u16string DescriptorText(HANDLE handle) {
  UniqueDescriptor descriptor;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, descriptor.put()) != ERROR_SUCCESS) {
    return {};
  }
  UniqueLocalText text;
  if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor.get(), SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, text.put(),
          nullptr)) {
    return {};
  }
  return FromW(text.get());
}

}  // namespace tvr
