// The block payload round-trips every codec at several block sizes: empty files, empty folders,
// files running across blocks, blocks holding many files, times and attributes, on one worker
// and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "unit/pack_fixtures.h"

namespace {

using namespace packtest;
using namespace tvr::pack;

struct RoundTripCase {
  const char* name;
  Codec codec;
  bool x86;
  uint64_t blockSize;
  uint32_t window = 0;  // 0: the default dictionary (at most the block)
  uint64_t slice = 0;
};

std::vector<Entry> Entries(uint64_t b) {
  std::vector<Entry> e = {
      {u"bin/tool.exe", Executable(2 * b + 777, 1), 133000000000000001, kAttributeReadOnly},
      {u"bin/lib.dll", Executable(b / 3, 2), 133000000000000002, 0},
      {u"data/big.bin", Content(3 * b + 5, 3), 133000000000000003, kAttributeHidden},
      {u"data/exact.bin", Content(b, 4), 133000000000000004, kAttributeArchive},
      {u"docs/empty.txt", {}, 133000000000000005, 0},
      {u"z/last.zzz", {}, 0, kAttributeReadOnly | kAttributeHidden},
  };
  for (uint32_t i = 0; i < 40; ++i) {
    e.push_back({u"docs/page" + tvr::IntToText(i) + u".txt", Content(10 + i * (b / 400), 100 + i), 133000000000000100ull + i, 0});
  }
  return e;
}

class PackRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PackRoundTrip, EveryFileFolderTimeAndAttributeComesBack) {
  const RoundTripCase& c = GetParam();
  const std::vector<Entry> entries = Entries(c.blockSize);
  SourceTree tree = Tree(entries, {u"empty", u"deep/er/est"});
  OrderForPacking(tree.files);
  PackSettings settings;
  settings.codec.codec = c.codec;
  settings.codec.x86ForExecutables = c.x86;
  settings.codec.level = 3;
  settings.blockSize = c.blockSize;
  settings.codec.window = c.window;
  settings.codec.slice = c.slice;
  settings.threads = 3;
  const Bytes payload = Pack(tree, settings);
  const PackArchive archive = Open(payload);
  const PackTable& table = archive.Table();

  // The shapes this case is for: executables first, a file across blocks, a block of many files.
  ASSERT_EQ(table.files.size(), entries.size());
  EXPECT_TRUE(tvr::StartsWith(table.files[0].name, u"bin/"));
  std::vector<size_t> filesPerBlock(table.blocks.size(), 0);
  bool spans = false;
  for (const FileInfo& f : table.files) {
    if (f.size > 0) ++filesPerBlock[size_t(f.block)];
    spans = spans || f.offset + f.size > table.blocks[size_t(f.block)].decodedSize;
  }
  EXPECT_TRUE(spans);
  EXPECT_GE(*std::max_element(filesPerBlock.begin(), filesPerBlock.end()), 10u);
  for (const BlockInfo& block : table.blocks) {
    EXPECT_EQ(block.codec, c.codec);
    EXPECT_LE(block.decodedSize, c.blockSize);
  }
  EXPECT_EQ(table.blocks[0].filter, c.x86 ? Filter::X86 : Filter::None);
  EXPECT_EQ(table.blocks.back().filter, Filter::None);

  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    RecordingSink sink;
    uint64_t lastDone = 0;
    ExtractAll(archive, u"dest", sink, [&](uint64_t done, uint64_t total) {
      EXPECT_LE(done, total);
      lastDone = done;
    }, threads);
    EXPECT_EQ(sink.files.size(), entries.size());
    for (const Entry& e : entries) {
      const auto it = sink.files.find(e.name);
      ASSERT_NE(it, sink.files.end()) << tvr::Utf16ToUtf8(e.name);
      EXPECT_TRUE(it->second.closed);
      EXPECT_TRUE(it->second.content == e.content) << tvr::Utf16ToUtf8(e.name);
      EXPECT_EQ(it->second.modified, e.modified);
      EXPECT_EQ(it->second.attributes, e.attributes);
    }
    EXPECT_TRUE(sink.folders.count(u"empty") && sink.folders.count(u"deep/er/est"));
    EXPECT_TRUE(sink.folderInfo.count(u"deep/er/est"));
    EXPECT_TRUE(sink.removed.empty());
    if (threads == 1) {
      EXPECT_EQ(lastDone, archive.TotalFileBytes());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, PackRoundTrip,
    testing::Values(RoundTripCase{"lzma2_4k", Codec::Lzma2, false, 4096},
                    RoundTripCase{"lzma2_64k", Codec::Lzma2, false, 65536},
                    RoundTripCase{"lzma2_1m", Codec::Lzma2, false, 1 << 20},
                    // Blocks in slices, each with the dictionary before it preset: one LZMA2
                    // stream per block for the decoder; the last slice shorter.
                    RoundTripCase{"lzma2_1m_slices", Codec::Lzma2, false, 1 << 20, 64 << 10, 300 << 10},
                    RoundTripCase{"lzma2_1m_slices_of_a_dictionary", Codec::Lzma2, false, 1 << 20, 64 << 10, 64 << 10},
                    RoundTripCase{"x86_lzma2_4k", Codec::Lzma2, true, 4096},
                    RoundTripCase{"x86_lzma2_1m", Codec::Lzma2, true, 1 << 20},
                    // The branch filter's state runs through a block: its blocks stay one slice.
                    RoundTripCase{"x86_lzma2_1m_no_slices", Codec::Lzma2, true, 1 << 20, 64 << 10, 64 << 10},
                    RoundTripCase{"zstd_4k", Codec::Zstd, false, 4096},
                    RoundTripCase{"zstd_64k", Codec::Zstd, false, 65536},
                    RoundTripCase{"zstd_1m", Codec::Zstd, false, 1 << 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackRoundTrip, OnlyEmptyFilesAndFoldersNeedNoBlock) {
  const SourceTree tree = Tree({{u"a.txt", {}}, {u"b/c.txt", {}}}, {u"d"});
  const Bytes payload = Pack(tree, PackSettings{});
  const PackArchive archive = Open(payload);
  EXPECT_TRUE(archive.Table().blocks.empty());
  RecordingSink sink;
  ExtractAll(archive, u"dest", sink);
  EXPECT_EQ(sink.files.size(), 2u);
  EXPECT_TRUE(sink.files.count(u"b/c.txt") && sink.files.at(u"b/c.txt").closed);
  EXPECT_TRUE(sink.folders.count(u"d"));
}

// Decoders hold their dictionaries whole: the default worker count keeps them within the budget
// (two of the default 16 MiB), however many processors, and never falls to none.
TEST(PackExtractWorkers, DictionariesWithinTheBudget) {
  struct Case {
    Codec codec;
    std::vector<uint32_t> parameters;  // each block's dictionary bytes, or zstd window log
    unsigned processors, workers;
  };
  const Case cases[] = {
      {Codec::Lzma2, {16u << 20, 16u << 20, 16u << 20}, 15, 2},
      {Codec::Lzma2, {16u << 20}, 1, 1},
      {Codec::Lzma2, {1u << 20, 4u << 20}, 15, 8},  // the largest block decides
      {Codec::Lzma2, {64u << 10}, 4, 4},
      {Codec::Lzma2, {64u << 20}, 15, 1},
      {Codec::Zstd, {24}, 15, 2},
      {Codec::Zstd, {27}, 8, 1},
      {Codec::Lzma2, {}, 6, 6},  // no block to decode
      {Codec::Lzma2, {16u << 20}, 0, 1},
  };
  for (const Case& c : cases) {
    PackTable table;
    for (uint32_t parameter : c.parameters) table.blocks.push_back(BlockInfo{.codec = c.codec, .codecParameter = parameter});
    EXPECT_EQ(DecoderWorkers(table, c.processors), c.workers)
        << "largest parameter " << (c.parameters.empty() ? 0 : *std::max_element(c.parameters.begin(), c.parameters.end()))
        << ", " << c.processors << " processors";
  }
}

TEST(PackOrder, ExecutablesThenExtensionThenName) {
  SourceTree tree = Tree({{u"b.txt", Content(5, 1)},
                          {u"Z.dll", Executable(5, 2)},
                          {u"a.txt", Content(5, 3)},
                          {u"c.css", Content(5, 4)},
                          {u"a.exe", Executable(5, 5)},
                          {u"B.TXT2", Content(5, 6)}});
  OrderForPacking(tree.files);
  std::vector<std::u16string> names;
  for (const auto& f : tree.files) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Z.dll", u"a.exe", u"c.css", u"a.txt", u"b.txt", u"B.TXT2"}));
}

// The writer refuses what the reader would, before it compresses anything.
TEST(PackWriter, RefusesNamesTheReaderWouldRefuse) {
  for (const char16_t* name : {u"../up.txt", u"con.txt", u"a\\b.txt"}) {
    try {
      Pack(Tree({{name, Content(10, 1)}}), PackSettings{});
      ADD_FAILURE() << tvr::Utf16ToUtf8(name);
    } catch (const PackError& e) {
      EXPECT_EQ(e.Kind(), PackErrorKind::UnsafeName);
    }
  }
}

#ifndef _WIN32
// From a real folder to a real folder on the host: times and the read-only bit survive.
TEST(PackRoundTrip, HostFolderKeepsTimesAndReadOnly) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("tavs-pack-test-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "in/sub");
  fs::create_directories(root / "in/empty");
  std::ofstream(root / "in/sub/a.txt") << "alpha";
  std::ofstream(root / "in/b.txt") << "beta";
  const auto when = fs::file_time_type::clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>{
      std::chrono::milliseconds{1614834000678}});  // 2021-03-04 05:00:00.678 UTC
  fs::last_write_time(root / "in/sub/a.txt", when);
  fs::permissions(root / "in/b.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  SourceTree tree = CollectFolder(root / "in");
  OrderForPacking(tree.files);
  WritePackFile(tree, PackSettings{}, root / "p.pack");
  EXPECT_FALSE(fs::exists(root / "p.pack.new"));
  const PackArchive archive = OpenPackFile(tvr::Utf8ToUtf16((root / "p.pack").string()));
  ExtractAll(archive, tvr::Utf8ToUtf16((root / "out").string()), tvr::zip::PlatformFileSink());
  EXPECT_EQ(fs::last_write_time(root / "out/sub/a.txt"), when);
  EXPECT_EQ(fs::status(root / "out/b.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_NE(fs::status(root / "out/sub/a.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_TRUE(fs::is_directory(root / "out/empty"));
  std::ifstream in(root / "out/sub/a.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alpha");
  fs::remove_all(root);
}

TEST(PackWriter, RefusesSymbolicLinks) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("tavs-pack-link-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  std::ofstream(root / "real.txt") << "x";
  fs::create_symlink("real.txt", root / "link.txt");
  EXPECT_THROW(CollectFolder(root), std::runtime_error);
  fs::remove_all(root);
}
#endif

}  // namespace
