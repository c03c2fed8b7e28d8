#include "zip/ExtraFields.h"

#include "zip/LittleEndian.h"

namespace tvr::zip {
namespace {

constexpr uint16_t kZip64Id = 0x0001;
constexpr uint16_t kNtfsId = 0x000a;
constexpr uint16_t kNtfsTimesTag = 0x0001;
constexpr uint16_t kNtfsTimesSize = 24;  // modified, accessed, created

void Take(std::optional<std::span<const uint8_t>>& slot, std::span<const uint8_t> data, bool& repeated) {
  if (slot) repeated = true;
  slot = data;
}

}  // namespace

ExtraFields FindExtraFields(std::span<const uint8_t> block) {
  ExtraFields fields;
  size_t at = 0;
  while (block.size() - at >= 4) {
    const uint16_t id = Get16(&block[at]);
    const size_t size = Get16(&block[at + 2]);
    if (block.size() - at - 4 < size) break;
    const std::span<const uint8_t> data = block.subspan(at + 4, size);
    if (id == kZip64Id) Take(fields.zip64, data, fields.repeated);
    if (id == kNtfsId) Take(fields.ntfs, data, fields.repeated);
    at += 4 + size;
  }
  return fields;
}

bool ReadZip64Field(std::span<const uint8_t> data, const Zip64Values& values) {
  size_t at = 0;
  for (uint64_t* value : {values.uncompressedSize, values.compressedSize, values.localHeaderOffset}) {
    if (!value) continue;
    if (data.size() - at < 8) return false;
    *value = Get64(&data[at]);
    at += 8;
  }
  if (values.disk) {
    if (data.size() - at < 4) return false;
    *values.disk = Get32(&data[at]);
  }
  return true;
}

std::optional<uint64_t> ReadNtfsModified(std::span<const uint8_t> data) {
  // Four reserved bytes, then tagged attributes; tag 1 holds the three times.
  size_t at = 4;
  while (data.size() >= at && data.size() - at >= 4) {
    const uint16_t tag = Get16(&data[at]);
    const size_t size = Get16(&data[at + 2]);
    if (data.size() - at - 4 < size) return std::nullopt;
    if (tag == kNtfsTimesTag && size >= kNtfsTimesSize) {
      const uint64_t modified = Get64(&data[at + 4]);
      return modified == 0 ? std::nullopt : std::optional<uint64_t>(modified);
    }
    at += 4 + size;
  }
  return std::nullopt;
}

void AppendZip64Field(std::string& block, std::span<const uint64_t> values) {
  Put16(block, kZip64Id);
  Put16(block, static_cast<uint16_t>(8 * values.size()));
  for (const uint64_t value : values) Put64(block, value);
}

void AppendNtfsField(std::string& block, uint64_t modified) {
  Put16(block, kNtfsId);
  Put16(block, 4 + 4 + kNtfsTimesSize);
  Put32(block, 0);
  Put16(block, kNtfsTimesTag);
  Put16(block, kNtfsTimesSize);
  for (int i = 0; i < 3; ++i) Put64(block, modified);
}

}  // namespace tvr::zip
