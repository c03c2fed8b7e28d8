// What a build takes from a product: the payload archive follows the folder (and only rewrites
// itself when the folder changed), the licence is carried as UTF-16LE, the resource script
// names the licence and the resource map, and the icon is the product's or the default.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "BuildFiles.h"
#include "pack/PackArchive.h"
#include "system/Text.h"
#include "zip/ZipArchive.h"

namespace fs = std::filesystem;
using namespace tavs::product;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class BuildFilesTest : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("tavs-build-files-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path out_ = dir_ / "out";

  void SetUp() override {
    fs::remove_all(dir_);
    WriteFile(dir_ / "files/App.exe", "MZ program");
    WriteFile(dir_ / "files/docs/deep/Ελληνικά.txt", "text");
    WriteFile(dir_ / "licence.txt", "\xEF\xBB\xBFOne\r\nTwo: \xC3\xA9\n");
    WriteFile(dir_ / "logo.png", std::string("\x89PNG\r\n\x1a\n", 8));
    WriteFile(dir_ / "defaults.ini", "[x]\n");
    WriteFile(dir_ / "default.ico", std::string("\0\0\1\0\1\0default", 14));
    WriteFile(dir_ / "product.json", R"({
      "ProgramName": "App", "CompleteName": "App", "ProgramDescription": "", "PublisherName": "Pub",
      "AppVersion": "1.2.3.4", "HelpLink": "", "SupportLink": "", "UpdateLink": "",
      "ModelID": "", "ModelIcon": "", "IconReference": "", "AppShowInSettings": false, "UnregisterOnUninstall": false,
      "ExecutableTemplate": "%installdir%\\App.exe", "AppDataTemplate": "%APPDATA%\\App",
      "InstallRootAll": "%PROGRAMFILES%\\App", "InstallRootUser": "%LOCALAPPDATA%\\App",
      "AppProcessNames": ["App.exe"], "HasLicence": true, "CustomPathAllowed": true, "AppModelIdPresent": false,
      "Payload": "files", "Licence": "licence.txt", "Logo": "logo.png", "License": "Proprietary", "Compression": "zip",
      "ResourceMap": [{"file": "defaults.ini", "destination": "%installdir%\\config\\defaults.ini"}]
    })");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Generate() {
    const TReadResult r = ReadProduct(dir_ / "product.json");
    ASSERT_EQ(r.errors, std::vector<std::string>{});
    WriteBuildFiles(r.product, out_, false, dir_ / "default.ico");
    WritePayloadFiles(r.product, out_);
  }

  std::map<std::u16string, std::string> PayloadEntries() {
    std::map<std::u16string, std::string> entries;
    const auto zip = tvr::zip::ZipArchive::OpenFile(tvr::Utf8ToUtf16((out_ / "payload.bin").string()));
    for (const auto& e : zip.Entries()) {
      const auto bytes = zip.ExtractToMemory(e);
      entries[e.name] = std::string(bytes.begin(), bytes.end());
    }
    return entries;
  }
};

TEST_F(BuildFilesTest, PayloadFollowsTheFolder) {
  Generate();
  EXPECT_EQ(PayloadEntries(), (std::map<std::u16string, std::string>{{u"App.exe", "MZ program"},
                                                                     {u"docs/deep/Ελληνικά.txt", "text"}}));
  // Unchanged: the same archive; a changed, an added and a removed file: a new one.
  const std::string first = ReadAll(out_ / "payload.bin");
  Generate();
  EXPECT_EQ(ReadAll(out_ / "payload.bin"), first);
  WriteFile(dir_ / "files/App.exe", "MZ program, version 2");
  WriteFile(dir_ / "files/new.txt", "new");
  fs::remove(dir_ / "files/docs/deep/Ελληνικά.txt");
  Generate();
  EXPECT_EQ(PayloadEntries(), (std::map<std::u16string, std::string>{
                                  {u"App.exe", "MZ program, version 2"}, {u"docs/deep/", ""}, {u"new.txt", "new"}}));
  // A file's time or attributes changed: a new archive as well.
  const std::string before = ReadAll(out_ / "payload.bin");
  fs::permissions(dir_ / "files/new.txt", fs::perms::owner_read);
  Generate();
  EXPECT_NE(ReadAll(out_ / "payload.bin"), before);
  const auto zip = tvr::zip::ZipArchive::OpenFile(tvr::Utf8ToUtf16((out_ / "payload.bin").string()));
  EXPECT_EQ(zip.Find(u"new.txt")->stamp.attributes, tvr::zip::kAttributeReadOnly);
}

// Packaging that fails half-way leaves no archive behind, neither the new one nor a stale one.
TEST_F(BuildFilesTest, AFailedPayloadLeavesNoArchive) {
  const TReadResult r = ReadProduct(dir_ / "product.json");
  ASSERT_EQ(r.errors, std::vector<std::string>{});
  fs::remove(dir_ / "files/docs/deep/Ελληνικά.txt");  // gone between the check and the build
  EXPECT_THROW(WritePayloadFiles(r.product, out_), std::runtime_error);
  EXPECT_FALSE(fs::exists(out_ / "payload.bin.new"));
  EXPECT_FALSE(fs::exists(out_ / "payload.bin"));
}

// Without "Compression" the payload is the block form, of the same files with their SHA-256s.
TEST_F(BuildFilesTest, BlockFormIsTheDefault) {
  fs::permissions(dir_ / "files/App.exe", fs::perms::owner_read);
  TReadResult r = ReadProduct(dir_ / "product.json");
  ASSERT_EQ(r.errors, std::vector<std::string>{});
  r.product.Compression = TProduct::TCompression::Block;
  WritePayloadFiles(r.product, out_);
  const auto pack = tvr::pack::OpenPackFile(tvr::Utf8ToUtf16((out_ / "payload.bin").string()));
  std::map<std::u16string, uint64_t> sizes;
  for (const auto& f : pack.Table().files) {
    sizes[f.name] = f.size;
    EXPECT_EQ(f.attributes, f.name == u"App.exe" ? tvr::zip::kAttributeReadOnly : 0u) << tvr::Utf16ToUtf8(f.name);
  }
  EXPECT_EQ(sizes, (std::map<std::u16string, uint64_t>{{u"App.exe", 10}, {u"docs/deep/Ελληνικά.txt", 4}}));
  EXPECT_EQ(pack.Table().files[0].sha256, tvr::Sha256::Of(std::span(reinterpret_cast<const uint8_t*>("MZ program"), 10)));
}

// The payload is its own command: a changed payload file runs it again, not the configuration's
// (which would compile and link the programs again), and a changed logo the other way round.
TEST_F(BuildFilesTest, EachCommandListsItsOwnInputs) {
  Generate();
  const std::string product = ReadAll(out_ / "product.d");
  const std::string payload = ReadAll(out_ / "payload.d");
  const auto names = [](const std::string& deps, const fs::path& file) {
    return deps.find(fs::absolute(file).generic_string()) != std::string::npos;
  };
  EXPECT_EQ(product.rfind(fs::absolute(out_ / "InstallerConfig.cpp").generic_string() + ":", 0), 0u) << product;
  EXPECT_EQ(payload.rfind(fs::absolute(out_ / "payload.bin").generic_string() + ":", 0), 0u) << payload;
  for (const fs::path& input : {dir_ / "logo.png", dir_ / "licence.txt", dir_ / "defaults.ini"}) {
    EXPECT_TRUE(names(product, input)) << input;
    EXPECT_FALSE(names(payload, input)) << input;
  }
  for (const fs::path& input : {dir_ / "files/App.exe", dir_ / "files/docs/deep"}) {
    EXPECT_TRUE(names(payload, input)) << input;
    EXPECT_FALSE(names(product, input)) << input;
  }
  EXPECT_TRUE(names(product, dir_ / "product.json"));
  EXPECT_TRUE(names(payload, dir_ / "product.json"));
}

TEST_F(BuildFilesTest, LicenceIsUtf16WithByteOrderMarkAndCrLf) {
  Generate();
  const std::u16string expected = u"\uFEFFOne\r\nTwo: \u00E9\r\n";
  std::string bytes;
  for (char16_t c : expected) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  EXPECT_EQ(ReadAll(out_ / "licence.utf16"), bytes);
}

TEST_F(BuildFilesTest, ResourceScriptNamesLicenceAndResourceMap) {
  Generate();
  const std::string rc = ReadAll(out_ / "resources.rc");
  EXPECT_NE(rc.find("R4238969912014ae684db7cc96decbe9a RCDATA \"" + fs::absolute(out_ / "licence.utf16").generic_string() + "\""),
            std::string::npos)
      << rc;
  EXPECT_NE(rc.find("RESMAP_1 RCDATA \"" + fs::absolute(dir_ / "defaults.ini").generic_string() + "\""), std::string::npos) << rc;
  const std::string config = ReadAll(out_ / "InstallerConfig.cpp");
  EXPECT_NE(config.find("{u\"RESMAP_1\", u\"%installdir%\\\\config\\\\defaults.ini\"}"), std::string::npos) << config;
}

TEST_F(BuildFilesTest, IconIsTheProductsOrTheDefault) {
  Generate();
  EXPECT_EQ(ReadAll(out_ / "icon.ico"), ReadAll(dir_ / "default.ico"));
  EXPECT_NE(ReadAll(out_ / "product.d").find(fs::absolute(dir_ / "default.ico").generic_string()), std::string::npos);

  TReadResult r = ReadProduct(dir_ / "product.json");
  r.product.Icon = dir_ / "own.ico";
  const std::string own = std::string("\0\0\1\0\1\0", 6) + std::string(16, '\x7f') + "own";
  WriteFile(r.product.Icon, own);
  WriteBuildFiles(r.product, out_, false, dir_ / "default.ico");
  EXPECT_EQ(ReadAll(out_ / "icon.ico"), own);
  EXPECT_NE(ReadAll(out_ / "product.d").find(fs::absolute(dir_ / "own.ico").generic_string()), std::string::npos);

  r.product.Icon.clear();
  EXPECT_THROW(WriteBuildFiles(r.product, out_, false), std::runtime_error);
}

}  // namespace
