/*
 * Converts between FILETIME ticks, Unix time and the packed MS-DOS date and time, by integer
 * arithmetic on UTC values.
 */
#include "zip/FileStamp.h"

#include <algorithm>
#include <chrono>

namespace tvr::zip {
namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;

}  // namespace

uint64_t FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
  // 1 rather than 0, since a stamp reads 0 as a time not known.
  if (seconds < -kUnixEpochSeconds) return 1;
  const uint64_t since1601 = static_cast<uint64_t>(seconds + kUnixEpochSeconds);
  // The bound keeps one second of ticks spare, so adding the fraction cannot wrap.
  if (since1601 > (UINT64_MAX - kTicksPerSecond) / kTicksPerSecond) return UINT64_MAX;
  const uint64_t ticks = since1601 * kTicksPerSecond + std::min<uint32_t>(nanoseconds, 999'999'999) / 100;
  return std::max<uint64_t>(ticks, 1);
}

int64_t UnixSecondsOf(uint64_t fileTime) {
  return static_cast<int64_t>(fileTime / kTicksPerSecond) - kUnixEpochSeconds;
}

uint32_t UnixNanosecondsOf(uint64_t fileTime) { return static_cast<uint32_t>(fileTime % kTicksPerSecond) * 100; }

DosDateTime DosDateTimeOf(uint64_t fileTime) {
  using namespace std::chrono;
  const int64_t unix = UnixSecondsOf(fileTime);
  // Rounds down before 1970 too: -1 gives day -1 and 86399 seconds into it, where plain division
  // would give day 0 and a negative time.
  const int64_t days = unix >= 0 ? unix / 86400 : (unix - 86399) / 86400;
  const int64_t inDay = unix - days * 86400;
  const year_month_day date{sys_days{std::chrono::days{days}}};
  const int y = static_cast<int>(date.year());
  if (y < 1980) return {(0 << 9) | (1 << 5) | 1, 0};
  if (y > 2107) return {static_cast<uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  DosDateTime dos;
  dos.date = static_cast<uint16_t>(((y - 1980) << 9) | (static_cast<unsigned>(date.month()) << 5) |
                                   static_cast<unsigned>(date.day()));
  // 13:45:31 packs as 13, 45 and 15; the odd second is lost.
  dos.time = static_cast<uint16_t>(((inDay / 3600) << 11) | (((inDay / 60) % 60) << 5) | ((inDay % 60) / 2));
  return dos;
}

}  // namespace tvr::zip
