// tavs-pack update: from a whole payload of the new version and its base (an installation's
// manifest as the installer writes it, or the previous payload), a payload that carries only the
// files the base lacks or has otherwise, names the removed ones, and identifies the base as the
// installer will (by the installed manifest's files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "UpdatePayload.h"
#include "pack/PackArchive.h"
#include "pack/PackError.h"
#include "pack/PackExtract.h"
#include "pack/UpdateBase.h"
#include "setup/logic/InstallManifest.h"
#include "system/Text.h"
#include "zip/FileSink.h"

namespace {

namespace fs = std::filesystem;
using namespace tvr::pack;

std::string Bytes(size_t size, char seed) {
  std::string s(size, ' ');
  for (size_t i = 0; i < size; ++i) s[i] = char(seed + (i * 7 + i / 13) % 23);
  return s;
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

tvr::Sha256Digest Sha(const std::string& bytes) {
  return tvr::Sha256::Of(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

class UpdatePayload : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tavs-update-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // The base: four files. The new version: one changed, one new, one gone, two kept.
    base_ = {{"app.exe", Bytes(40000, 'a')}, {"lib/kept.dll", Bytes(9000, 'b')}, {"readme.txt", Bytes(300, 'c')},
             {"old/gone.txt", Bytes(50, 'd')}};
    next_ = base_;
    next_.erase("old/gone.txt");
    next_["readme.txt"] = Bytes(310, 'e');
    next_["docs/new.txt"] = Bytes(20, 'f');
    for (const auto& [name, bytes] : base_) Write(root_ / "v1" / name, bytes);
    for (const auto& [name, bytes] : next_) Write(root_ / "v2" / name, bytes);
    PackSettings settings;
    settings.codec.level = 1;
    settings.threads = 2;
    WritePackFile(CollectFolder(root_ / "v1"), settings, root_ / "v1.pack");
    WritePackFile(CollectFolder(root_ / "v2"), settings, root_ / "v2.pack");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The manifest an installation of the base has: its files, the uninstaller and a mapped file too.
  setup::TInstallManifest InstalledManifest() const {
    setup::TInstallManifest m;
    m.product = u"com.example.app";
    m.version = u"1.2.3.4";
    m.folder = u"C:\\Apps\\Example\\";
    for (const auto& [name, bytes] : base_) {
      m.files.push_back({tvr::ReplaceAll(tvr::Utf8ToUtf16(name), u"/", u"\\"), bytes.size(), Sha(bytes)});
    }
    m.files.push_back({u"Uninstall.exe", 5, Sha("12345")});
    return m;
  }

  fs::path root_;
  std::map<std::string, std::string> base_, next_;
};

TEST_F(UpdatePayload, CarriesOnlyWhatChangedFromEitherFormOfTheBase) {
  Write(root_ / "TavsInstall.manifest", setup::FormatManifest(InstalledManifest()));
  const std::vector<tvr::pack::VersionFile> installed = [&] {
    std::vector<VersionFile> files;
    for (const auto& f : InstalledManifest().files) {
      if (f.path != u"Uninstall.exe") files.push_back({f.path, f.size, f.sha256});
    }
    return files;
  }();
  for (const char* base : {"TavsInstall.manifest", "v1.pack"}) {
    SCOPED_TRACE(base);
    PackSettings settings;
    settings.codec.level = 1;
    const UpdateStats stats = WriteUpdatePayload(root_ / "v2.pack", root_ / base, settings, root_ / "update.pack");
    EXPECT_EQ(stats.carried, 2u);
    EXPECT_EQ(stats.fromBase, 2u);
    EXPECT_EQ(stats.removed, 1u);

    const PackArchive update = OpenPackFile(tvr::Utf8ToUtf16((root_ / "update.pack").string()));
    ASSERT_TRUE(IsUpdateTable(update.Table()));
    // The table is the whole new version, each file with its size and SHA-256.
    std::map<std::string, const FileInfo*> listed;
    for (const FileInfo& f : update.Table().files) listed[tvr::Utf16ToUtf8(f.name)] = &f;
    ASSERT_EQ(listed.size(), next_.size());
    for (const auto& [name, bytes] : next_) {
      ASSERT_TRUE(listed.count(name)) << name;
      EXPECT_EQ(listed[name]->sha256, Sha(bytes)) << name;
    }
    // Only the changed and the new file lie in blocks that hold data.
    std::vector<uint8_t> fromBase(update.Table().files.size(), 0);
    for (size_t i = 0; i < fromBase.size(); ++i) {
      const FileInfo& f = update.Table().files[i];
      fromBase[i] = update.Table().blocks[f.block].codec == Codec::Installed;
      EXPECT_EQ(fromBase[i] != 0, base_.count(tvr::Utf16ToUtf8(f.name)) && base_.at(tvr::Utf16ToUtf8(f.name)) == next_.at(tvr::Utf16ToUtf8(f.name)))
          << tvr::Utf16ToUtf8(f.name);
    }
    const fs::path out = root_ / "out";
    fs::remove_all(out);
    ExtractAll(update, tvr::Utf8ToUtf16(out.string()), tvr::zip::PlatformFileSink(), {}, 1,
               [&](size_t file) { return fromBase[file] != 0; });
    std::ifstream readme(out / "readme.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(readme), {}), next_.at("readme.txt"));
    EXPECT_TRUE(fs::exists(out / "docs" / "new.txt"));
    EXPECT_FALSE(fs::exists(out / "app.exe"));

    // The base it names is the installation's, as the installer reads its manifest.
    const BlockInfo& installedBlock = update.Table().blocks.back();
    const UpdateBase named = DecodeUpdateBase(update.Source().Read(update.BlocksOffset() + installedBlock.packedOffset,
                                                                   size_t(installedBlock.packedSize)));
    EXPECT_EQ(named.identity, VersionIdentity(installed));
    EXPECT_EQ(named.removed, std::vector<std::u16string>{u"old/gone.txt"});
    EXPECT_EQ(named.version, std::string(base) == "v1.pack" ? u"" : u"1.2.3.4");
  }
}

// Updates in a row: an update payload names, as a base, the whole version it makes.
TEST_F(UpdatePayload, AnUpdateCanBeTheBaseOfTheNext) {
  PackSettings settings;
  settings.codec.level = 1;
  WriteUpdatePayload(root_ / "v2.pack", root_ / "v1.pack", settings, root_ / "update.pack");
  std::map<std::string, std::string> third = next_;
  third["readme.txt"] = Bytes(320, 'g');
  for (const auto& [name, bytes] : third) Write(root_ / "v3" / name, bytes);
  WritePackFile(CollectFolder(root_ / "v3"), settings, root_ / "v3.pack");
  const UpdateStats stats = WriteUpdatePayload(root_ / "v3.pack", root_ / "update.pack", settings, root_ / "again.pack");
  EXPECT_EQ(stats.carried, 1u);
  EXPECT_EQ(stats.fromBase, 3u);

  const PackArchive again = OpenPackFile(tvr::Utf8ToUtf16((root_ / "again.pack").string()));
  const BlockInfo& installedBlock = again.Table().blocks.back();
  const UpdateBase named = DecodeUpdateBase(
      again.Source().Read(again.BlocksOffset() + installedBlock.packedOffset, size_t(installedBlock.packedSize)));
  std::vector<VersionFile> second;
  for (const auto& [name, bytes] : next_) second.push_back({tvr::Utf8ToUtf16(name), bytes.size(), Sha(bytes)});
  EXPECT_EQ(named.identity, VersionIdentity(second));
}

TEST_F(UpdatePayload, RefusesWhatCannotMakeOne) {
  std::string sealed = setup::FormatManifest(InstalledManifest());
  std::string damaged = sealed;
  damaged[damaged.find("1.2.3.4")] = '9';  // its seal no longer fits
  Write(root_ / "damaged.manifest", damaged);
  Write(root_ / "good.manifest", sealed);
  // Nothing unchanged: every file of the base differs from the new version's.
  setup::TInstallManifest other = InstalledManifest();
  for (auto& f : other.files) f.sha256[0] ^= 1;
  Write(root_ / "other.manifest", setup::FormatManifest(other));
  PackSettings settings;
  settings.codec.level = 1;
  WriteUpdatePayload(root_ / "v2.pack", root_ / "good.manifest", settings, root_ / "update.pack");

  struct Case {
    const char* name;
    fs::path full, base;
  };
  const Case cases[] = {
      {"damaged_manifest", root_ / "v2.pack", root_ / "damaged.manifest"},
      {"nothing_unchanged", root_ / "v2.pack", root_ / "other.manifest"},
      {"update_of_an_update", root_ / "update.pack", root_ / "good.manifest"},
      {"no_base", root_ / "v2.pack", root_ / "missing"},
      {"base_is_no_installer", root_ / "v2.pack", root_ / "v1" / "readme.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_ANY_THROW(WriteUpdatePayload(c.full, c.base, settings, root_ / "refused.pack")) << c.name;
    EXPECT_FALSE(fs::exists(root_ / "refused.pack")) << c.name;
    EXPECT_FALSE(fs::exists(root_ / "refused.pack.work") || fs::exists(root_ / "refused.pack.new")) << c.name;
  }
}

}  // namespace
