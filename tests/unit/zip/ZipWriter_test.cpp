// Writing archives: the payload form byte by byte, times and attributes, folder entries, ZIP64 at
// the edges of the entry count and of entry sizes, failures that leave nothing, and unzip's view.
#include <gtest/gtest.h>
#include <zlib.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "system/Text.h"
#include "zip/ZipArchive.h"
#include "zip/ZipError.h"
#include "zip/ZipWriter.h"
#include "unit/zip_builder.h"

namespace fs = std::filesystem;
using tvr::zip::FileStamp;
using tvr::zip::ZipArchive;
using tvr::zip::ZipWriter;

namespace {

uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint64_t U64(const std::string& b, size_t at) { return ziptest::Get32(b, at) | uint64_t{ziptest::Get32(b, at + 4)} << 32; }

std::string Inflate(const std::string& data, size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class ZipWriterTest : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() /
                  ("zipwriter-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
};

// Bytes of any length that keep only their 64-byte pieces that are not all zero: an archive of
// several GiB of zeros in a few MiB of memory. Written through a stream, read back as a source.
class SparseBytes {
 public:
  void Write(uint64_t at, const char* data, size_t n) {
    static const char zeros[kBlock] = {};
    for (size_t done = 0; done < n;) {
      const uint64_t pos = at + done;
      const size_t step = std::min<size_t>(n - done, kBlock - pos % kBlock);
      // Most writes go past every piece kept so far.
      bool known = !granules_.empty() && granules_.rbegin()->first >= pos / kGranule;
      if (known) {
        const auto first = granules_.lower_bound(pos / kGranule);
        known = first != granules_.end() && first->first * kGranule < pos + step;
      }
      if (known || std::memcmp(data + done, zeros, step) != 0) Put(pos, data + done, step);
      done += step;
    }
    size_ = std::max(size_, at + n);
  }
  void Read(uint64_t at, uint8_t* out, size_t n) const {
    std::memset(out, 0, n);
    for (auto it = granules_.lower_bound(at / kGranule); it != granules_.end() && it->first * kGranule < at + n; ++it) {
      const uint64_t start = std::max(at, it->first * kGranule);
      const uint64_t end = std::min(at + n, (it->first + 1) * kGranule);
      std::memcpy(out + (start - at), it->second.data() + (start - it->first * kGranule), end - start);
    }
  }
  uint64_t Size() const { return size_; }
  size_t Granules() const { return granules_.size(); }

 private:
  static constexpr size_t kBlock = 4096;
  static constexpr uint64_t kGranule = 64;
  void Put(uint64_t pos, const char* data, size_t n) {
    for (size_t i = 0; i < n;) {
      const uint64_t key = (pos + i) / kGranule;
      const size_t in = (pos + i) % kGranule;
      const size_t count = std::min<size_t>(n - i, kGranule - in);
      auto found = !granules_.empty() && granules_.rbegin()->first >= key ? granules_.find(key) : granules_.end();
      if (found == granules_.end()) {
        static const char zeros[kGranule] = {};
        if (std::memcmp(data + i, zeros, count) == 0) {
          i += count;
          continue;
        }
        found = granules_.emplace(key, std::array<char, kGranule>{}).first;
      }
      std::memcpy(found->second.data() + in, data + i, count);
      i += count;
    }
  }
  std::map<uint64_t, std::array<char, kGranule>> granules_;
  uint64_t size_ = 0;
};

class SparseBuffer final : public std::streambuf {
 public:
  explicit SparseBuffer(SparseBytes& bytes) : bytes_(bytes) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    bytes_.Write(pos_, s, static_cast<size_t>(n));
    pos_ += static_cast<uint64_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      const char ch = static_cast<char>(c);
      xsputn(&ch, 1);
    }
    return traits_type::not_eof(c);
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const int64_t base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? static_cast<int64_t>(pos_)
                                                                                    : static_cast<int64_t>(bytes_.Size());
    pos_ = static_cast<uint64_t>(base + off);
    return pos_type(static_cast<off_type>(pos_));
  }
  pos_type seekpos(pos_type p, std::ios_base::openmode) override {
    pos_ = static_cast<uint64_t>(static_cast<off_type>(p));
    return p;
  }

 private:
  SparseBytes& bytes_;
  uint64_t pos_ = 0;
};

class SparseSource final : public tvr::zip::ZipSource {
 public:
  explicit SparseSource(const SparseBytes& bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.Size(); }
  std::span<const uint8_t> Read(uint64_t offset, size_t length) const override {
    if (offset > Size() || length > Size() - offset) throw tvr::zip::ZipError(tvr::zip::ZipErrorKind::Truncated);
    buffer_.resize(length);
    bytes_.Read(offset, buffer_.data(), length);
    return buffer_;
  }
  std::unique_ptr<ZipSource> NewReader() const override { return std::make_unique<SparseSource>(bytes_); }

 private:
  const SparseBytes& bytes_;
  mutable std::vector<uint8_t> buffer_;
};

class CountingSink final : public tvr::zip::ByteSink {
 public:
  void Write(std::span<const uint8_t> bytes) override { total += bytes.size(); }
  uint64_t total = 0;
};

#ifndef _WIN32
size_t PeakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss);
}
#endif

// Where the ZIP64 end record starts, when the archive has one (it precedes a 20-byte locator and
// the 22-byte end record without comment).
std::optional<size_t> Zip64EndRecord(const std::string& b) {
  if (b.size() < 98 || ziptest::Get32(b, b.size() - 42) != 0x07064b50) return std::nullopt;
  return static_cast<size_t>(U64(b, b.size() - 42 + 8));
}

// Bytes that deflate finds matches in, within a piece and across the start of the next: 16 KiB
// runs of words, one in four of random bytes.
std::string Mixed(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  const char* const words[] = {"install ", "window ", "render ", "value ", "return ", "{ ", "} ", "\n"};
  std::string data;
  data.reserve(size);
  for (size_t run = 0; data.size() < size; ++run) {
    const size_t end = std::min(size, data.size() + 16384);
    if (run % 4 == 3) {
      while (data.size() < end) data.push_back(static_cast<char>(rng()));
    } else {
      while (data.size() < end) data += words[rng() % std::size(words)];
      data.resize(std::min(data.size(), end));
    }
  }
  return data;
}

// A stream that keeps no bytes, only where it stands (the writer seeks back to its headers).
class DiscardBuffer final : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    position_ += n;
    end_ = std::max(end_, position_);
    return n;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) xsputn(nullptr, 1);
    return traits_type::not_eof(c);
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? position_ : end_;
    position_ = base + off;
    return position_;
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override { return seekoff(off_type(pos), std::ios_base::beg, which); }

 private:
  off_type position_ = 0;
  off_type end_ = 0;
};

}  // namespace

// The installer's payload form, read back byte by byte from the headers: without a stamp an entry
// has no extra field and the fixed DOS time, so that the same inputs give the same bytes.
TEST_F(ZipWriterTest, HeadersAreInThePayloadForm) {
  const std::string big(100000, 'x');
  {
    std::ofstream(dir_ / "big.txt", std::ios::binary) << big;
  }
  const auto zip = dir_ / "out.zip";
  ZipWriter w(zip.string());
  const std::string hello = "hello";
  w.AddFile(u"source\\web\\index.html", ziptest::Bytes(hello));
  w.AddFileFromDisk(u"Ünïcode.txt", (dir_ / "big.txt").string());
  w.AddFile(u"empty.txt", {});
  w.Finish();

  const std::string b = ziptest::ReadFileBytes(zip);
  const size_t eocd = b.size() - 22;
  ASSERT_EQ(ziptest::Get32(b, eocd), 0x06054b50u);
  EXPECT_FALSE(Zip64EndRecord(b));
  EXPECT_EQ(U16(b, eocd + 8), 3);   // entries on this disk
  EXPECT_EQ(U16(b, eocd + 10), 3);  // entries
  EXPECT_EQ(U16(b, eocd + 20), 0);  // no comment
  size_t cd = ziptest::Get32(b, eocd + 16);
  EXPECT_EQ(cd + ziptest::Get32(b, eocd + 12), eocd);

  struct Expect {
    std::string name, content;
  };
  const Expect expected[] = {{"source/web/index.html", hello}, {"\xC3\x9Cn\xC3\xAF" "code.txt", big}, {"empty.txt", ""}};
  for (const auto& e : expected) {
    ASSERT_EQ(ziptest::Get32(b, cd), 0x02014b50u);
    EXPECT_EQ(U16(b, cd + 4), 20);        // made by 2.0, FAT
    EXPECT_EQ(U16(b, cd + 6), 20);        // needed 2.0
    EXPECT_EQ(U16(b, cd + 8), 1u << 11);  // UTF-8 names, nothing else
    EXPECT_EQ(U16(b, cd + 10), 8);        // deflate
    EXPECT_EQ(U16(b, cd + 12), 12 << 11);                                // the fixed time, 12:00
    EXPECT_EQ(U16(b, cd + 14), ((2026 - 1980) << 9) | (1 << 5) | 1);  // and date, 2026-01-01
    const uint32_t crc = ziptest::Get32(b, cd + 16), csize = ziptest::Get32(b, cd + 20), size = ziptest::Get32(b, cd + 24);
    const uint16_t nameLen = U16(b, cd + 28);
    EXPECT_EQ(U16(b, cd + 30), 0);  // no extra field
    EXPECT_EQ(U16(b, cd + 32), 0);  // no comment
    EXPECT_EQ(ziptest::Get32(b, cd + 38), 0u);  // no attributes
    EXPECT_EQ(b.substr(cd + 46, nameLen), e.name);
    EXPECT_EQ(size, e.content.size());
    EXPECT_EQ(crc, ziptest::Crc(e.content));

    const size_t local = ziptest::Get32(b, cd + 42);
    ASSERT_EQ(ziptest::Get32(b, local), 0x04034b50u);
    EXPECT_EQ(U16(b, local + 4), 20);
    EXPECT_EQ(U16(b, local + 6), 1u << 11);
    EXPECT_EQ(U16(b, local + 8), 8);
    EXPECT_EQ(ziptest::Get32(b, local + 14), crc);
    EXPECT_EQ(ziptest::Get32(b, local + 18), csize);
    EXPECT_EQ(ziptest::Get32(b, local + 22), size);
    EXPECT_EQ(U16(b, local + 28), 0);
    EXPECT_EQ(b.substr(local + 30, nameLen), e.name);
    EXPECT_EQ(Inflate(b.substr(local + 30 + nameLen, csize), size), e.content);
    cd += 46 + nameLen;
  }
  EXPECT_EQ(cd, eocd);
}

// A stamp travels as an NTFS field in both headers (the 100 ns time), the DOS time made from it,
// and the read-only and hidden bits in the external attributes; a folder entry is stored empty.
TEST_F(ZipWriterTest, StampsAndFolderEntries) {
  const uint64_t time = tvr::zip::FileTimeFromUnix(981173107, 123456789);  // 2001-02-03 04:05:07.1234567
  const auto zip = dir_ / "stamped.zip";
  {
    ZipWriter w(zip.string());
    w.AddFile(u"bin\\tool.exe", ziptest::Bytes("MZ"), {time, tvr::zip::kAttributeReadOnly | tvr::zip::kAttributeHidden});
    w.AddFolder(u"logs\\empty\\", {time + 1, tvr::zip::kAttributeHidden});
    w.AddFolder(u"cache", {});
    w.Finish();
  }
  const std::string b = ziptest::ReadFileBytes(zip);
  struct Expect {
    std::string name;
    uint16_t method;
    uint32_t attributes;
    std::string extra;
  };
  const Expect expected[] = {{"bin/tool.exe", 8, 0x03, ziptest::NtfsExtra(time, time, time)},
                             {"logs/empty/", 0, 0x12, ziptest::NtfsExtra(time + 1, time + 1, time + 1)},
                             {"cache/", 0, 0x10, ""}};
  size_t cd = ziptest::Get32(b, b.size() - 22 + 16);
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    const uint16_t nameLen = U16(b, cd + 28), extraLen = U16(b, cd + 30);
    EXPECT_EQ(b.substr(cd + 46, nameLen), e.name);
    EXPECT_EQ(U16(b, cd + 10), e.method);
    EXPECT_EQ(ziptest::Get32(b, cd + 38), e.attributes);
    EXPECT_EQ(b.substr(cd + 46 + nameLen, extraLen), e.extra);
    if (!e.extra.empty()) {
      EXPECT_EQ(U16(b, cd + 12), (4 << 11) | (5 << 5) | 3);         // 04:05:06, in two-second steps
      EXPECT_EQ(U16(b, cd + 14), ((2001 - 1980) << 9) | (2 << 5) | 3);  // 2001-02-03
    }
    const size_t local = ziptest::Get32(b, cd + 42);
    EXPECT_EQ(b.substr(local + 30 + nameLen, U16(b, local + 28)), e.extra);
    if (e.method == 0) {
      EXPECT_EQ(ziptest::Get32(b, cd + 20), 0u);
    }
    cd += 46 + nameLen + extraLen;
  }

  const ZipArchive read = ZipArchive::OpenFile(zip.u16string());
  ASSERT_EQ(read.Entries().size(), 3u);
  EXPECT_EQ(read.Entries()[0].stamp, (FileStamp{time, 0x03}));
  EXPECT_EQ(read.Entries()[1].stamp, (FileStamp{time + 1, 0x02}));
  EXPECT_TRUE(read.Entries()[1].IsFolder());
  EXPECT_TRUE(read.Entries()[2].stamp.Empty());
  EXPECT_EQ(Text(read.ExtractToMemory(read.Entries()[0])), "MZ");
}

// FILETIMEs from Unix times, and the DOS time made of them: two-second steps, 1980 to 2107.
TEST(ZipFileTimes, ConversionsAtTheirEdges) {
  struct Case {
    int64_t seconds;
    uint32_t nanoseconds;
    uint64_t fileTime;
    uint16_t dosDate, dosTime;
  };
  const Case cases[] = {
      {0, 0, 116'444'736'000'000'000, (0 << 9) | (1 << 5) | 1, 0},                   // 1970: before DOS time
      {315'532'800, 0, 119'600'064'000'000'000, (0 << 9) | (1 << 5) | 1, 0},         // 1980-01-01 00:00:00
      {981'173'107, 123'456'789, 126'256'467'071'234'567, (21 << 9) | (2 << 5) | 3,  // 2001-02-03 04:05:07.1234567
       (4 << 11) | (5 << 5) | 3},
      {4'354'819'199, 999'999'999, 159'992'927'999'999'999, (127 << 9) | (12 << 5) | 31,  // 2107-12-31 23:59:59
       (23 << 11) | (59 << 5) | 29},
      {4'354'819'200, 0, 159'992'928'000'000'000, (127 << 9) | (12 << 5) | 31,  // 2108: clamped
       (23 << 11) | (59 << 5) | 29},
      {-11'644'473'600, 0, 1, (0 << 9) | (1 << 5) | 1, 0},  // 1601: the earliest FILETIME there is
      {-20'000'000'000, 0, 1, (0 << 9) | (1 << 5) | 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const uint64_t fileTime = tvr::zip::FileTimeFromUnix(c.seconds, c.nanoseconds);
    EXPECT_EQ(fileTime, c.fileTime);
    const tvr::zip::DosDateTime dos = tvr::zip::DosDateTimeOf(fileTime);
    EXPECT_EQ(dos.date, c.dosDate);
    EXPECT_EQ(dos.time, c.dosTime);
    if (c.fileTime > 1) {
      EXPECT_EQ(tvr::zip::UnixSecondsOf(fileTime), c.seconds);
      EXPECT_EQ(tvr::zip::UnixNanosecondsOf(fileTime), c.nanoseconds / 100 * 100);
    }
  }
}

// From 0xFFFF entries on the count is in a ZIP64 end record (an end record holding 0xFFFF would be
// read as the ZIP64 mark); below, there is none. Each count reads back whole.
TEST(ZipWriterCount, EntryCountEdges) {
  for (const uint32_t count : {0xFFFEu, 0xFFFFu, 0x10000u}) {
    SCOPED_TRACE(count);
    std::stringstream stream;
    {
      ZipWriter w(stream, {.level = 1});
      for (uint32_t i = 0; i < count; ++i) w.AddFile(u"d" + tvr::IntToText(i % 97) + u"/" + tvr::IntToText(i), ziptest::Bytes("x"));
      w.Finish();
    }
    const std::string b = stream.str();
    const std::optional<size_t> zip64 = Zip64EndRecord(b);
    EXPECT_EQ(zip64.has_value(), count >= 0xFFFF);
    EXPECT_EQ(U16(b, b.size() - 22 + 10), std::min<uint32_t>(count, 0xFFFF));
    if (zip64) {
      EXPECT_EQ(ziptest::Get32(b, *zip64), 0x06064b50u);
      EXPECT_EQ(U64(b, *zip64 + 32), count);
    }
    const ZipArchive zip = ZipArchive::OpenMemory(ziptest::Bytes(b));
    ASSERT_EQ(zip.Entries().size(), count);
    EXPECT_EQ(zip.Entries().back().name, u"d" + tvr::IntToText((count - 1) % 97) + u"/" + tvr::IntToText(count - 1));
    EXPECT_EQ(Text(zip.ExtractToMemory(zip.Entries().back())), "x");
  }
}

#ifndef _WIN32  // 12 GiB through the portable code once is enough: on the host, not again under Wine
// Entries of 4 GiB - 1, 4 GiB and 4 GiB + 1 bytes of generated zeros (a sparse file would cost
// the kernel seconds per GiB to read), stored (level 0: their deflated data is larger still, and
// the entries after the first start past 4 GiB). Each
// size and offset that does not fit 32 bits, and only those, is in a ZIP64 field, in both
// headers; the archive reads back with every byte counted and CRC-checked, in bounded memory.
TEST_F(ZipWriterTest, EntrySizesAroundFourGiB) {
  const uint64_t fourGiB = uint64_t{1} << 32;
  const uint64_t sizes[] = {fourGiB - 1, fourGiB, fourGiB + 1};
  const size_t peakBefore = PeakMemoryKiB();
  SparseBytes bytes;
  {
    SparseBuffer buffer(bytes);
    std::ostream out(&buffer);
    ZipWriter w(out, {.level = 0});
    w.AddFile(u"small.txt", ziptest::Bytes("before"));
    for (const uint64_t size : sizes) {
      uint64_t left = size;
      w.AddFileFrom(tvr::Utf8ToUtf16("big/" + std::to_string(size)), size, [&](std::span<uint8_t> buffer) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        std::memset(buffer.data(), 0, n);
        left -= n;
        return n;
      });
    }
    w.AddFile(u"after.txt", ziptest::Bytes("after"));
    w.Finish();
  }
  EXPECT_LT(bytes.Granules(), 1'000'000u) << "kept sparse";

  const ZipArchive zip(std::make_unique<SparseSource>(bytes));
  ASSERT_EQ(zip.Entries().size(), 5u);
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const tvr::zip::ZipEntry& e = zip.Entries()[i + 1];
    SCOPED_TRACE(tvr::Utf16ToUtf8(e.name));
    EXPECT_EQ(e.uncompressedSize, sizes[i]);
    EXPECT_GT(e.compressedSize, sizes[i]);
    EXPECT_EQ(e.localHeaderOffset >= 0xFFFFFFFF, i > 0);
    // The local header: both sizes marked, and in its ZIP64 field; version 4.5.
    std::vector<uint8_t> local(30 + e.storedNameSize + 20);
    bytes.Read(e.localHeaderOffset, local.data(), local.size());
    const std::string h(local.begin(), local.end());
    EXPECT_EQ(U16(h, 4), 45);
    EXPECT_EQ(ziptest::Get32(h, 18), 0xFFFFFFFFu);
    EXPECT_EQ(ziptest::Get32(h, 22), 0xFFFFFFFFu);
    const size_t extra = 30 + e.storedNameSize;
    EXPECT_EQ(U16(h, extra), 0x0001);
    EXPECT_EQ(U16(h, extra + 2), 16);
    EXPECT_EQ(U64(h, extra + 4), sizes[i]);
    EXPECT_EQ(U64(h, extra + 12), e.compressedSize);
    CountingSink sink;
    zip.Extract(e, sink);
    EXPECT_EQ(sink.total, sizes[i]);
  }
  EXPECT_EQ(Text(zip.ExtractToMemory(zip.Entries()[0])), "before");
  EXPECT_EQ(Text(zip.ExtractToMemory(zip.Entries()[4])), "after");
  EXPECT_GT(zip.Entries()[4].localHeaderOffset, 3 * fourGiB);
  // Past 4 GiB, the directory's offset is in a ZIP64 end record too.
  std::vector<uint8_t> end(98);
  bytes.Read(bytes.Size() - end.size(), end.data(), end.size());
  EXPECT_TRUE(Zip64EndRecord(std::string(end.begin(), end.end())));
  EXPECT_LT(PeakMemoryKiB() - peakBefore, 512u * 1024) << "12 GiB went through bounded buffers";
}
#endif

// A file's bytes are deflated in pieces of 1 MiB, on any number of threads: the archive is the same
// bytes whatever the count (0: one per processor) and however a reader's bytes come, the pieces
// join into one stream that reads back whole and CRC-checked, and each piece starts with the window
// before it: at level 9 no entry is more than 1 % larger than one deflate stream of its bytes (a
// 20 KiB block repeated over 3 MiB would be 40 KB larger with pieces that start afresh). Sizes
// around the piece; a folder between files; level 0 too, whose stored blocks zlib sizes by its room.
TEST_F(ZipWriterTest, ThreadsWriteTheSameBytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  struct Case {
    std::u16string name;
    std::string data;
    size_t readStep;  // 0: given whole (AddFile); else read in steps of this many bytes
  };
  const std::string block = ziptest::RandomBytes(20000, 7);
  std::string repeated;
  while (repeated.size() < 3 * kMiB) repeated += block;
  const Case cases[] = {
      {u"empty.txt", "", 0},
      {u"one.txt", "1", 0},
      {u"a/under.bin", Mixed(kMiB - 1, 1), 0},
      {u"a/piece.bin", Mixed(kMiB, 2), 7001},
      {u"a/over.bin", Mixed(kMiB + 1, 3), 0},
      {u"b/two.bin", Mixed(2 * kMiB, 4), 65536},
      {u"b/more.bin", Mixed(3 * kMiB + 12345, 5), 999},
      {u"b/repeated.bin", repeated, kMiB / 3},
  };
  const auto write = [&](unsigned threads, int level) {
    std::stringstream out;
    ZipWriter w(out, {.level = level, .threads = threads});
    for (const Case& c : cases) {
      if (c.name == u"b/two.bin") w.AddFolder(u"empty", {});
      if (c.readStep == 0) {
        w.AddFile(c.name, ziptest::Bytes(c.data));
        continue;
      }
      size_t at = 0;
      // Sizes given too small: the header gets its ZIP64 room only for large entries anyway.
      w.AddFileFrom(c.name, c.data.size() / 2, [&](std::span<uint8_t> buffer) {
        const size_t n = std::min({buffer.size(), c.readStep, c.data.size() - at});
        std::memcpy(buffer.data(), c.data.data() + at, n);
        at += n;
        return n;
      });
    }
    w.Finish();
    return out.str();
  };
  for (const int level : {9, 0}) {
    SCOPED_TRACE(level);
    const std::string one = write(1, level);
    for (const unsigned threads : {2u, 7u, 0u}) {
      SCOPED_TRACE(threads);
      EXPECT_TRUE(write(threads, level) == one) << "differs from the one-thread archive";
    }
    const ZipArchive zip = ZipArchive::OpenMemory(ziptest::Bytes(one));
    ASSERT_EQ(zip.Entries().size(), std::size(cases) + 1);
    size_t i = 0;
    for (const tvr::zip::ZipEntry& e : zip.Entries()) {
      if (e.IsFolder()) {
        EXPECT_EQ(e.name, u"empty/");
        continue;
      }
      const Case& c = cases[i++];
      SCOPED_TRACE(tvr::Utf16ToUtf8(c.name));
      EXPECT_EQ(e.name, c.name);
      EXPECT_EQ(e.crc32, ziptest::Crc(c.data));
      EXPECT_TRUE(Text(zip.ExtractToMemory(e)) == c.data);
      if (level == 9) {
        uLongf whole = compressBound(static_cast<uLong>(c.data.size()));
        std::string zlib(whole, '\0');
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(zlib.data()), &whole, reinterpret_cast<const Bytef*>(c.data.data()),
                            static_cast<uLong>(c.data.size()), 9), Z_OK);
        EXPECT_LE(e.compressedSize, (whole - 6) * 101 / 100 + 16) << "one stream: " << whole - 6;  // less zlib's 6 bytes
      }
    }
  }
}

// A writer that does not finish removes its file: a missing input, a name no entry holds, an
// archive that would pass its size limit. Names are checked before anything of the entry is written.
TEST_F(ZipWriterTest, FailuresLeaveNoArchive) {
  EXPECT_THROW(ZipWriter((dir_ / "missing" / "x.zip").string()), std::runtime_error);
  const fs::path zip = dir_ / "x.zip";
  {
    ZipWriter w(zip.string());
    EXPECT_THROW(w.AddFileFromDisk(u"a", (dir_ / "nope").string()), std::runtime_error);
    EXPECT_THROW(w.AddFile(u"", {}), std::invalid_argument);
    EXPECT_TRUE(fs::exists(zip));
  }
  EXPECT_FALSE(fs::exists(zip));

  const std::u16string longName(70000, u'n');
  EXPECT_THROW(tvr::zip::CheckEntryName(longName), std::invalid_argument);
  EXPECT_NO_THROW(tvr::zip::CheckEntryName(std::u16string(65535, u'n')));
  EXPECT_THROW(tvr::zip::CheckEntryName(std::u16string(65535, u'n'), true), std::invalid_argument);
  {
    ZipWriter w(zip.string());
    w.AddFile(u"first", ziptest::Bytes("1"));
    const auto before = fs::file_size(zip);
    try {
      w.AddFile(longName, ziptest::Bytes("2"));
      ADD_FAILURE() << "a name of 70,000 bytes was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("70,000 bytes"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::file_size(zip), before);
  }
  EXPECT_FALSE(fs::exists(zip));

  {
    ZipWriter w(zip.string(), {.sizeLimit = 200000});
    w.AddFile(u"fits.bin", ziptest::Bytes(ziptest::RandomBytes(150000, 1)));
    try {
      w.AddFile(u"too/much.bin", ziptest::Bytes(ziptest::RandomBytes(100000, 2)));
      ADD_FAILURE() << "the archive passed its limit";
    } catch (const tvr::zip::ZipSizeLimitError& e) {
      EXPECT_EQ(e.Entry(), u"too/much.bin");
      EXPECT_EQ(e.Limit(), 200000u);
      EXPECT_STREQ(e.what(), "The archive would pass its limit of 200,000 bytes at \"too/much.bin\"");
    }
    EXPECT_LE(fs::file_size(zip), 200000u);
  }
  EXPECT_FALSE(fs::exists(zip));
}

// With threads, a failure comes out in archive order, at the entry's own call or a later one
// (Finish at the latest): the same entry passes the size limit as on one thread, a reader that
// fails in the middle of an entry fails its call, the writer then takes nothing more, and the
// file is removed either way.
TEST_F(ZipWriterTest, FailuresOnThreads) {
  const fs::path zip = dir_ / "x.zip";
  std::u16string named[2];
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    {
      ZipWriter w(zip.string(), {.sizeLimit = 3'000'000, .threads = threads});
      try {
        for (int i = 0; i < 40; ++i) w.AddFile(u"f" + tvr::IntToText(i), ziptest::Bytes(ziptest::RandomBytes(300000, i)));
        w.Finish();
        ADD_FAILURE() << "the archive passed its limit";
      } catch (const tvr::zip::ZipSizeLimitError& e) {
        named[threads == 1 ? 0 : 1] = e.Entry();
      }
      EXPECT_LE(fs::file_size(zip), 3'000'000u);
    }
    EXPECT_FALSE(fs::exists(zip));

    {
      ZipWriter w(zip.string(), {.threads = threads});
      w.AddFile(u"first", ziptest::Bytes(Mixed(2'500'000, 1)));
      size_t given = 0;
      EXPECT_THROW(w.AddFileFrom(u"broken", 4'000'000, [&](std::span<uint8_t> buffer) -> size_t {
        if (given >= 1'500'000) throw std::runtime_error("Cannot read broken");
        std::memset(buffer.data(), 'b', buffer.size());
        given += buffer.size();
        return buffer.size();
      }), std::runtime_error);
      EXPECT_THROW(w.AddFile(u"after", ziptest::Bytes("x")), std::logic_error);
      EXPECT_THROW(w.Finish(), std::logic_error);
    }
    EXPECT_FALSE(fs::exists(zip));
  }
  EXPECT_EQ(named[0].substr(0, 1), u"f");  // an entry, not the directory
  EXPECT_EQ(named[1], named[0]);
}

#ifndef _WIN32
// Threads hold a bounded queue of pieces: 512 MiB that do not compress, in four entries, go through
// eight threads with less than 96 MiB of memory added.
TEST_F(ZipWriterTest, ThreadsHoldBoundedMemory) {
  const std::string random = ziptest::RandomBytes((1u << 20) + 13, 3);
  const size_t peakBefore = PeakMemoryKiB();
  DiscardBuffer discard;
  std::ostream out(&discard);
  ZipWriter w(out, {.level = 1, .threads = 8});
  const uint64_t size = uint64_t{128} << 20;
  for (int i = 0; i < 4; ++i) {
    uint64_t left = size;
    size_t at = 0;
    w.AddFileFrom(u"big" + tvr::IntToText(i), size, [&](std::span<uint8_t> buffer) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>({left, buffer.size(), random.size() - at}));
      std::memcpy(buffer.data(), random.data() + at, n);
      at = (at + n) % random.size();
      left -= n;
      return n;
    });
  }
  w.Finish();
  EXPECT_GT(out.tellp(), 4 * static_cast<std::streamoff>(size));
  EXPECT_LT(PeakMemoryKiB() - peakBefore, 96u * 1024) << "the pieces in flight are bounded";
}
#endif

// Another archive's entries go in as they are: names, stamps, folders and bytes.
TEST_F(ZipWriterTest, EntriesOfAnotherArchive) {
  const uint64_t time = tvr::zip::FileTimeFromUnix(1'700'000'000, 500);
  std::stringstream first, second;
  {
    ZipWriter w(first);
    w.AddFile(u"a/b.txt", ziptest::Bytes(std::string(300000, 'b')), {time, tvr::zip::kAttributeReadOnly});
    w.AddFolder(u"empty", {time, tvr::zip::kAttributeHidden});
    w.Finish();
  }
  const std::string firstBytes = first.str();
  const ZipArchive source = ZipArchive::OpenMemory(ziptest::Bytes(firstBytes));
  {
    ZipWriter w(second);
    for (const auto& e : source.Entries()) w.AddEntry(source, e);
    w.Finish();
  }
  const std::string secondBytes = second.str();
  const ZipArchive copy = ZipArchive::OpenMemory(ziptest::Bytes(secondBytes));
  ASSERT_EQ(copy.Entries().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(copy.Entries()[i].name, source.Entries()[i].name);
    EXPECT_EQ(copy.Entries()[i].stamp, source.Entries()[i].stamp);
    EXPECT_EQ(copy.ExtractToMemory(copy.Entries()[i]), source.ExtractToMemory(source.Entries()[i]));
  }
  EXPECT_TRUE(copy.Entries()[1].IsFolder());
}

#ifndef _WIN32
// What Info-ZIP's unzip makes of our archives (folders, stamps, ZIP64, an entry of several
// pieces deflated on threads): every entry tests good, and no warning about backslashes.
TEST_F(ZipWriterTest, UnzipTestsOurArchives) {
  if (std::system("unzip -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  for (const uint32_t count : {3u, 0x10000u}) {
    SCOPED_TRACE(count);
    const fs::path zip = dir_ / ("t" + std::to_string(count) + ".zip");
    {
      ZipWriter w(zip.string(), {.level = 1, .threads = 3});
      w.AddFile(u"pieces.bin", ziptest::Bytes(Mixed(3'500'000, 9)));
      w.AddFolder(u"empty\\folder", {tvr::zip::FileTimeFromUnix(1'600'000'000, 0), tvr::zip::kAttributeHidden});
      for (uint32_t i = 0; i < count; ++i) {
        w.AddFile(u"sub\\dir\\f" + tvr::IntToText(i) + u".txt", ziptest::Bytes("text " + std::to_string(i)),
                  {tvr::zip::FileTimeFromUnix(1'600'000'000 + i, 0), i % 2 ? tvr::zip::kAttributeReadOnly : 0u});
      }
      w.Finish();
    }
    const fs::path log = dir_ / "unzip.log";
    const int status = std::system(("unzip -t " + zip.string() + " >" + log.string() + " 2>&1").c_str());
    const std::string output = ziptest::ReadFileBytes(log);
    EXPECT_EQ(status, 0) << output.substr(0, 2000);
    EXPECT_EQ(output.find("backslash"), std::string::npos) << output.substr(0, 2000);
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
  }
}
#endif
