#include "setup/logic/ErrorAdvice.h"

#include <array>
#include <utility>

namespace setup {

std::u16string_view ErrorAdviceKey(std::u16string_view code) {
  // The product's own setup code reports its failures under this prefix.
  if (code.substr(0, 4) == u"CPI_") return u"error_advice_hook";
  static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 16> kAdvice{{
      // Installer
      {u"CREATE_DIR", u"error_advice_folder"},
      {u"CREATE_MANIFEST", u"error_advice_folder"},
      {u"FINAL_NOT_FOUND", u"error_advice_folder"},
      {u"DISK_SPACE", u"error_advice_space"},
      {u"UNZIP_INSTALLDIR", u"error_advice_write"},
      {u"UNZIP_RES_MAP_DIR", u"error_advice_write"},
      {u"EXTRACT_UNINSTALLER", u"error_advice_write"},
      {u"SAVE_INSTALLDIR", u"error_advice_damaged"},
      {u"SAVE_RES_MAP", u"error_advice_damaged"},
      {u"UNZIP_RES_MAP", u"error_advice_damaged"},
      {u"SAVE_EULA", u"error_advice_damaged"},
      {u"MODEL_ID_REG", u"error_advice_register"},
      {u"CREATE_REGISTRY", u"error_advice_register"},
      // Uninstaller ("DELETE_FILES" and "DELETE_DATA" take its general text, which is about files)
      {u"DELETE_SHORTCUT", u"error_advice_shortcut"},
      {u"MODEL_ID_UNREG", u"error_advice_unregister"},
      {u"REMOVE_REGISTRY", u"error_advice_unregister"},
  }};
  for (const auto& [known, key] : kAdvice) {
    if (known == code) return key;
  }
  return u"error_text";
}

}  // namespace setup
