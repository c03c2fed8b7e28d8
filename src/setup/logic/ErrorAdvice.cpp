#include "setup/logic/ErrorAdvice.h"

#include <array>
#include <utility>

#include "setup/logic/ErrorCode.h"

namespace setup {

std::u16string_view ErrorAdviceKey(std::u16string_view code) {
  // The product's own setup code reports its failures under this prefix.
  if (code.starts_with(errors::kHookPrefix)) return u"error_advice_hook";
  static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 17> kAdvice{{
      // Installer
      {errors::kCreateDir, u"error_advice_folder"},
      {errors::kCreateManifest, u"error_advice_folder"},
      {errors::kFinalNotFound, u"error_advice_folder"},
      {errors::kDiskSpace, u"error_advice_space"},
      {errors::kUnzipInstallDir, u"error_advice_write"},
      {errors::kUnzipResMapDir, u"error_advice_write"},
      {errors::kExtractUninstaller, u"error_advice_write"},
      {errors::kSaveInstallDir, u"error_advice_damaged"},
      {errors::kSaveResMap, u"error_advice_damaged"},
      {errors::kUnzipResMap, u"error_advice_damaged"},
      {errors::kSaveEula, u"error_advice_damaged"},
      {errors::kModelIdReg, u"error_advice_register"},
      {errors::kCreateRegistry, u"error_advice_register"},
      {errors::kUpdateBase, u"error_advice_update"},
      // Uninstaller ("DELETE_FILES" and "DELETE_DATA" take its general text, which is about files)
      {errors::kDeleteShortcut, u"error_advice_shortcut"},
      {errors::kModelIdUnreg, u"error_advice_unregister"},
      {errors::kRemoveRegistry, u"error_advice_unregister"},
  }};
  for (const auto& [known, key] : kAdvice) {
    if (known == code) return key;
  }
  return u"error_text";
}

}  // namespace setup
