#pragma once
// What a file keeps besides its bytes, as an archive carries it and extraction sets it: its
// modification time with the 100 ns precision Windows keeps, and the attributes Windows shows.

#include <cstdint>

namespace tvr::zip {

// MS-DOS attribute bits: the low byte of a ZIP entry's external attributes (made on FAT or NTFS)
// and of a Windows file's attributes.
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeHidden = 0x02;
inline constexpr uint32_t kAttributeSystem = 0x04;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;
// The attributes an installation keeps from a ZIP payload; the others are the file system's to set.
inline constexpr uint32_t kKeptAttributes = kAttributeReadOnly | kAttributeHidden;
// The attributes a stamp can carry: the block payload keeps system and archive too.
inline constexpr uint32_t kStampAttributes = kKeptAttributes | kAttributeSystem | kAttributeArchive;

struct FileStamp {
  uint64_t modified = 0;    // a FILETIME: 100 ns steps since 1601-01-01 UTC; 0 when not known
  uint32_t attributes = 0;  // kStampAttributes only

  bool Empty() const { return modified == 0 && attributes == 0; }
  bool operator==(const FileStamp&) const = default;
};

// Between FILETIMEs and Unix times (seconds and nanoseconds since 1970, UTC). A Unix time before
// 1601 gives 1 (the earliest time there is); nanoseconds below 100 are dropped.
uint64_t FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);
int64_t UnixSecondsOf(uint64_t fileTime);
uint32_t UnixNanosecondsOf(uint64_t fileTime);

// The MS-DOS date and time of a FILETIME, read as UTC: two-second steps, clamped to the years
// 1980 to 2107 that the format holds.
struct DosDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
};
DosDateTime DosDateTimeOf(uint64_t fileTime);

}  // namespace tvr::zip
