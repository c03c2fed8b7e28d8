#pragma once
// The ".locbin" page file: records of (key, value) up to the end of the file, no header.
// Each record: uint32 LE key length in UTF-16 units, the key in UTF-16LE, then the same for the value.

#include <cstdint>
#include <string>
#include <vector>

#include "localization/PageStream.h"

namespace tvr::languages {

template <typename T>
struct TListID {
  std::u16string ID;
  T Value;
};

using TPage = std::vector<TListID<std::u16string>>;

// Reads one record at the stream's position; raises TStreamReadError when the stream ends inside it.
TListID<std::u16string> ReadPageRecord(TPageStream& stream);
std::vector<uint8_t> EncodePage(const TPage& page);

}  // namespace tvr::languages
