#include "localization/LanguageStartup.h"

#include <algorithm>

#include "localization/AppLocalizationsGlobal.h"
#include "localization/SwitchName.h"
#include "system/CommandLine.h"

namespace tvr::languages {

std::vector<TLanguageISO639> AvailableLanguages;
TLanguageISO639 CurrentLanguage = ISO_xx;

TLanguageISO639 ChooseLanguage(const std::vector<TLanguageISO639>& available, TLanguageISO639 userLanguage) {
  const auto has = [&](TLanguageISO639 language) {
    return std::find(available.begin(), available.end(), language) != available.end();
  };
  TLanguageISO639 chosen = has(userLanguage) ? userLanguage : ISO_en;
  if (HasParameter(kLanguageSwitch)) {
    // Exact comparison: "DE" names no language and the switch is ignored.
    const TLanguageISO639 requested = LanguageFromCode(CodeFromText(GetParameter(kLanguageSwitch)));
    if (requested != ISO_xx && has(requested)) chosen = requested;
  }
  return chosen;
}

void InitializeLanguage(std::unique_ptr<TLanguageManagerReader> reader, TLanguageISO639 userLanguage) {
  // The list is read first, because the reader is moved away two steps later.
  AvailableLanguages = reader->GetLanguages();
  CurrentLanguage = ChooseLanguage(AvailableLanguages, userLanguage);
  CreateGlobalLanguageManager(CurrentLanguage, ISO_en, std::move(reader));
}

}  // namespace tvr::languages
