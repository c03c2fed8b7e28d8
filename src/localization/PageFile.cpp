#include "localization/PageFile.h"

namespace tvr::languages {

namespace {

std::u16string ReadText(TPageStream& stream) {
  const uint32_t length = stream.ReadUInt32LE();
  // Checked before allocating: a corrupt length must not ask for gigabytes.
  if (static_cast<uint64_t>(length) * 2 > stream.Remaining()) throw TStreamReadError();
  std::u16string text(length, u'\0');
  for (auto& c : text) {
    uint8_t b[2];
    stream.ReadBuffer(b, 2);
    c = static_cast<char16_t>(b[0] | (b[1] << 8));
  }
  return text;
}

void WriteText(std::vector<uint8_t>& out, const std::u16string& text) {
  const auto length = static_cast<uint32_t>(text.size());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(length >> shift));
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
}

}  // namespace

TListID<std::u16string> ReadPageRecord(TPageStream& stream) {
  TListID<std::u16string> record;
  record.ID = ReadText(stream);
  record.Value = ReadText(stream);
  return record;
}

std::vector<uint8_t> EncodePage(const TPage& page) {
  std::vector<uint8_t> out;
  for (const auto& record : page) {
    WriteText(out, record.ID);
    WriteText(out, record.Value);
  }
  return out;
}

}  // namespace tvr::languages
