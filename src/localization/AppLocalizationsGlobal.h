#pragma once
// The process-wide language manager that forms and code translate with.

#include <memory>
#include <string>
#include <string_view>

#include "localization/AppLocalizations.h"

namespace tvr::languages {

// None until start-up creates it; destroyed (with its reader) at program end.
extern std::unique_ptr<TLanguageManagerClass> GlobalLanguageManager;

// Replaces GlobalLanguageManager: with fallback when fallback differs from language and is not ISO_xx.
void CreateGlobalLanguageManager(TLanguageISO639 language, TLanguageISO639 fallback,
                                 std::unique_ptr<TLanguageManagerReader> reader);

// GlobalLanguageManager's text for key on page, or "[[page@key]]" when it has none. Before start-up
// has created a manager there is nothing to ask, and the reference is returned as well.
std::u16string Translate(std::u16string_view key, std::u16string_view page);

}  // namespace tvr::languages
