// The uninstaller the installer carries as a one-entry ZIP: read as the build writes it, and
// never written out when the archive or its data is damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "installer/logic/EmbeddedUninstaller.h"
#include "zip/ZipError.h"
#include "zip/ZipWriter.h"
#include "unit/zip_builder.h"

namespace fs = std::filesystem;
using installer::TEmbeddedUninstaller;

namespace {

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class EmbeddedUninstaller : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("embedded-uninstaller-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()
                                                                                        ->current_test_info()
                                                                                        ->name()));
  // Like a program: parts that compress and parts that do not, over several deflate blocks.
  std::string program_ = std::string(100000, 'M') + ziptest::RandomBytes(150000, 19) + std::string(60000, '\0');
  std::string archive_;

  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // As the build makes it: our writer, level 9, the one entry.
    const fs::path zip = dir_ / "uninstaller.zip";
    tvr::zip::ZipWriterOptions options;
    options.level = 9;
    tvr::zip::ZipWriter writer(zip.string(), options);
    writer.AddFile(u"Uninstall.exe", ziptest::Bytes(program_));
    writer.Finish();
    archive_ = ziptest::ReadFileBytes(zip);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Target() const { return dir_ / "Uninstall.exe"; }
};

TEST_F(EmbeddedUninstaller, GivesSizeAndCrcAndWritesTheSameBytes) {
  ASSERT_LT(archive_.size(), program_.size() * 3 / 4) << "carried compressed";
  const TEmbeddedUninstaller uninstaller(ziptest::Bytes(archive_));
  EXPECT_EQ(uninstaller.Size(), program_.size());
  EXPECT_EQ(uninstaller.Crc32(), ziptest::Crc(program_));
  WriteFile(Target(), "an older, longer uninstaller that is replaced" + std::string(400000, 'x'));
  uninstaller.WriteTo(Target().u16string());
  EXPECT_TRUE(ziptest::ReadFileBytes(Target()) == program_);
}

struct Damage {
  const char* name;
  std::function<std::string(const std::string& archive)> apply;
};

TEST_F(EmbeddedUninstaller, DamagedArchiveIsRefusedAndNoFileStays) {
  // The local header is 30 bytes and the name; the central directory starts at the offset the
  // end record (the last 22 bytes) gives.
  const size_t data = 30 + std::string("Uninstall.exe").size();
  const size_t directory = ziptest::Get32(archive_, archive_.size() - 22 + 16);
  const Damage damages[] = {
      {"flipped byte in the compressed data",
       [&](std::string a) {
         a[data + (directory - data) / 2] ^= 0x01;
         return a;
       }},
      {"flipped byte in the central directory's CRC-32",
       [&](std::string a) {
         a[directory + 16] ^= 0x80;
         return a;
       }},
      {"archive cut in half", [&](std::string a) { return a.substr(0, a.size() / 2); }},
      {"not an archive", [&](std::string) { return program_; }},
      {"no entry of that name",
       [&](std::string) { return ziptest::Build({ziptest::Deflated("Setup.exe", program_)}); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const std::string damaged = damage.apply(archive_);
    WriteFile(Target(), "previous");
    EXPECT_THROW(TEmbeddedUninstaller(ziptest::Bytes(damaged)).WriteTo(Target().u16string()), tvr::zip::ZipError);
    EXPECT_FALSE(fs::exists(Target()) && ziptest::ReadFileBytes(Target()) != "previous") << "a bad file was written";
  }
}

}  // namespace
