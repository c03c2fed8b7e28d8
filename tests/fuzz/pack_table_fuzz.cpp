// libFuzzer target for the block payload's reader: the input is a table (its length in the first
// two bytes) and the blocks after it; the harness puts the header with the table's right SHA-256
// before them, so that the fuzzer reaches the table parser, the name checks and the decoders.
// Accepted payloads are extracted into a sink that writes nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pack/PackArchive.h"
#include "pack/PackError.h"
#include "pack/PackExtract.h"
#include "zip/FileSink.h"
#include "zip/ZipSource.h"

namespace {

class DiscardSink final : public tvr::zip::FileSink {
  class File final : public tvr::zip::OutputFile {
    void Write(std::span<const uint8_t>) override {}
    void Close(const tvr::zip::FileStamp&) override {}
  };

 public:
  void CreateFolders(const std::u16string&) override {}
  void StampFolder(const std::u16string&, const tvr::zip::FileStamp&) override {}
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string&) override {
    return std::make_unique<File>();
  }
  void RemoveFile(const std::u16string&) noexcept override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tvr::pack;
  if (size < 2) return 0;
  const size_t tableSize = std::min<size_t>(size_t(data[0]) | size_t(data[1]) << 8, size - 2);
  const std::span<const uint8_t> table(data + 2, tableSize);
  std::vector<uint8_t> payload = EncodeHeader(PackHeader{tableSize, tvr::Sha256::Of(table)});
  payload.insert(payload.end(), data + 2, data + size);
  try {
    const PackArchive archive = PackArchive::Open(std::make_unique<tvr::zip::MemorySource>(payload));
    DiscardSink sink;
    ExtractAll(archive, u"out", sink, {}, 1);
  } catch (const PackError&) {
  }
  return 0;
}
