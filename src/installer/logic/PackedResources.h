#pragma once
// Resources the installer carries compressed: one block payload (the build makes it with
// `tavs-pack file`) whose files are named as the resources they stand for. Decoded whole into
// memory, each file checked against its SHA-256, when the first of them is asked for.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

class TPackedResources {
 public:
  // Over the payload's bytes. Raises PackError when they are not such a payload or do not decode.
  explicit TPackedResources(std::span<const uint8_t> payload);

  // The resource's bytes, or nullptr. Names compare as resource names do, ASCII letter case ignored.
  const std::vector<uint8_t>* Find(std::u16string_view name) const;

 private:
  std::map<std::u16string, std::vector<uint8_t>> files_;  // by upper-case name
};

}  // namespace installer
