#pragma once
// The items of the language menu: one per language of the program's package, in package order,
// with the running language checked. Shared by both wizards.

#include <string>
#include <vector>

#include "localization/Languages.h"

namespace setup {

struct TLanguageMenuEntry {
  std::u16string text;  // the language's native name (empty where the table has none)
  bool checked = false;
};

std::vector<TLanguageMenuEntry> LanguageMenuEntries(const std::vector<tvr::languages::TLanguageISO639>& available,
                                                    tvr::languages::TLanguageISO639 current);

// The "--language" value that restarts the program in the language of menu item index; empty
// when index names no language.
std::u16string LanguageSwitchCode(const std::vector<tvr::languages::TLanguageISO639>& available, int64_t index);

}  // namespace setup
