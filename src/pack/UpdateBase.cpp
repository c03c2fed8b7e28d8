#include "pack/UpdateBase.h"

#include <algorithm>
#include <string_view>

#include "pack/PackError.h"
#include "system/Text.h"

namespace tvr::pack {
namespace {

constexpr std::string_view kFirstLine = "TavsUpdateBase\t1";

}  // namespace

std::optional<Sha256Digest> DigestFromHex(std::string_view text) {
  Sha256Digest digest{};
  if (text.size() != 2 * digest.size()) return std::nullopt;
  const auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < digest.size(); ++i) {
    const int high = nibble(text[2 * i]), low = nibble(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[i] = uint8_t(high * 16 + low);
  }
  return digest;
}

Sha256Digest VersionIdentity(std::vector<VersionFile> files) {
  std::vector<std::pair<std::string, const VersionFile*>> named;
  named.reserve(files.size());
  for (const VersionFile& file : files) named.emplace_back(Utf16ToUtf8(ReplaceAll(file.name, u"\\", u"/")), &file);
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Sha256 hash;
  for (const auto& [name, file] : named) {
    const std::string line = std::to_string(file->size) + " " + Sha256Hex(file->sha256) + " " + name + "\n";
    hash.Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  }
  return hash.Finish();
}

std::vector<uint8_t> EncodeUpdateBase(const UpdateBase& base) {
  std::string text = std::string(kFirstLine) + "\nidentity\t" + Sha256Hex(base.identity) + "\n";
  if (!base.version.empty()) text += "version\t" + Utf16ToUtf8(base.version) + "\n";
  for (const std::u16string& name : base.removed) text += "removed\t" + Utf16ToUtf8(name) + "\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

UpdateBase DecodeUpdateBase(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  UpdateBase base;
  bool identified = false;
  size_t at = 0, line = 0;
  for (; at < text.size(); ++line) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) throw PackError(PackErrorKind::Corrupt);
    const std::string_view record = text.substr(at, end - at);
    at = end + 1;
    if (line == 0) {
      if (record != kFirstLine) throw PackError(PackErrorKind::Corrupt);
      continue;
    }
    const size_t tab = record.find('\t');
    if (tab == std::string_view::npos) throw PackError(PackErrorKind::Corrupt);
    const std::string_view key = record.substr(0, tab), value = record.substr(tab + 1);
    if (key == "identity" && !identified) {
      const std::optional<Sha256Digest> digest = DigestFromHex(value);
      if (!digest) throw PackError(PackErrorKind::Corrupt);
      base.identity = *digest;
      identified = true;
    } else if (key == "version") {
      base.version = Utf8ToUtf16(value);
    } else if (key == "removed" && !value.empty()) {
      base.removed.push_back(Utf8ToUtf16(value));
    } else {
      throw PackError(PackErrorKind::Corrupt);
    }
  }
  if (!identified) throw PackError(PackErrorKind::Corrupt);
  return base;
}

bool IsUpdateTable(const PackTable& table) {
  return std::any_of(table.blocks.begin(), table.blocks.end(), [](const BlockInfo& b) { return b.codec == Codec::Installed; });
}

}  // namespace tvr::pack
