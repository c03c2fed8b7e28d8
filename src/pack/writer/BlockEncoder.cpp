#include "pack/writer/BlockEncoder.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

namespace tvr::pack {
namespace {

EncodedBlock Lzma(std::span<const uint8_t> data, const CodecSettings& settings, bool x86) {
  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, uint32_t(settings.level))) throw std::runtime_error("unknown LZMA preset");
  // A dictionary larger than the block buys nothing and costs the decoder memory.
  options.dict_size = std::clamp<uint32_t>(std::min<uint64_t>({options.dict_size, settings.window, data.size()}),
                                           kMinLzmaDictionary, kMaxLzmaDictionary);
  lzma_filter chain[3]{};
  int n = 0;
  if (x86) chain[n++] = {LZMA_FILTER_X86, nullptr};
  chain[n++] = {LZMA_FILTER_LZMA2, &options};
  chain[n] = {LZMA_VLI_UNKNOWN, nullptr};
  EncodedBlock block;
  block.packed.resize(lzma_stream_buffer_bound(data.size()));
  size_t written = 0;
  if (lzma_raw_buffer_encode(chain, nullptr, data.data(), data.size(), block.packed.data(), &written,
                             block.packed.size()) != LZMA_OK) {
    throw std::runtime_error("LZMA2 encoding failed");
  }
  block.packed.resize(written);
  block.info.codec = Codec::Lzma2;
  block.info.filter = x86 ? Filter::X86 : Filter::None;
  block.info.codecParameter = options.dict_size;
  return block;
}

void Check(size_t result, const char* what) {
  if (ZSTD_isError(result)) throw std::runtime_error(std::string(what) + ": " + ZSTD_getErrorName(result));
}

EncodedBlock Zstd(std::span<const uint8_t> data, const CodecSettings& settings) {
  // The window log covers the block (or the cap), never less than the library's minimum.
  const uint64_t window = std::min<uint64_t>(settings.window, std::max<uint64_t>(data.size(), 1));
  const uint32_t windowLog = std::clamp<uint32_t>(uint32_t(std::bit_width(window - 1)), kMinZstdWindowLog, kMaxZstdWindowLog);
  ZSTD_CCtx* context = ZSTD_createCCtx();
  if (!context) throw std::runtime_error("zstd: out of memory");
  EncodedBlock block;
  try {
    Check(ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, settings.level), "zstd level");
    Check(ZSTD_CCtx_setParameter(context, ZSTD_c_enableLongDistanceMatching, 1), "zstd long-range matching");
    Check(ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, int(windowLog)), "zstd window");
    Check(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 0), "zstd checksum");
    block.packed.resize(ZSTD_compressBound(data.size()));
    const size_t written = ZSTD_compress2(context, block.packed.data(), block.packed.size(), data.data(), data.size());
    Check(written, "zstd");
    block.packed.resize(written);
  } catch (...) {
    ZSTD_freeCCtx(context);
    throw;
  }
  ZSTD_freeCCtx(context);
  block.info.codec = Codec::Zstd;
  block.info.codecParameter = windowLog;
  return block;
}

}  // namespace

EncodedBlock EncodeBlock(std::span<const uint8_t> data, const CodecSettings& settings, bool executables) {
  EncodedBlock block = settings.codec == Codec::Zstd ? Zstd(data, settings)
                                                     : Lzma(data, settings, executables && settings.x86ForExecutables);
  block.info.decodedSize = data.size();
  block.info.packedSize = block.packed.size();
  block.info.packedCrc32 = uint32_t(crc32(crc32(0, nullptr, 0), block.packed.data(), uInt(block.packed.size())));
  return block;
}

}  // namespace tvr::pack
