#include "localization/TranslationSource.h"

#include <set>
#include <stdexcept>

#include "system/Text.h"

namespace tvr::languages {

namespace {

[[noreturn]] void Fail(const std::string& origin, size_t line, const std::string& problem) {
  throw std::runtime_error(origin + ":" + std::to_string(line) + ": " + problem);
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Unescape(std::string_view s, const std::string& origin, size_t line) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out.push_back(s[i]);
      continue;
    }
    if (++i == s.size()) Fail(origin, line, "a text ends with a lone backslash");
    switch (s[i]) {
      case 'r': out.push_back('\r'); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 's': out.push_back(' '); break;
      case '\\': out.push_back('\\'); break;
      default: Fail(origin, line, std::string("unknown escape \\") + s[i]);
    }
  }
  return out;
}

bool IsKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

std::string Narrow(std::u16string_view text) { return Utf16ToUtf8(text); }

size_t CountLineBreaks(std::u16string_view text) {
  size_t count = 0;
  for (char16_t c : text) count += (c == u'\r' || c == u'\n') ? 1 : 0;
  return count;
}

}  // namespace

TPage ParseTranslationSource(std::string_view utf8, const std::string& origin) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  if (!IsValidUtf8(utf8)) Fail(origin, 0, "the file is not valid UTF-8");
  TPage page;
  std::set<std::u16string> seen;
  size_t lineNumber = 0;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) Fail(origin, lineNumber, "expected \"key = text\"");
    const std::string_view key = Trim(trimmed.substr(0, equals));
    if (key.empty()) Fail(origin, lineNumber, "the key is empty");
    for (char c : key) {
      if (!IsKeyChar(c)) Fail(origin, lineNumber, "the key \"" + std::string(key) + "\" has a character keys may not have");
    }
    const std::string value = Unescape(Trim(trimmed.substr(equals + 1)), origin, lineNumber);
    std::u16string key16 = Utf8ToUtf16(key);
    if (!seen.insert(key16).second) Fail(origin, lineNumber, "the key \"" + std::string(key) + "\" stands twice");
    page.push_back({std::move(key16), Utf8ToUtf16(value)});
  }
  return page;
}

std::vector<std::u16string> Placeholders(std::u16string_view text) {
  std::vector<std::u16string> found;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%') continue;
    found.emplace_back(text.substr(i, 2));
    ++i;
  }
  return found;
}

std::vector<std::string> CheckTranslations(const TTranslationSet& set) {
  std::vector<std::string> problems;
  const auto english = set.find(u"en");
  if (english == set.end()) return {"there is no English (\"en\") translation to compare with"};
  for (const auto& [language, pages] : set) {
    if (language == u"en") continue;
    const std::string lang = Narrow(language);
    for (const auto& [pageName, englishPage] : english->second) {
      const std::string where = lang + "/" + Narrow(pageName);
      const auto found = pages.find(pageName);
      if (found == pages.end()) {
        problems.push_back(where + ": the page is missing");
        continue;
      }
      const TPage& page = found->second;
      std::set<std::u16string> keys;
      for (const auto& record : page) keys.insert(record.ID);
      std::set<std::u16string> englishKeys;
      for (const auto& record : englishPage) englishKeys.insert(record.ID);
      for (const auto& record : englishPage) {
        if (!keys.count(record.ID)) problems.push_back(where + ": the key \"" + Narrow(record.ID) + "\" is missing");
      }
      for (const auto& record : page) {
        if (!englishKeys.count(record.ID)) {
          problems.push_back(where + ": the key \"" + Narrow(record.ID) + "\" is not in English");
        }
      }
      if (keys == englishKeys) {
        for (size_t i = 0; i < page.size(); ++i) {
          if (page[i].ID != englishPage[i].ID) {
            problems.push_back(where + ": the keys are not in English order (\"" + Narrow(page[i].ID) +
                               "\" stands where English has \"" + Narrow(englishPage[i].ID) + "\")");
            break;
          }
        }
      }
      for (const auto& record : page) {
        for (const auto& original : englishPage) {
          if (original.ID != record.ID) continue;
          if (Placeholders(record.Value) != Placeholders(original.Value)) {
            problems.push_back(where + ": the text of \"" + Narrow(record.ID) + "\" has other placeholders than English");
          }
          if (CountLineBreaks(record.Value) != CountLineBreaks(original.Value) ||
              record.Value.ends_with(u"\r\n") != original.Value.ends_with(u"\r\n")) {
            problems.push_back(where + ": the text of \"" + Narrow(record.ID) + "\" has other line breaks than English");
          }
        }
      }
    }
    for (const auto& [pageName, page] : pages) {
      if (!english->second.count(pageName)) problems.push_back(lang + "/" + Narrow(pageName) + ": the page is not in English");
    }
  }
  return problems;
}

}  // namespace tvr::languages
