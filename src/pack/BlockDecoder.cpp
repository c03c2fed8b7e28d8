#include "pack/BlockDecoder.h"

#include <lzma.h>
#include <zstd.h>

#include "pack/PackError.h"

namespace tvr::pack {
namespace {

class LzmaDecoder final : public BlockDecoder {
 public:
  explicit LzmaDecoder(const BlockInfo& block) {
    if (lzma_lzma_preset(&options_, 6)) throw PackError(PackErrorKind::UnsupportedCodec);
    // Raw LZMA2 carries its literal and position settings in its own stream; only the
    // dictionary size must be given.
    options_.dict_size = block.codecParameter;
    lzma_filter chain[3]{};
    int n = 0;
    if (block.filter == Filter::X86) chain[n++] = {LZMA_FILTER_X86, nullptr};
    chain[n++] = {LZMA_FILTER_LZMA2, &options_};
    chain[n] = {LZMA_VLI_UNKNOWN, nullptr};
    const lzma_ret ret = lzma_raw_decoder(&stream_, chain);
    if (ret == LZMA_MEM_ERROR) throw PackError(PackErrorKind::TooLarge);
    if (ret != LZMA_OK) throw PackError(PackErrorKind::UnsupportedCodec);
  }
  ~LzmaDecoder() override { lzma_end(&stream_); }

  bool Decode(std::span<const uint8_t>& in, std::span<uint8_t>& out) override {
    stream_.next_in = in.data();
    stream_.avail_in = in.size();
    stream_.next_out = out.data();
    stream_.avail_out = out.size();
    // LZMA_RUN: the caller gives the block's bytes in pieces; LZMA2's end marker ends the stream.
    const lzma_ret ret = lzma_code(&stream_, LZMA_RUN);
    in = in.subspan(in.size() - stream_.avail_in);
    out = out.subspan(out.size() - stream_.avail_out);
    if (ret == LZMA_STREAM_END) return true;
    if (ret != LZMA_OK && ret != LZMA_BUF_ERROR) throw PackError(PackErrorKind::BlockDamaged);
    return false;
  }

 private:
  lzma_options_lzma options_{};
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

class ZstdDecoder final : public BlockDecoder {
 public:
  explicit ZstdDecoder(const BlockInfo& block) : context_(ZSTD_createDStream()) {
    if (!context_) throw PackError(PackErrorKind::TooLarge);
    // A frame that asks for a larger window than its table entry states is refused by the library.
    if (ZSTD_isError(ZSTD_DCtx_setParameter(context_, ZSTD_d_windowLogMax, int(block.codecParameter)))) {
      ZSTD_freeDStream(context_);
      throw PackError(PackErrorKind::UnsupportedCodec);
    }
  }
  ~ZstdDecoder() override { ZSTD_freeDStream(context_); }

  bool Decode(std::span<const uint8_t>& in, std::span<uint8_t>& out) override {
    if (ended_) return true;
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    const size_t ret = ZSTD_decompressStream(context_, &output, &input);
    in = in.subspan(input.pos);
    out = out.subspan(output.pos);
    if (ZSTD_isError(ret)) throw PackError(PackErrorKind::BlockDamaged);
    ended_ = ret == 0;
    return ended_;
  }

 private:
  ZSTD_DStream* context_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<BlockDecoder> NewBlockDecoder(const BlockInfo& block) {
  switch (block.codec) {
    case Codec::Lzma2: return std::make_unique<LzmaDecoder>(block);
    case Codec::Zstd: return std::make_unique<ZstdDecoder>(block);
    case Codec::Installed: break;  // its files come from the installed version
  }
  throw PackError(PackErrorKind::UnsupportedCodec);
}

}  // namespace tvr::pack
