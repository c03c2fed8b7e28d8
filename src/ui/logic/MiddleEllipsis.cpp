#include "ui/logic/MiddleEllipsis.h"

#include <vector>

namespace vexa {
namespace {

constexpr std::u16string_view kEllipsis = u"\u2026";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string Joined(std::u16string_view head, std::u16string_view tail) {
  std::u16string out(head);
  out += kEllipsis;
  out += tail;
  return out;
}

}  // namespace

std::u16string MiddleEllipsis(std::u16string_view text, const std::function<bool(std::u16string_view)>& fits) {
  if (fits(text)) return std::u16string(text);
  std::vector<size_t> separators;
  // A separator that ends the text names no folder of its own.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (IsSeparator(text[i])) separators.push_back(i);
  }
  if (separators.size() >= 2) {
    // The root ("C:\") at least, and the tail from a separator after it.
    const size_t rootEnd = separators.front() + 1;
    size_t tailStart = std::u16string_view::npos;
    for (auto s = separators.rbegin(); s != separators.rend() && *s >= rootEnd; ++s) {
      if (!fits(Joined(text.substr(0, rootEnd), text.substr(*s)))) break;
      tailStart = *s;
    }
    if (tailStart != std::u16string_view::npos) {
      size_t headEnd = rootEnd;
      for (size_t s : separators) {
        if (s + 1 <= headEnd) continue;
        if (s + 1 > tailStart) break;
        if (!fits(Joined(text.substr(0, s + 1), text.substr(tailStart)))) break;
        headEnd = s + 1;
      }
      return Joined(text.substr(0, headEnd), text.substr(tailStart));
    }
  }
  // Not even the last folder fits beside the root: as much of the end as fits.
  size_t start = text.size();
  while (start > 0 && fits(Joined({}, text.substr(start - 1)))) --start;
  return Joined({}, text.substr(start));
}

}  // namespace vexa
