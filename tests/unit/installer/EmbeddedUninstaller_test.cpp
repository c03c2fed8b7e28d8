// The uninstaller the installer carries as a one-file block payload: read as the build writes it
// (LZMA2 behind the x86 filter), and never written out when the payload or its data is damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "installer/logic/EmbeddedUninstaller.h"
#include "pack/PackError.h"
#include "system/Sha256.h"
#include "unit/pack_fixtures.h"
#include "unit/zip_builder.h"

namespace fs = std::filesystem;
using installer::TEmbeddedUninstaller;
using packtest::Bytes;

namespace {

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

Bytes ReadBytes(const fs::path& p) {
  const std::string s = ziptest::ReadFileBytes(p);
  return Bytes(s.begin(), s.end());
}

class EmbeddedUninstaller : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() /
                  ("embedded-uninstaller-" + std::to_string(::getpid()) + "-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  // Like a program: a PE start, parts that compress and parts that do not.
  Bytes program_ = [] {
    Bytes p = packtest::Executable(100000, 7);
    const std::string random = ziptest::RandomBytes(150000, 19);
    p.insert(p.end(), random.begin(), random.end());
    p.resize(p.size() + 60000, 0);
    return p;
  }();
  Bytes payload_;

  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // As the build makes it: the one file, the x86 filter on (it is an executable).
    tvr::pack::PackSettings settings;
    settings.codec.x86ForExecutables = true;
    payload_ = packtest::Pack(packtest::Tree({{u"Uninstall.exe", program_}}), settings);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Target() const { return dir_ / "Uninstall.exe"; }
};

TEST_F(EmbeddedUninstaller, GivesSizeAndSha256AndWritesTheSameBytes) {
  ASSERT_LT(payload_.size(), program_.size() * 3 / 4) << "carried compressed";
  ASSERT_EQ(packtest::Open(payload_).Table().blocks.at(0).filter, tvr::pack::Filter::X86);
  const TEmbeddedUninstaller uninstaller(payload_);
  EXPECT_EQ(uninstaller.Size(), program_.size());
  EXPECT_EQ(uninstaller.Sha256(), tvr::Sha256::Of(program_));
  // Written under another name than the payload's, replacing what is there.
  const fs::path other = dir_ / "uninstaller_temp.exe";
  WriteFile(other, "an older, longer uninstaller that is replaced" + std::string(400000, 'x'));
  uninstaller.WriteTo(other.u16string());
  EXPECT_TRUE(ReadBytes(other) == program_);
  EXPECT_FALSE(fs::exists(Target())) << "nothing written where extraction alone would put it";
  EXPECT_TRUE(uninstaller.Bytes() == program_);
}

struct Damage {
  const char* name;
  std::function<Bytes(const Bytes& payload)> apply;
};

TEST_F(EmbeddedUninstaller, DamagedPayloadIsRefusedAndNoFileStays) {
  using tvr::pack::PackTable;
  const Damage damages[] = {
      {"flipped bytes in the middle of the block",
       [](Bytes p) {
         for (size_t i = 0; i < 8; ++i) p[p.size() - 40000 + i] ^= 0xFF;
         return p;
       }},
      {"the table's SHA-256 of the file changed",
       [](const Bytes& p) { return packtest::RewriteTable(p, [](PackTable& t) { t.files[0].sha256[5] ^= 1; }); }},
      {"a byte of the table changed (its SHA-256 in the header no longer fits)",
       [](Bytes p) {
         p[tvr::pack::kHeaderSize + 3] ^= 0x40;
         return p;
       }},
      {"payload cut short", [](const Bytes& p) { return Bytes(p.begin(), p.begin() + std::ptrdiff_t(p.size() / 2)); }},
      {"not a payload", [this](const Bytes&) { return program_; }},
      {"its one file under another name",
       [](const Bytes& p) { return packtest::RewriteTable(p, [](PackTable& t) { t.files[0].name = u"Setup.exe"; }); }},
      {"a second file beside it",
       [this](const Bytes&) {
         return packtest::Pack(packtest::Tree({{u"Uninstall.exe", program_}, {u"extra.txt", packtest::Content(100, 1)}}),
                               tvr::pack::PackSettings{});
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const Bytes damaged = damage.apply(payload_);
    WriteFile(Target(), "previous");
    EXPECT_THROW(TEmbeddedUninstaller(damaged).WriteTo(Target().u16string()), tvr::pack::PackError);
    EXPECT_FALSE(fs::exists(Target()) && ziptest::ReadFileBytes(Target()) != "previous") << "a bad file was written";
    EXPECT_THROW((void)TEmbeddedUninstaller(damaged).Bytes(), tvr::pack::PackError);
  }
}

}  // namespace
