#include "system/Files.h"

#include <stdexcept>

#include "system/Text.h"
#include "system/Version.h"

namespace tvr {

std::u16string SafeFileName(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) {
    switch (c) {
      case u'\0': case u'"': case u'*': case u':': case u'<': case u'>': case u'?': case u'\\': case u'|':
        c = u'_';
        break;
      default:
        break;
    }
  }
  return result;
}

void SplitIconLocation(const std::u16string& location, std::u16string& path, int32_t& index,
                       const FileExistsFn& fileExists) {
  path = location;
  index = 0;
  if (location.empty() || fileExists(location)) return;
  const size_t nameStart = location.find_last_of(u"\\/:");
  const size_t nameOffset = nameStart == std::u16string::npos ? 0 : nameStart + 1;
  const size_t comma = location.rfind(u',');
  if (comma == std::u16string::npos || comma < nameOffset) return;
  int32_t number = 0;
  try {
    number = StrToIntStrict(ReplaceAll(std::u16string_view(location).substr(comma + 1), u" ", u""));
  } catch (const std::invalid_argument&) {
    return;
  }
  index = number;
  // Everything before that comma: the folder part keeps its own delimiter.
  path = location.substr(0, comma);
}

}  // namespace tvr
