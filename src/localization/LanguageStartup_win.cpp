/*
 * Opens the embedded translation package and passes it, with the user's language, to the
 * InitializeLanguage overload that makes the choice.
 */
#include "localization/LanguageStartup_win.h"

#include <memory>

#include "localization/LanguageResourceReader_win.h"
#include "localization/LanguageStartup.h"

namespace tvr::languages {

void InitializeLanguage() {
  auto reader = std::make_unique<TLanguageManagerResourceReader>(u"localizations");
  InitializeLanguage(std::move(reader), GetUserLanguage());
}

}  // namespace tvr::languages
