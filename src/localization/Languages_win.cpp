#include <windows.h>

#include "localization/Languages.h"
#include "system/WinText_win.h"

namespace tvr::languages {

TLanguageISO639 GetUserLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) return ISO_xx;
  return LanguageFromLocaleName(FromW(name));
}

}  // namespace tvr::languages
