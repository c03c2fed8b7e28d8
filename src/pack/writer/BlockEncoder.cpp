#include "pack/writer/BlockEncoder.h"

#include <lzma.h>
#define ZSTD_STATIC_LINKING_ONLY  // the encoder's memory estimate
#include <zstd.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <stdexcept>
#include <string>

namespace tvr::pack {
namespace {

constexpr size_t kReadPiece = 1 << 20;  // input is read and fed to the encoder in pieces of this size
constexpr size_t kOutPiece = 1 << 18;

// The preset's options, with its dictionary unless one is given.
lzma_options_lzma LzmaOptions(int level, uint32_t dictionary = 0) {
  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, uint32_t(level))) throw std::runtime_error("unknown LZMA preset");
  if (dictionary) options.dict_size = dictionary;
  return options;
}

// The filter chain of a block; `options` must outlive it.
struct LzmaChain {
  lzma_options_lzma options;
  lzma_filter filters[3]{};
  LzmaChain(const BlockShape& shape, int level) : options(LzmaOptions(level, shape.info.codecParameter)) {
    int n = 0;
    if (shape.info.filter == Filter::X86) filters[n++] = {LZMA_FILTER_X86, nullptr};
    filters[n++] = {LZMA_FILTER_LZMA2, &options};
    filters[n] = {LZMA_VLI_UNKNOWN, nullptr};
  }
};

// Feeds [begin, end) of the block through `code(input, last)`, one piece at a time.
template <typename Code>
void FeedRange(const BlockReader& read, uint64_t begin, uint64_t end, Code code) {
  std::vector<uint8_t> piece(size_t(std::min<uint64_t>(kReadPiece, end - begin)));
  for (uint64_t at = begin; at < end;) {
    const size_t length = size_t(std::min<uint64_t>(piece.size(), end - at));
    read(at, std::span(piece.data(), length));
    at += length;
    code(std::span<const uint8_t>(piece.data(), length), at == end);
  }
  if (begin == end) code(std::span<const uint8_t>(), true);
}

struct LzmaStream {
  lzma_stream stream = LZMA_STREAM_INIT;
  ~LzmaStream() { lzma_end(&stream); }
};

// `encoder` may hold an earlier slice's state: the library reuses its buffers for the same settings.
PackedSlice LzmaSlice(LzmaStream& encoder, const BlockShape& shape, const CodecSettings& settings, size_t index,
                      const BlockReader& read) {
  LzmaChain chain(shape, settings.level);
  const uint64_t begin = shape.sliceStarts[index], end = shape.sliceEnd(index);
  std::vector<uint8_t> preset;
  if (begin > 0) {
    // The decoder's dictionary holds exactly these bytes when it reaches the slice.
    preset.resize(size_t(std::min<uint64_t>(begin, chain.options.dict_size)));
    read(begin - preset.size(), preset);
    chain.options.preset_dict = preset.data();
    chain.options.preset_dict_size = uint32_t(preset.size());
  }
  const lzma_ret init = lzma_raw_encoder(&encoder.stream, chain.filters);
  if (init == LZMA_MEM_ERROR) throw std::runtime_error("LZMA2: out of memory");
  if (init != LZMA_OK) throw std::runtime_error("LZMA2: the settings are refused");
  preset = {};  // the encoder holds its own copy

  PackedSlice packed;
  std::vector<uint8_t> buffer(kOutPiece);
  uint8_t* const out = buffer.data();
  FeedRange(read, begin, end, [&](std::span<const uint8_t> in, bool last) {
    encoder.stream.next_in = in.data();
    encoder.stream.avail_in = in.size();
    for (;;) {
      encoder.stream.next_out = out;
      encoder.stream.avail_out = kOutPiece;
      const lzma_ret ret = lzma_code(&encoder.stream, last ? LZMA_FINISH : LZMA_RUN);
      packed.Append(std::span(out, kOutPiece - encoder.stream.avail_out));
      if (ret == LZMA_STREAM_END) return;
      if (ret != LZMA_OK) throw std::runtime_error("LZMA2 encoding failed");
      if (!last && encoder.stream.avail_in == 0) return;
    }
  });
  // LZMA2's end marker is its one zero control byte; the next slice's first chunk goes there.
  if (end != shape.info.decodedSize) {
    if (packed.Size() == 0 || packed.LastByte() != 0) throw std::runtime_error("LZMA2 stream without its end marker");
    packed.DropLastByte();
  }
  return packed;
}

void Check(size_t result, const char* what) {
  if (ZSTD_isError(result)) throw std::runtime_error(std::string(what) + ": " + ZSTD_getErrorName(result));
}

struct ZstdContext {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ~ZstdContext() { ZSTD_freeCCtx(context); }
};

void SetZstdParameters(ZSTD_CCtx* context, const BlockShape& shape, int level) {
  Check(ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level), "zstd level");
  Check(ZSTD_CCtx_setParameter(context, ZSTD_c_enableLongDistanceMatching, 1), "zstd long-range matching");
  Check(ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, int(shape.info.codecParameter)), "zstd window");
  Check(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 0), "zstd checksum");
}

PackedSlice ZstdBlock(const BlockShape& shape, const CodecSettings& settings, const BlockReader& read) {
  ZstdContext z;
  if (!z.context) throw std::runtime_error("zstd: out of memory");
  SetZstdParameters(z.context, shape, settings.level);
  Check(ZSTD_CCtx_setPledgedSrcSize(z.context, shape.info.decodedSize), "zstd size");
  PackedSlice packed;
  std::vector<uint8_t> buffer(kOutPiece);
  uint8_t* const out = buffer.data();
  FeedRange(read, 0, shape.info.decodedSize, [&](std::span<const uint8_t> data, bool last) {
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    for (;;) {
      ZSTD_outBuffer o{out, kOutPiece, 0};
      const size_t left = ZSTD_compressStream2(z.context, &o, &in, last ? ZSTD_e_end : ZSTD_e_continue);
      Check(left, "zstd");
      packed.Append(std::span(out, o.pos));
      if (last ? left == 0 : in.pos == in.size) return;
    }
  });
  return packed;
}

}  // namespace

void PackedSlice::Append(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  last_ = bytes.back();
  const size_t keep = std::min(bytes.size(), kHeld - std::min(kHeld, held_.size()));
  if (spilled_ == 0) {
    held_.insert(held_.end(), bytes.begin(), bytes.begin() + ptrdiff_t(keep));
    bytes = bytes.subspan(keep);
  }
  if (bytes.empty()) return;
  if (!spill_) {
    spill_.reset(std::tmpfile());
    if (!spill_) throw std::runtime_error("cannot create a temporary file for the payload");
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), spill_.get()) != bytes.size()) {
    throw std::runtime_error("cannot write a temporary file for the payload");
  }
  spilled_ += bytes.size();
}

void PackedSlice::DropLastByte() {
  if (spilled_ > 0) {
    --spilled_;
  } else if (!held_.empty()) {
    held_.pop_back();
  }
}

void PackedSlice::Read(const std::function<void(std::span<const uint8_t>)>& sink) const {
  if (!held_.empty()) sink(held_);
  if (spilled_ == 0) return;
  if (std::fflush(spill_.get()) != 0 || std::fseek(spill_.get(), 0, SEEK_SET) != 0) {
    throw std::runtime_error("cannot read a temporary file for the payload");
  }
  std::vector<uint8_t> piece(size_t(std::min<uint64_t>(kReadPiece, spilled_)));
  for (uint64_t left = spilled_; left > 0;) {
    const size_t length = size_t(std::min<uint64_t>(piece.size(), left));
    if (std::fread(piece.data(), 1, length, spill_.get()) != length) {
      throw std::runtime_error("cannot read a temporary file for the payload");
    }
    sink(std::span<const uint8_t>(piece.data(), length));
    left -= length;
  }
}

BlockShape ShapeBlock(const CodecSettings& settings, uint64_t size, bool executables) {
  BlockShape shape;
  shape.info.codec = settings.codec;
  shape.info.decodedSize = size;
  shape.sliceStarts = {0};
  const uint64_t window = settings.window ? settings.window : kDefaultLzmaDictionary;
  if (settings.codec == Codec::Zstd) {
    // The window log covers the block (or the cap), never less than the library's minimum.
    const uint64_t w = std::min<uint64_t>(settings.window ? settings.window : kDefaultZstdWindow, std::max<uint64_t>(size, 1));
    shape.info.codecParameter =
        std::clamp<uint32_t>(uint32_t(std::bit_width(w - 1)), kMinZstdWindowLog, kMaxZstdWindowLog);
    return shape;
  }
  const bool x86 = executables && settings.x86ForExecutables;
  shape.info.filter = x86 ? Filter::X86 : Filter::None;
  const lzma_options_lzma options = LzmaOptions(settings.level);
  // A dictionary larger than the block buys nothing and costs the decoder memory.
  shape.info.codecParameter = std::clamp<uint32_t>(uint32_t(std::min<uint64_t>({options.dict_size, window, size})),
                                                   kMinLzmaDictionary, kMaxLzmaDictionary);
  // The branch filter's state runs through the whole block, so its blocks are one slice.
  if (x86) return shape;
  const uint64_t slice = settings.slice ? settings.slice : uint64_t(kSliceDictionaries) * shape.info.codecParameter;
  for (uint64_t at = slice; at < size; at += slice) shape.sliceStarts.push_back(at);
  return shape;
}

uint64_t SliceEncoderMemory(const BlockShape& shape, int level) {
  const uint64_t slice = [&] {
    uint64_t longest = 0;
    for (size_t i = 0; i < shape.sliceStarts.size(); ++i) longest = std::max(longest, shape.sliceEnd(i) - shape.sliceStarts[i]);
    return longest;
  }();
  // The packed output held until it is written, and the piece it is read back through.
  uint64_t memory = kReadPiece + kOutPiece + std::min<uint64_t>(PackedSlice::kHeld, slice + slice / 64) + kReadPiece;
  if (shape.info.codec == Codec::Zstd) {
    // The level's tables, and the window with long-range matching's tables beside it (roughly).
    return memory + ZSTD_estimateCStreamSize(level) + (uint64_t(2) << shape.info.codecParameter);
  }
  LzmaChain chain(shape, level);
  const uint64_t encoder = lzma_raw_encoder_memusage(chain.filters);
  if (encoder == UINT64_MAX) throw std::runtime_error("LZMA2: the settings are refused");
  return memory + encoder + shape.info.codecParameter;  // and the preset dictionary's copy
}

struct SliceEncoder::State {
  LzmaStream lzma;
};

SliceEncoder::SliceEncoder() : state_(std::make_unique<State>()) {}
SliceEncoder::~SliceEncoder() = default;

PackedSlice SliceEncoder::Encode(const BlockShape& shape, const CodecSettings& settings, size_t index,
                                 const BlockReader& read) {
  return shape.info.codec == Codec::Zstd ? ZstdBlock(shape, settings, read)
                                         : LzmaSlice(state_->lzma, shape, settings, index, read);
}

}  // namespace tvr::pack
