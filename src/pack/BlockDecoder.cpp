#include "pack/BlockDecoder.h"

#include <lzma.h>

#include "pack/PackError.h"
#include "pack/ZstdDecoder.h"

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

}  // namespace

std::unique_ptr<BlockDecoder> NewBlockDecoder(const BlockInfo& block) {
  switch (block.codec) {
    case Codec::Lzma2: return std::make_unique<LzmaDecoder>(block);
    case Codec::Zstd: return NewZstdDecoder(block);
  }
  throw PackError(PackErrorKind::UnsupportedCodec);
}

}  // namespace tvr::pack
