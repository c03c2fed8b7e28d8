#pragma once
// The lines of a run's log (portable; Log_win.h writes them to the file).

#include <cstdint>
#include <string>
#include <string_view>

namespace tvr {

struct TLogTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// One event as one line of UTF-8 ending in CR LF: "2026-12-14 21:46:03.123 [1234] text". Line
// breaks inside the text become " | ", so that every event stays one line.
std::string LogLine(const TLogTime& time, uint32_t processId, std::u16string_view text);

// A file name stamped with the time, for logs that a run makes itself: "<prefix>_20261214_214603.log".
std::u16string LogFileName(std::u16string_view prefix, const TLogTime& time);

}  // namespace tvr
