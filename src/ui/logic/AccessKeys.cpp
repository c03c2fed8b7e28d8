/*
 * Finds the character behind a single "&" in a caption, strips the marker for display, and checks
 * a group of captions for missing or clashing keys. The check asks AccessKeyOf for each key, so it
 * uses the same rules.
 */
#include "ui/logic/AccessKeys.h"

#include <map>

namespace vexa {
namespace {

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

char16_t AccessKeyOf(std::u16string_view caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return Upper(caption[i + 1]);
  }
  return 0;
}

std::u16string WithoutAccessKey(std::u16string_view caption) {
  std::u16string shown;
  shown.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    // A trailing "&" has nothing after it and stays visible; "A&&B" becomes "A&B".
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    shown.push_back(caption[i]);
  }
  return shown;
}

std::vector<std::u16string> AccessKeyProblems(const std::vector<std::u16string>& captions) {
  std::vector<std::u16string> problems;
  std::map<char16_t, std::u16string> taken;
  for (const std::u16string& caption : captions) {
    if (caption.empty()) continue;
    const char16_t key = AccessKeyOf(caption);
    if (key == 0) {
      problems.push_back(caption);
      continue;
    }
    const auto [at, fresh] = taken.emplace(key, caption);
    // The map keeps the first holder, so a third clash is paired with the first caption too.
    if (!fresh) problems.push_back(at->second + u" - " + caption);
  }
  return problems;
}

}  // namespace vexa
