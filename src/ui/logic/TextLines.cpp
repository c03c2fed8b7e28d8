#include "ui/logic/TextLines.h"

namespace vexa {

std::u16string DropOneTrailingLineBreak(std::u16string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n") return std::u16string(text.substr(0, text.size() - 2));
  if (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) return std::u16string(text.substr(0, text.size() - 1));
  return std::u16string(text);
}

std::vector<std::u16string> SplitTextLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::u16string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(std::move(current));
      current.clear();
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

std::u16string JoinTextLines(const std::vector<std::u16string>& lines) {
  std::u16string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += u"\r\n";
    out += lines[i];
  }
  return out;
}

}  // namespace vexa
