#pragma once
// The two extra fields of a ZIP header that this project reads and writes: ZIP64 (0x0001), which
// holds the sizes and offsets that do not fit their 32-bit fields, and NTFS (0x000a), which holds
// the times as FILETIMEs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tvr::zip {

struct ExtraFields {
  std::optional<std::span<const uint8_t>> zip64;  // the data of each field, when the block has it
  std::optional<std::span<const uint8_t>> ntfs;
  bool repeated = false;  // one of them twice: the header says two things at once
};

// Finds the fields in a header's extra block. A record that runs past the block ends the search
// (some writers pad the block); everything before it counts.
ExtraFields FindExtraFields(std::span<const uint8_t> block);

// The values of a ZIP64 field, in the order the format fixes: each one present only when its
// header field holds the marker. Null pointers are values the header holds itself.
struct Zip64Values {
  uint64_t* uncompressedSize = nullptr;
  uint64_t* compressedSize = nullptr;
  uint64_t* localHeaderOffset = nullptr;
  uint32_t* disk = nullptr;
};
// False when the field is too short for the values asked for.
bool ReadZip64Field(std::span<const uint8_t> data, const Zip64Values& values);

// The modification time of an NTFS field; nothing when it holds none.
std::optional<uint64_t> ReadNtfsModified(std::span<const uint8_t> data);

// Appends a ZIP64 field holding values (in the format's order), or an NTFS field whose three
// times are modified.
void AppendZip64Field(std::string& block, std::span<const uint64_t> values);
void AppendNtfsField(std::string& block, uint64_t modified);

}  // namespace tvr::zip
