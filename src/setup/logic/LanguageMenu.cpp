#include "setup/logic/LanguageMenu.h"

namespace setup {

std::vector<TLanguageMenuEntry> LanguageMenuEntries(const std::vector<tvr::languages::TLanguageISO639>& available,
                                                    tvr::languages::TLanguageISO639 current) {
  std::vector<TLanguageMenuEntry> entries;
  for (tvr::languages::TLanguageISO639 language : available) {
    entries.push_back({std::u16string(tvr::languages::LanguageNativeName(language)), language == current});
  }
  return entries;
}

std::u16string LanguageSwitchCode(const std::vector<tvr::languages::TLanguageISO639>& available, int64_t index) {
  if (index < 0 || static_cast<size_t>(index) >= available.size()) return {};
  return tvr::languages::LanguageCode(available[static_cast<size_t>(index)]).substr(0, 2);
}

}  // namespace setup
