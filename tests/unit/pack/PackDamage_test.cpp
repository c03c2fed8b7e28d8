// Damaged and lying payloads: refused when opened (before anything is written) or during
// extraction with the first failing file in payload order, it and the files after it removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "unit/pack_fixtures.h"

namespace {

using namespace packtest;
using namespace tvr::pack;

Bytes Payload(Codec codec) {
  std::vector<Entry> entries;
  for (uint32_t i = 0; i < 30; ++i) entries.push_back({u"f/file" + tvr::IntToText(100 + i) + u".txt", Content(700 + 37 * i, i)});
  entries.push_back({u"g/long.bin", Content(9000, 77)});
  PackSettings settings;
  settings.codec.codec = codec;
  settings.codec.level = 3;
  settings.blockSize = 4096;
  settings.threads = 2;
  return Pack(Tree(entries), settings);
}

uint64_t TableSize(const Bytes& payload) { return DecodeHeader(payload).tableSize; }

// ---- refused when opened ----

struct OpenCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  PackErrorKind kind;
};

// Replaces bytes of the table in place (same length) and makes its SHA-256 right again.
void PatchTable(Bytes& payload, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  const uint64_t tableSize = TableSize(payload);
  const auto at = std::search(payload.begin() + kHeaderSize, payload.begin() + std::ptrdiff_t(kHeaderSize + tableSize),
                              from.begin(), from.end());
  ASSERT_NE(at, payload.begin() + std::ptrdiff_t(kHeaderSize + tableSize));
  std::copy(to.begin(), to.end(), at);
  const auto header = EncodeHeader(
      PackHeader{tableSize, tvr::Sha256::Of(std::span(payload).subspan(kHeaderSize, size_t(tableSize)))});
  std::copy(header.begin(), header.end(), payload.begin());
}

void WithTable(Bytes& payload, const std::function<void(PackTable&)>& change) { payload = RewriteTable(payload, change); }

const OpenCase kOpenCases[] = {
    {"short_header", [](Bytes& p) { p.resize(10); }, PackErrorKind::Truncated},
    {"other_magic", [](Bytes& p) { p[0] = 'X'; }, PackErrorKind::NotPack},
    {"other_version", [](Bytes& p) { p[8] = 2; }, PackErrorKind::NotPack},
    {"truncated_table", [](Bytes& p) { p.resize(size_t(kHeaderSize + TableSize(p) / 2)); }, PackErrorKind::Truncated},
    {"table_changed", [](Bytes& p) { p[kHeaderSize + 40] ^= 1; }, PackErrorKind::Corrupt},
    {"blocks_truncated", [](Bytes& p) { p.pop_back(); }, PackErrorKind::Truncated},
    {"bytes_after_blocks", [](Bytes& p) { p.push_back(0); }, PackErrorKind::Corrupt},
    {"table_size_huge", [](Bytes& p) { p[16 + 7] = 0x40; }, PackErrorKind::TooLarge},
    {"file_placed_elsewhere", [](Bytes& p) { WithTable(p, [](PackTable& t) { t.files[3].offset += 1; }); },
     PackErrorKind::Corrupt},
    {"files_beyond_blocks", [](Bytes& p) { WithTable(p, [](PackTable& t) { t.files.back().size += 1; }); },
     PackErrorKind::Corrupt},
    {"bytes_of_no_file", [](Bytes& p) { WithTable(p, [](PackTable& t) { t.files.back().size -= 1; }); },
     PackErrorKind::Corrupt},
    {"unknown_codec", [](Bytes& p) { WithTable(p, [](PackTable& t) { t.blocks[0].codec = Codec(9); }); },
     PackErrorKind::UnsupportedCodec},
    {"unknown_filter", [](Bytes& p) { WithTable(p, [](PackTable& t) { t.blocks[0].filter = Filter(7); }); },
     PackErrorKind::UnsupportedCodec},
    {"dictionary_too_large",
     [](Bytes& p) { WithTable(p, [](PackTable& t) { t.blocks[0].codecParameter = 128u << 20; }); },
     PackErrorKind::TooLarge},
    {"block_too_large",
     [](Bytes& p) { WithTable(p, [](PackTable& t) { t.blocks[0].decodedSize = uint64_t(2) << 30; }); },
     PackErrorKind::TooLarge},
    {"unknown_attribute", [](Bytes& p) { WithTable(p, [](PackTable& t) { t.files[0].attributes = 0x10; }); },
     PackErrorKind::Corrupt},
    {"name_not_utf8", [](Bytes& p) { PatchTable(p, "file100", "file\xC3\x28\x30"); }, PackErrorKind::Corrupt},
    {"name_overlong_utf8", [](Bytes& p) { PatchTable(p, "file100", "file\xC0\xAF" "0"); }, PackErrorKind::Corrupt},
};

class PackRefusedAtOpen : public testing::TestWithParam<OpenCase> {};

TEST_P(PackRefusedAtOpen, WithItsKind) {
  Bytes payload = Payload(Codec::Lzma2);
  ASSERT_NO_THROW(Open(payload));
  GetParam().damage(payload);
  try {
    Open(payload);
    ADD_FAILURE() << "opened";
  } catch (const PackError& e) {
    EXPECT_STREQ(KindName(e.Kind()), KindName(GetParam().kind));
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, PackRefusedAtOpen, testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- refused while extracting ----

struct ExtractCase {
  const char* name;
  Codec codec;
  // Damages the payload; returns the indexes of the files that may be the first to fail.
  std::function<std::vector<size_t>(Bytes&)> damage;
  std::vector<PackErrorKind> kinds;
};

std::vector<size_t> FilesOfBlock(const PackTable& t, uint64_t block) {
  std::vector<size_t> files;
  for (size_t i = 0; i < t.files.size(); ++i) {
    const FileInfo& f = t.files[i];
    uint64_t end = f.offset + f.size, b = f.block;
    while (b < block && end > t.blocks[size_t(b)].decodedSize) end -= t.blocks[size_t(b++)].decodedSize;
    if (f.size > 0 && f.block <= block && b == block) files.push_back(i);
  }
  return files;
}

std::vector<size_t> FlipInBlock(Bytes& p, uint64_t block) {
  const PackArchive archive = Open(p);
  const BlockInfo& b = archive.Table().blocks[size_t(block)];
  p[size_t(archive.BlocksOffset() + b.packedOffset + b.packedSize / 2)] ^= 0x55;
  return FilesOfBlock(archive.Table(), block);
}

// Moves one byte between a block's stated size and its last file's, so the table still adds up.
std::vector<size_t> LieAboutBlock(Bytes& p, uint64_t block, int64_t by) {
  std::vector<size_t> files = FilesOfBlock(Open(p).Table(), block);
  const size_t last = files.back();
  p = RewriteTable(p, [&](PackTable& t) {
    t.blocks[size_t(block)].decodedSize += uint64_t(by);
    t.files[last].size += uint64_t(by);
  });
  return {last};
}

std::vector<PackErrorKind> Damaged() { return {PackErrorKind::BlockDamaged, PackErrorKind::HashMismatch}; }

const ExtractCase kExtractCases[] = {
    {"lzma2_damaged_block", Codec::Lzma2, [](Bytes& p) { return FlipInBlock(p, 2); }, Damaged()},
    {"zstd_damaged_block", Codec::Zstd, [](Bytes& p) { return FlipInBlock(p, 2); }, Damaged()},
    {"lzma2_decodes_short", Codec::Lzma2, [](Bytes& p) { return LieAboutBlock(p, 1, +1); }, {PackErrorKind::BlockDamaged}},
    // Too many bytes: the last file of the block, one byte short of them, fails its check first.
    {"lzma2_decodes_long", Codec::Lzma2, [](Bytes& p) { return LieAboutBlock(p, 1, -1); }, Damaged()},
    {"zstd_decodes_short", Codec::Zstd, [](Bytes& p) { return LieAboutBlock(p, 1, +1); }, {PackErrorKind::BlockDamaged}},
    {"zstd_decodes_long", Codec::Zstd, [](Bytes& p) { return LieAboutBlock(p, 1, -1); }, Damaged()},
    {"wrong_sha256", Codec::Lzma2,
     [](Bytes& p) {
       p = RewriteTable(p, [](PackTable& t) { t.files[7].sha256[5] ^= 1; });
       return std::vector<size_t>{7};
     },
     {PackErrorKind::HashMismatch}},
    {"wrong_sha256_of_a_file_across_blocks", Codec::Zstd,
     [](Bytes& p) {
       const size_t last = Open(p).Table().files.size() - 1;
       p = RewriteTable(p, [&](PackTable& t) { t.files[last].sha256[31] ^= 1; });
       return std::vector<size_t>{last};
     },
     {PackErrorKind::HashMismatch}},
    {"packed_check_only", Codec::Lzma2,
     [](Bytes& p) {
       p = RewriteTable(p, [](PackTable& t) { t.blocks[0].packedCrc32 ^= 1; });
       return FilesOfBlock(Open(p).Table(), 0);
     },
     {PackErrorKind::BlockDamaged}},
};

class PackRefusedInExtraction : public testing::TestWithParam<ExtractCase> {};

TEST_P(PackRefusedInExtraction, FirstFailingFileReportedAndLaterFilesRemoved) {
  const ExtractCase& c = GetParam();
  const Bytes original = Payload(c.codec);
  const PackTable clean = Open(original).Table();
  Bytes payload = original;
  const std::vector<size_t> candidates = c.damage(payload);
  const PackArchive archive = Open(payload);
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    RecordingSink sink;
    std::optional<PackError> error;
    try {
      ExtractAll(archive, u"dest", sink, {}, threads);
    } catch (const PackError& e) {
      error = e;
    }
    ASSERT_TRUE(error.has_value()) << "extracted";
    EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), error->Kind()), c.kinds.end()) << KindName(error->Kind());
    size_t failing = clean.files.size();
    for (size_t i = 0; i < clean.files.size(); ++i) {
      if (clean.files[i].name == error->Name()) failing = i;
    }
    ASSERT_NE(std::find(candidates.begin(), candidates.end(), failing), candidates.end())
        << "failing file: " << tvr::Utf16ToUtf8(error->Name());
    for (size_t i = 0; i < clean.files.size(); ++i) {
      const auto it = sink.files.find(clean.files[i].name);
      if (i < failing) {
        ASSERT_NE(it, sink.files.end()) << i;
        EXPECT_TRUE(it->second.closed);
        EXPECT_EQ(tvr::Sha256::Of(it->second.content), clean.files[i].sha256) << i;
      } else {
        EXPECT_EQ(it, sink.files.end()) << "left behind: " << tvr::Utf16ToUtf8(clean.files[i].name);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, PackRefusedInExtraction, testing::ValuesIn(kExtractCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files in place already (an update's unchanged files) are not written; blocks that hold only
// such files are not even decoded, so a damaged one goes unnoticed, while the rest is checked.
TEST(PackFilesInPlace, AreNotWrittenAndTheirBlocksNotDecoded) {
  const Bytes original = Payload(Codec::Lzma2);
  const PackTable table = Open(original).Table();
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    RecordingSink sink;
    ExtractAll(Open(original), u"dest", sink, {}, threads, [](size_t file) { return file % 2 == 1; });
    for (size_t i = 0; i < table.files.size(); ++i) {
      const auto it = sink.files.find(table.files[i].name);
      if (i % 2 == 1) {
        EXPECT_EQ(it, sink.files.end()) << "written though in place: " << i;
      } else {
        ASSERT_NE(it, sink.files.end()) << i;
        EXPECT_EQ(tvr::Sha256::Of(it->second.content), table.files[i].sha256) << i;
      }
    }

    Bytes damaged = original;
    FlipInBlock(damaged, 2);
    RecordingSink none;
    EXPECT_NO_THROW(ExtractAll(Open(damaged), u"dest", none, {}, threads, [](size_t) { return true; }));
    EXPECT_TRUE(none.files.empty());
    // With one file of the damaged block to write, the damage is found.
    const size_t wanted = FilesOfBlock(table, 2).front();
    RecordingSink one;
    EXPECT_THROW(ExtractAll(Open(damaged), u"dest", one, {}, threads, [&](size_t file) { return file != wanted; }),
                 PackError);
  }
}

}  // namespace
