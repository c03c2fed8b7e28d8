#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "zip/ZipWriter.h"
#include "zip_builder.h"

namespace {

uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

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

class ZipWriterTest : public ::testing::Test {
 protected:
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("zipwriter-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
};

}  // namespace

// The installer's payload form, read back byte by byte from the headers.
TEST_F(ZipWriterTest, HeadersAreInThePayloadForm) {
  const std::string big(100000, 'x');
  {
    std::ofstream(dir_ / "big.txt", std::ios::binary) << big;
  }
  const auto zip = dir_ / "out.zip";
  tvr::zip::ZipWriter w(zip.string());
  const std::string hello = "hello";
  w.AddFile(u"source/web/index.html", {reinterpret_cast<const uint8_t*>(hello.data()), hello.size()});
  w.AddFileFromDisk(u"Ünïcode.txt", (dir_ / "big.txt").string());
  w.AddFile(u"empty.txt", {});
  w.Finish();

  const std::string b = ziptest::ReadFileBytes(zip);
  const size_t eocd = b.size() - 22;
  ASSERT_EQ(ziptest::Get32(b, eocd), 0x06054b50u);
  EXPECT_EQ(U16(b, eocd + 8), 3);   // entries on this disk
  EXPECT_EQ(U16(b, eocd + 10), 3);  // entries
  EXPECT_EQ(U16(b, eocd + 20), 0);  // no comment
  size_t cd = ziptest::Get32(b, eocd + 16);
  EXPECT_EQ(cd + ziptest::Get32(b, eocd + 12), eocd);

  struct Expect {
    std::string name, content;
  };
  const Expect expected[] = {{"source\\web\\index.html", hello}, {"\xC3\x9Cn\xC3\xAF" "code.txt", big}, {"empty.txt", ""}};
  for (const auto& e : expected) {
    ASSERT_EQ(ziptest::Get32(b, cd), 0x02014b50u);
    EXPECT_EQ(U16(b, cd + 4), 20);        // made by 2.0, FAT
    EXPECT_EQ(U16(b, cd + 6), 20);        // needed 2.0
    EXPECT_EQ(U16(b, cd + 8), 1u << 11);  // UTF-8 names, nothing else
    EXPECT_EQ(U16(b, cd + 10), 8);        // deflate
    const uint32_t crc = ziptest::Get32(b, cd + 16), csize = ziptest::Get32(b, cd + 20), size = ziptest::Get32(b, cd + 24);
    const uint16_t nameLen = U16(b, cd + 28);
    EXPECT_EQ(U16(b, cd + 30), 0);  // no extra field
    EXPECT_EQ(U16(b, cd + 32), 0);  // no comment
    EXPECT_EQ(b.substr(cd + 46, nameLen), e.name);
    EXPECT_EQ(size, e.content.size());
    EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), static_cast<uInt>(e.content.size())));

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

TEST_F(ZipWriterTest, SlashSeparatorForPackages) {
  const auto zip = dir_ / "pkg.zip";
  tvr::zip::ZipWriter w(zip.string(), {.separator = u'/'});
  w.AddFile(u"de\\mainui.locbin", {});
  w.Finish();
  const std::string b = ziptest::ReadFileBytes(zip);
  EXPECT_EQ(b.substr(30, 16), "de/mainui.locbin");
}

TEST_F(ZipWriterTest, FailuresAreReported) {
  EXPECT_THROW(tvr::zip::ZipWriter((dir_ / "missing" / "x.zip").string()), std::runtime_error);
  tvr::zip::ZipWriter w((dir_ / "x.zip").string());
  EXPECT_THROW(w.AddFileFromDisk(u"a", (dir_ / "nope").string()), std::runtime_error);
  EXPECT_THROW(w.AddFile(u"", {}), std::invalid_argument);
}
