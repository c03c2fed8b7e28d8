#include <windows.h>

#include <stdexcept>

#include "localization/LanguageResourceReader_win.h"
#include "system/Resources_win.h"
#include "system/Text.h"

namespace tvr::languages {

namespace {

// A resource lives as long as the program (ResourceBytes): the span needs no owner.
std::span<const uint8_t> OpenOwnResource(const std::u16string& name) {
  try {
    return tvr::ResourceBytes(name);
  } catch (const std::exception&) {
    throw std::runtime_error("Language resource could not be opened.\r\"" + Utf16ToUtf8(name) + "\"");
  }
}

}  // namespace

TLanguageManagerResourceReader::TLanguageManagerResourceReader(const std::u16string& resourceName) {
  OpenArchive(OpenOwnResource(resourceName));
}

}  // namespace tvr::languages
