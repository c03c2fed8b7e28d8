#pragma once
// Translation sources: one UTF-8 text file per program, language and page, edited by hand.
//
//   # comment
//   key = text, with \r \n \t \\ escapes, and \s for a space that must not be trimmed
//
// Blank lines and lines starting with "#" are skipped; spaces around "=" and at the end of a line are
// not part of the text. Keys stand once per file, in the same order in every language.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "localization/PageFile.h"

namespace tvr::languages {

// Raises std::runtime_error "<origin>:<line>: <problem>" on a malformed line, a bad escape,
// invalid UTF-8 or a repeated key.
TPage ParseTranslationSource(std::string_view utf8, const std::string& origin);

// language code -> page name -> page, as read from the sources of one program.
using TTranslationSet = std::map<std::u16string, std::map<std::u16string, TPage>>;

// Every difference from English ("en"): a missing or extra page or key, keys in another order,
// other "%" placeholders, other line breaks. Empty when the set is consistent.
std::vector<std::string> CheckTranslations(const TTranslationSet& set);

// The "%x" sequences of a text, in order ("%s", "%S", ...).
std::vector<std::u16string> Placeholders(std::u16string_view text);

}  // namespace tvr::languages
