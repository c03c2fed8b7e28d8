#pragma once
// An extracted file kept in memory: what the installer decodes of what it carries (the
// uninstaller, its packed resources) without writing it anywhere.

#include <cstdint>
#include <span>
#include <vector>

#include "zip/FileSink.h"

namespace installer {

class TMemoryOutput final : public tvr::zip::OutputFile {
 public:
  explicit TMemoryOutput(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void Write(std::span<const uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void Close(const tvr::zip::FileStamp&) override {}

 private:
  std::vector<uint8_t>& bytes_;
};

}  // namespace installer
