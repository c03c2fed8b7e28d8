// The compression libraries the payload is built on (tavs::lzma, tavs::zstd) link and round-trip
// data on both builds: Debian's packages on the host, Debian's source packages built for mingw
// under Wine. The settings are the strong ones a payload block uses.
#include <gtest/gtest.h>
#include <lzma.h>
#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Text that compresses, then bytes that look like x86 code (E8 calls with nearby targets, which
// the branch filter rewrites), then bytes that do not compress.
Bytes Sample() {
  Bytes data;
  const std::string line = "install the payload block by block, each on its own core; ";
  for (int i = 0; i < 2000; ++i) data.insert(data.end(), line.begin(), line.end());
  for (uint32_t i = 0; i < 20000; ++i) {
    const uint32_t target = 0x1000 + (i % 64) * 16 - i * 5;
    const uint8_t call[] = {0x48, 0x89, 0xC1, 0xE8, uint8_t(target), uint8_t(target >> 8), uint8_t(target >> 16),
                            uint8_t(target >> 24)};
    data.insert(data.end(), std::begin(call), std::end(call));
  }
  uint32_t x = 12345;
  for (int i = 0; i < 50000; ++i) {
    x = x * 1103515245u + 12345u;
    data.push_back(uint8_t(x >> 24));
  }
  return data;
}

struct LzmaStream {
  lzma_stream s = LZMA_STREAM_INIT;
  ~LzmaStream() { lzma_end(&s); }
};

// One raw run of a coder over all of `in`; false on any error.
bool RunLzma(lzma_stream& s, const Bytes& in, Bytes& out, size_t capacity) {
  out.resize(capacity);
  s.next_in = in.data();
  s.avail_in = in.size();
  s.next_out = out.data();
  s.avail_out = out.size();
  lzma_ret ret = lzma_code(&s, LZMA_FINISH);
  if (ret != LZMA_STREAM_END) return false;
  out.resize(out.size() - s.avail_out);
  return true;
}

struct LzmaCase {
  const char* name;
  bool x86;
  uint32_t preset;
};

class LzmaRoundTrip : public testing::TestWithParam<LzmaCase> {};

TEST_P(LzmaRoundTrip, DecodesWhatItEncoded) {
  const LzmaCase& c = GetParam();
  const Bytes data = Sample();
  lzma_options_lzma options{};
  ASSERT_FALSE(lzma_lzma_preset(&options, c.preset));
  options.dict_size = 1u << 20;
  lzma_filter filters[3];
  int n = 0;
  if (c.x86) filters[n++] = {LZMA_FILTER_X86, nullptr};
  filters[n++] = {LZMA_FILTER_LZMA2, &options};
  filters[n] = {LZMA_VLI_UNKNOWN, nullptr};

  Bytes packed;
  {
    LzmaStream enc;
    ASSERT_EQ(lzma_raw_encoder(&enc.s, filters), LZMA_OK);
    ASSERT_TRUE(RunLzma(enc.s, data, packed, data.size() + data.size() / 2 + 4096));
  }
  EXPECT_LT(packed.size(), data.size() / 2);

  Bytes unpacked;
  {
    LzmaStream dec;
    ASSERT_EQ(lzma_raw_decoder(&dec.s, filters), LZMA_OK);
    ASSERT_TRUE(RunLzma(dec.s, packed, unpacked, data.size()));
  }
  EXPECT_EQ(unpacked, data);
  // The decoder's memory is what the dictionary asks for, not what the data's size would.
  EXPECT_LT(lzma_raw_decoder_memusage(filters), uint64_t(2) << 20);
}

INSTANTIATE_TEST_SUITE_P(Filters, LzmaRoundTrip,
                         testing::Values(LzmaCase{"lzma2", false, 9}, LzmaCase{"x86_lzma2", true, 9},
                                         LzmaCase{"x86_lzma2_extreme", true, 9 | LZMA_PRESET_EXTREME}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LzmaLibrary, HeaderAndLibraryAreOneVersion) { EXPECT_EQ(lzma_version_number(), uint32_t(LZMA_VERSION)); }

TEST(LzmaLibrary, DamagedStreamIsRefused) {
  const Bytes data = Sample();
  Bytes packed(lzma_stream_buffer_bound(data.size()));
  size_t packed_size = 0;
  ASSERT_EQ(lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, data.data(), data.size(), packed.data(), &packed_size,
                                    packed.size()),
            LZMA_OK);
  packed.resize(packed_size);
  packed[packed.size() / 2] ^= 0x40;
  Bytes out(data.size());
  uint64_t memlimit = UINT64_MAX;
  size_t in_pos = 0, out_pos = 0;
  EXPECT_NE(lzma_stream_buffer_decode(&memlimit, 0, nullptr, packed.data(), &in_pos, packed.size(), out.data(),
                                      &out_pos, out.size()),
            LZMA_OK);
}

struct ZstdCtx {
  ZSTD_CCtx* c = ZSTD_createCCtx();
  ~ZstdCtx() { ZSTD_freeCCtx(c); }
};
struct ZstdDCtx {
  ZSTD_DCtx* d = ZSTD_createDCtx();
  ~ZstdDCtx() { ZSTD_freeDCtx(d); }
};

class ZstdRoundTrip : public testing::TestWithParam<int> {};

TEST_P(ZstdRoundTrip, DecodesWhatItEncodedWithLongRangeMatching) {
  const Bytes data = Sample();
  ZstdCtx cctx;
  ASSERT_NE(cctx.c, nullptr);
  ASSERT_FALSE(ZSTD_isError(ZSTD_CCtx_setParameter(cctx.c, ZSTD_c_compressionLevel, GetParam())));
  ASSERT_FALSE(ZSTD_isError(ZSTD_CCtx_setParameter(cctx.c, ZSTD_c_enableLongDistanceMatching, 1)));
  ASSERT_FALSE(ZSTD_isError(ZSTD_CCtx_setParameter(cctx.c, ZSTD_c_windowLog, 27)));
  Bytes packed(ZSTD_compressBound(data.size()));
  const size_t packed_size = ZSTD_compress2(cctx.c, packed.data(), packed.size(), data.data(), data.size());
  ASSERT_FALSE(ZSTD_isError(packed_size)) << ZSTD_getErrorName(packed_size);
  packed.resize(packed_size);
  EXPECT_LT(packed.size(), data.size() / 2);
  EXPECT_EQ(ZSTD_getFrameContentSize(packed.data(), packed.size()), data.size());

  ZstdDCtx dctx;
  ASSERT_NE(dctx.d, nullptr);
  Bytes unpacked(data.size());
  const size_t unpacked_size = ZSTD_decompressDCtx(dctx.d, unpacked.data(), unpacked.size(), packed.data(), packed.size());
  ASSERT_FALSE(ZSTD_isError(unpacked_size)) << ZSTD_getErrorName(unpacked_size);
  EXPECT_EQ(unpacked, data);

  // A changed byte fails the frame's checksum or its structure; nothing is taken as data.
  ZSTD_CCtx_reset(cctx.c, ZSTD_reset_session_and_parameters);
  ZSTD_CCtx_setParameter(cctx.c, ZSTD_c_checksumFlag, 1);
  packed.resize(ZSTD_compressBound(data.size()));
  packed.resize(ZSTD_compress2(cctx.c, packed.data(), packed.size(), data.data(), data.size()));
  packed[packed.size() / 2] ^= 0x40;
  EXPECT_TRUE(ZSTD_isError(ZSTD_decompressDCtx(dctx.d, unpacked.data(), unpacked.size(), packed.data(), packed.size())));
}

INSTANTIATE_TEST_SUITE_P(Levels, ZstdRoundTrip, testing::Values(19, 22),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

TEST(ZstdLibrary, HeaderAndLibraryAreOneVersion) { EXPECT_EQ(ZSTD_versionNumber(), unsigned(ZSTD_VERSION_NUMBER)); }

}  // namespace
