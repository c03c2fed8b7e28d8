/*
 * Holds the one manager that Translate asks, replaced as a whole by CreateGlobalLanguageManager;
 * until then Translate returns references.
 */
#include "localization/AppLocalizationsGlobal.h"

namespace tvr::languages {

std::unique_ptr<TLanguageManagerClass> GlobalLanguageManager;

void CreateGlobalLanguageManager(TLanguageISO639 language, TLanguageISO639 fallback,
                                 std::unique_ptr<TLanguageManagerReader> reader) {
  GlobalLanguageManager.reset();
  // With equal languages a second manager would only repeat each failed lookup in the same pages.
  if (fallback != language && fallback != ISO_xx) {
    GlobalLanguageManager = std::make_unique<TLanguageManagerWithFallback>(language, fallback);
  } else {
    GlobalLanguageManager = std::make_unique<TLanguageManager>(language);
  }
  GlobalLanguageManager->SetReader(std::move(reader));
}

std::u16string Translate(std::u16string_view key, std::u16string_view page) {
  if (!GlobalLanguageManager) return MakeReference(page, key);
  return GlobalLanguageManager->S(key, page);
}

}  // namespace tvr::languages
