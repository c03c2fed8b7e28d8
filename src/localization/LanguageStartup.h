#pragma once
// The start-up choice of the user-interface language, made once per process before any window.

#include <memory>
#include <string>
#include <vector>

#include "localization/LanguageReader.h"
#include "localization/Languages.h"

namespace tvr::languages {

// Languages of the program's own package, in package order, and the one chosen at start-up.
extern std::vector<TLanguageISO639> AvailableLanguages;
extern TLanguageISO639 CurrentLanguage;

// The user's language when the package has it, else English; then a "--language <code>" switch
// whose first two characters name an available language wins. Reads the switch through
// tvr::HasParameter / tvr::GetParameter.
TLanguageISO639 ChooseLanguage(const std::vector<TLanguageISO639>& available, TLanguageISO639 userLanguage);

// Sets AvailableLanguages from the reader, CurrentLanguage by ChooseLanguage, and creates the global
// manager (falling back to English) that owns the reader.
void InitializeLanguage(std::unique_ptr<TLanguageManagerReader> reader, TLanguageISO639 userLanguage);

}  // namespace tvr::languages
