#include <zstd.h>

#include "pack/PackError.h"
#include "pack/ZstdDecoder.h"

namespace tvr::pack {
namespace {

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

std::unique_ptr<BlockDecoder> NewZstdDecoder(const BlockInfo& block) { return std::make_unique<ZstdDecoder>(block); }

}  // namespace tvr::pack
