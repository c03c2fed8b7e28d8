#include "system/Log.h"

#include "system/Text.h"

namespace tvr {
namespace {

std::string Digits(int value, int width) {
  std::string text = std::to_string(value < 0 ? 0 : value);
  if (text.size() < static_cast<size_t>(width)) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

}  // namespace

std::string LogLine(const TLogTime& t, uint32_t processId, std::u16string_view text) {
  std::u16string flat;
  flat.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      flat += u" | ";
    } else {
      flat += c;
    }
  }
  return Digits(t.year, 4) + "-" + Digits(t.month, 2) + "-" + Digits(t.day, 2) + " " + Digits(t.hour, 2) + ":" +
         Digits(t.minute, 2) + ":" + Digits(t.second, 2) + "." + Digits(t.millisecond, 3) + " [" +
         std::to_string(processId) + "] " + Utf16ToUtf8(flat) + "\r\n";
}

std::u16string LogFileName(std::u16string_view prefix, const TLogTime& t) {
  return std::u16string(prefix) + u"_" +
         Utf8ToUtf16(Digits(t.year, 4) + Digits(t.month, 2) + Digits(t.day, 2) + "_" + Digits(t.hour, 2) +
                     Digits(t.minute, 2) + Digits(t.second, 2)) +
         u".log";
}

}  // namespace tvr
