// A program that embeds the installer's translation package as "LOCALIZATIONS" and makes the
// start-up language choice as the real programs do, then prints what it chose:
//   locale=<user locale> language=<code> available=<codes> button_yes=<caption> yes_label=<caption>
// or "error=<message>" with exit code 1.

#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "localization/AppLocalizationsGlobal.h"
#include "localization/LanguageStartup.h"
#include "localization/LanguageStartup_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"
#include "ui/logic/DialogTypes.h"

int main() {
  using namespace tvr::languages;
  try {
    InitializeLanguage();
  } catch (const std::exception& e) {
    std::printf("error=%s\n", e.what());
    return 1;
  }
  // As both programs do next: the dialog button captions from page "DIALOGS".
  vexa::FillDialogButtonLabels([](const std::u16string& key) { return Translate(key, u"DIALOGS"); });
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  ::GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
  std::u16string available;
  for (TLanguageISO639 language : AvailableLanguages) {
    if (!available.empty()) available += u",";
    available += LanguageCode(language);
  }
  const std::string line = "locale=" + tvr::Utf16ToUtf8(tvr::FromW(locale)) +
                           " language=" + tvr::Utf16ToUtf8(LanguageCode(CurrentLanguage)) +
                           " available=" + tvr::Utf16ToUtf8(available) +
                           " button_yes=" + tvr::Utf16ToUtf8(Translate(u"button_yes", u"DIALOGS")) +
                           " yes_label=" + tvr::Utf16ToUtf8(vexa::DialogButtonLabels[0]) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  return 0;
}
