#pragma once
// Start-up language choice of both programs, from the package embedded in the executable.

namespace tvr::languages {

// Opens the resource "localizations" of the program's own executable, chooses the language from
// the user's default locale and the "--language" switch, and creates GlobalLanguageManager.
// Raises "Language resource could not be opened.\r\"localizations\"" when the resource is missing
// (and the ZIP reader's error when it is damaged): the caller ends the start-up with that message.
void InitializeLanguage();

}  // namespace tvr::languages
