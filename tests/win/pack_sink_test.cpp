// The block payload extracted through the Win32 sink: contents, modification times, read-only and
// hidden and system attributes and empty folders read back from the (Wine) file system.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>

#include "pack/PackArchive.h"
#include "pack/PackError.h"
#include "pack/PackExtract.h"
#include "zip/FileSink.h"
#include "pack/writer/PackWriter.h"
#include "sys_support.h"
#include "system/FileRemoval_win.h"
#include "zip/ZipSource.h"

namespace {

using namespace tvr::pack;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kTime1 = 132537600001234567;  // 2021-01-01, to the 100 ns
constexpr uint64_t kTime2 = 133000000000000000;

SourceFile Memory(std::u16string name, std::string text, uint64_t modified, uint32_t attributes) {
  SourceFile f;
  f.name = std::move(name);
  f.content = std::make_shared<const Bytes>(text.begin(), text.end());
  f.size = text.size();
  f.modified = modified;
  f.attributes = attributes;
  return f;
}

Bytes PackOf(const SourceTree& tree) {
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  WritePack(tree, PackSettings{}, out);
  const std::string s = out.str();
  return Bytes(s.begin(), s.end());
}

WIN32_FILE_ATTRIBUTE_DATA Info(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(::GetFileAttributesExW(W(path), GetFileExInfoStandard, &data)) << tvr::Utf16ToUtf8(path);
  return data;
}

uint64_t WriteTime(const WIN32_FILE_ATTRIBUTE_DATA& d) {
  return uint64_t(d.ftLastWriteTime.dwHighDateTime) << 32 | d.ftLastWriteTime.dwLowDateTime;
}

std::string ReadText(const std::u16string& path) {
  tvr::UniqueFileHandle file(::CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  char buffer[256];
  DWORD read = 0;
  if (!file || !::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return "<unreadable>";
  return std::string(buffer, read);
}

class PackSinkWin : public testing::Test {
 protected:
  void SetUp() override { base_ = systest::NewTempFolder(u"pack"); }
  void TearDown() override { tvr::RemoveFolderTree(base_); }
  std::u16string base_;
};

TEST_F(PackSinkWin, FilesKeepTimesAndAttributesAndEmptyFoldersExist) {
  SourceTree tree;
  tree.files = {Memory(u"sub/plain.txt", "plain", kTime1, 0),
                Memory(u"sub/locked.txt", "locked", kTime2, kAttributeReadOnly),
                Memory(u"hidden.ini", "hidden", kTime2, kAttributeHidden | kAttributeSystem | kAttributeArchive),
                Memory(u"empty.dat", "", kTime1, 0)};
  tree.emptyFolders = {FolderInfo{u"void/inner", kTime2, kAttributeHidden}};
  const Bytes payload = PackOf(tree);
  const PackArchive archive = PackArchive::Open(std::make_unique<tvr::zip::MemorySource>(payload));
  const std::u16string dest = base_ + u"\\out";
  ExtractAll(archive, dest, tvr::zip::PlatformFileSink(), {}, 2);

  const auto plain = Info(dest + u"\\sub\\plain.txt");
  EXPECT_EQ(WriteTime(plain), kTime1);
  EXPECT_FALSE(plain.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(ReadText(dest + u"\\sub\\plain.txt"), "plain");
  const auto locked = Info(dest + u"\\sub\\locked.txt");
  EXPECT_EQ(WriteTime(locked), kTime2);
  EXPECT_TRUE(locked.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ReadText(dest + u"\\sub\\locked.txt"), "locked");
  const auto hidden = Info(dest + u"\\hidden.ini");
  EXPECT_TRUE(hidden.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(hidden.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM);
  EXPECT_FALSE(hidden.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  const auto empty = Info(dest + u"\\empty.dat");
  EXPECT_EQ(empty.nFileSizeLow, 0u);
  EXPECT_EQ(WriteTime(empty), kTime1);
  const auto folder = Info(dest + u"\\void\\inner");
  EXPECT_TRUE(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(folder.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(WriteTime(folder), kTime2);
}

// A failure removes the files it condemns, read-only ones too.
TEST_F(PackSinkWin, FailureRemovesReadOnlyFiles) {
  SourceTree tree;
  tree.files = {Memory(u"a.txt", "first", kTime1, 0), Memory(u"b.txt", "second", kTime1, kAttributeReadOnly),
                Memory(u"c.txt", "third", kTime1, 0)};
  Bytes payload = PackOf(tree);
  // The third file's SHA-256 made wrong, the table's made right: b.txt is written read-only first.
  const PackHeader header = DecodeHeader(payload);
  auto tableBytes = std::span(payload).subspan(kHeaderSize, size_t(header.tableSize));
  PackTable table = DecodeTable(tableBytes, payload.size() - kHeaderSize - header.tableSize);
  table.files[2].sha256[0] ^= 1;
  const Bytes newTable = EncodeTable(table);
  const Bytes newHeader = EncodeHeader(PackHeader{newTable.size(), tvr::Sha256::Of(newTable)});
  std::copy(newHeader.begin(), newHeader.end(), payload.begin());
  std::copy(newTable.begin(), newTable.end(), payload.begin() + kHeaderSize);
  const PackArchive archive = PackArchive::Open(std::make_unique<tvr::zip::MemorySource>(payload));
  const std::u16string dest = base_ + u"\\out";
  try {
    ExtractAll(archive, dest, tvr::zip::PlatformFileSink(), {}, 1);
    ADD_FAILURE() << "extracted";
  } catch (const PackError& e) {
    EXPECT_EQ(e.Kind(), PackErrorKind::HashMismatch);
    EXPECT_EQ(e.Name(), u"c.txt");
  }
  EXPECT_TRUE(systest::Exists(dest + u"\\a.txt"));
  EXPECT_TRUE(systest::Exists(dest + u"\\b.txt"));
  EXPECT_FALSE(systest::Exists(dest + u"\\c.txt"));
  // And RemoveFile itself takes a read-only file away.
  tvr::zip::PlatformFileSink().RemoveFile(dest + u"\\b.txt");
  EXPECT_FALSE(systest::Exists(dest + u"\\b.txt"));
}

}  // namespace
