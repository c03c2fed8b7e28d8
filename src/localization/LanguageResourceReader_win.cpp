#include <windows.h>

#include <stdexcept>

#include "localization/LanguageResourceReader_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace tvr::languages {

namespace {

// A resource of a loaded module stays mapped as long as the module: the span needs no owner.
std::span<const uint8_t> OpenOwnResource(const std::u16string& name) {
  const HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC info = ::FindResourceW(module, W(name), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL handle = info ? ::LoadResource(module, info) : nullptr;
  const void* data = handle ? ::LockResource(handle) : nullptr;
  if (data == nullptr) {
    throw std::runtime_error("Language resource could not be opened.\r\"" + Utf16ToUtf8(name) + "\"");
  }
  return {static_cast<const uint8_t*>(data), ::SizeofResource(module, info)};
}

}  // namespace

TLanguageManagerResourceReader::TLanguageManagerResourceReader(const std::u16string& resourceName) {
  OpenArchive(OpenOwnResource(resourceName));
}

}  // namespace tvr::languages
