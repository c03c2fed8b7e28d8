// The block writer's threads: the payload is the same bytes on any number of them, they stay
// within the memory budget, and a slice that does not compress goes through its temporary file.
#include <gtest/gtest.h>

#include "unit/pack_fixtures.h"

namespace {

using namespace packtest;
using namespace tvr::pack;

// Bytes no codec can shrink, so that a slice's packed bytes pass what it holds in memory.
Bytes Noise(size_t size, uint32_t seed) {
  Bytes data(size);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (uint8_t& b : data) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    b = uint8_t(x >> 24);
  }
  return data;
}

SourceTree Files() {
  SourceTree tree = Tree({{u"bin/a.dll", Executable(700'000, 1)},
                          {u"bin/b.dll", Executable(900'000, 2)},
                          {u"data/one.txt", Content(1'300'000, 3)},
                          {u"data/two.txt", Content(250'000, 4)},
                          {u"data/three.txt", Content(2'100'000, 5)}});
  OrderForPacking(tree.files);
  return tree;
}

PackSettings Sliced(unsigned threads) {
  PackSettings settings;
  settings.codec.level = 6;
  settings.codec.window = 128 << 10;
  settings.codec.slice = 256 << 10;
  settings.blockSize = 1 << 20;
  settings.threads = threads;
  return settings;
}

TEST(PackWriterThreads, SameBytesOnOneThreadAndOnFour) {
  const SourceTree tree = Files();
  // Blocks of several slices each, so that the threads share blocks and not only take turns.
  ASSERT_GT(ShapeBlock(Sliced(1).codec, 1 << 20, false).sliceStarts.size(), 2u);
  for (bool x86 : {false, true}) {
    SCOPED_TRACE(x86);
    PackSettings one = Sliced(1), four = Sliced(4);
    one.codec.x86ForExecutables = four.codec.x86ForExecutables = x86;
    const Bytes a = Pack(tree, one);
    const Bytes b = Pack(tree, four);
    EXPECT_TRUE(a == b) << a.size() << " against " << b.size() << " bytes";
    RecordingSink sink;
    ExtractAll(Open(b), u"dest", sink, {}, 3);
    for (const SourceFile& f : tree.files) EXPECT_TRUE(sink.files.at(f.name).content == *f.content) << tvr::Utf16ToUtf8(f.name);
  }
}

TEST(PackWriterThreads, NoMoreEncodersThanTheBudgetHolds) {
  const SourceTree tree = Files();
  const uint64_t one = SliceEncoderMemory(ShapeBlock(Sliced(1).codec, 1 << 20, false), 6);
  const uint64_t waiting = 2 * (256 << 10) * 65 / 64;  // two finished slices waiting their turn
  struct Case {
    uint64_t budget;
    unsigned threads, expected;
  };
  const Case cases[] = {
      {waiting + 3 * one + one / 2, 8, 3},
      {waiting + 3 * one, 8, 3},
      {waiting + 3 * one - 1, 8, 2},
      {waiting + 3 * one, 2, 2},  // the thread count asked for is the other limit
      {1, 8, 1},                  // never none
  };
  for (const Case& c : cases) {
    PackSettings settings = Sliced(c.threads);
    settings.memoryBudget = c.budget;
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    EXPECT_EQ(WritePack(tree, settings, out).threads, c.expected) << c.budget << " bytes, " << c.threads << " threads";
  }
}

TEST(PackWriterThreads, SlicesLargerThanTheyHoldComeBackWhole) {
  // Two blocks of 6 MiB of noise: each slice packs to more than it keeps in memory.
  SourceTree tree = Tree({{u"noise/a.bin", Noise(6 << 20, 1)}, {u"noise/b.bin", Noise(6 << 20, 2)},
                          {u"text.txt", Content(100'000, 3)}});
  OrderForPacking(tree.files);
  PackSettings settings;
  settings.codec.level = 0;
  settings.codec.window = 1 << 20;
  settings.codec.slice = 5 << 20;
  settings.blockSize = 6 << 20;
  settings.threads = 3;
  ASSERT_GT(ShapeBlock(settings.codec, 6 << 20, false).sliceStarts.size(), 1u);
  const Bytes payload = Pack(tree, settings);
  const PackArchive archive = Open(payload);
  ASSERT_GT(archive.Table().blocks[0].packedSize, PackedSlice::kHeld);
  RecordingSink sink;
  ExtractAll(archive, u"dest", sink, {}, 2);
  for (const SourceFile& f : tree.files) EXPECT_TRUE(sink.files.at(f.name).content == *f.content) << tvr::Utf16ToUtf8(f.name);
  settings.threads = 1;
  EXPECT_TRUE(Pack(tree, settings) == payload);
}

}  // namespace
