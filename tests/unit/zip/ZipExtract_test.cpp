// Extraction into a folder: untrusted names, round trip with our writer, failures leave no half file,
// worker threads that end as one thread would.
#include <gtest/gtest.h>
#include <unistd.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system/Text.h"
#include "zip/EntryName.h"
#include "zip/ZipArchive.h"
#include "zip/ZipError.h"
#include "zip/ZipExtract.h"
#include "zip/ZipWriter.h"
#include "unit/zip_builder.h"

namespace fs = std::filesystem;
using tvr::zip::ZipArchive;
using tvr::zip::ZipError;
using tvr::zip::ZipErrorKind;

namespace {

using ziptest::Bytes;
using ziptest::Deflated;
using ziptest::RandomBytes;
using ziptest::ReadFileBytes;

std::vector<fs::path> FilesBelow(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(dir)) {
    if (item.is_regular_file()) files.push_back(fs::relative(item.path(), dir));
  }
  return files;
}

class ZipExtract : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("zipextract-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()
                                                                                ->current_test_info()
                                                                                ->name()));
  fs::path out_ = dir_ / "out";
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string Out() const { return out_.u16string(); }
};

}  // namespace

TEST(ZipEntryNames, UnsafeNamesAreRefused) {
  const char16_t* unsafe[] = {
      u"", u"/abs.txt", u"\\abs.txt", u"\\\\server\\share\\x.txt", u"//server/share/x.txt", u"\\\\?\\C:\\x.txt",
      u"C:\\x.txt", u"C:x.txt", u"c:/x.txt", u"..", u"..\\x.txt", u"../x.txt", u"a/../../x.txt", u"a\\..",
      u"file.txt:stream", u"a/b:$DATA", u"CON", u"con.txt", u"a/NUL.tar.gz", u"Aux", u"prn.log", u"COM1",
      u"a\\lpt9.txt", u"COM\u00B9.txt", u"nul .txt", u"a./b.txt", u"a /b.txt", u"b.txt.", u"b.txt ", u".",
      u"a/./b.txt", u"a//b.txt", u"a\\\\b.txt", u"a\x01" u"b.txt", u"tab\there", u"new\nline", u"del\x7F",
  };
  for (const char16_t* name : unsafe) {
    SCOPED_TRACE(tvr::Utf16ToUtf8(name));
    EXPECT_FALSE(tvr::zip::IsSafeEntryName(name));
  }
  const char16_t* safe[] = {u"a.txt", u"source\\web\\index.html", u"x/y\\z.txt", u"CONSOLE.txt", u"COM10.txt",
                            u"COM0", u"nul_file", u"LPT", u"a..b.txt", u".hidden", u"..x", u"dir/", u"d\\e\\",
                            u"\u00FCber/\u65E5\u672C.txt", u"space in name.txt"};
  for (const char16_t* name : safe) {
    SCOPED_TRACE(tvr::Utf16ToUtf8(name));
    EXPECT_TRUE(tvr::zip::IsSafeEntryName(name));
  }
}

// One unsafe name anywhere fails the whole extraction before any file is written.
TEST_F(ZipExtract, UnsafeNameWritesNothing) {
  for (const char* name : {"../escape.txt", "ok/../../escape.txt", "C:\\escape.txt", "/tmp/escape.txt", "AUX.txt",
                           "x.txt:ads"}) {
    SCOPED_TRACE(name);
    const std::string archive = ziptest::Build({Deflated("first.txt", "1"), Deflated(name, "evil"),
                                                Deflated("last.txt", "2")});
    const ZipArchive zip = ZipArchive::OpenMemory(Bytes(archive));
    try {
      tvr::zip::ExtractAll(zip, Out());
      ADD_FAILURE() << "extracted";
    } catch (const ZipError& e) {
      EXPECT_EQ(e.Kind(), ZipErrorKind::UnsafeName);
    }
    EXPECT_TRUE(!fs::exists(out_) || FilesBelow(out_).empty());
    EXPECT_TRUE(FilesBelow(dir_).empty());
  }
}

TEST_F(ZipExtract, RoundTripWithOurWriter) {
  struct File {
    std::u16string name;
    std::string data;
  };
  const std::vector<File> files = {
      {u"PelinorDesktop.exe", RandomBytes(1 << 20, 5)},
      {u"icon.ico", RandomBytes(3000, 6)},
      {u"source\\web\\index.html", std::string(200000, 'h') + "<html>"},
      {u"source\\web\\empty.css", ""},
      {u"source/mixed/sep.txt", "slashes"},
      {u"\u00FCber\\\u65E5\u672C\u8A9E.txt", "unicode"},
      {u"one.bin", "x"},
  };
  const fs::path zipPath = dir_ / "payload.zip";
  {
    tvr::zip::ZipWriter writer(zipPath.string());
    for (const File& f : files) writer.AddFile(f.name, Bytes(f.data));
    writer.Finish();
  }
  const std::string bytes = ReadFileBytes(zipPath);
  for (const bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "file" : "memory");
    fs::remove_all(out_);
    const ZipArchive zip = fromFile ? ZipArchive::OpenFile(zipPath.u16string()) : ZipArchive::OpenMemory(Bytes(bytes));
    tvr::zip::ValidateArchive(zip);
    tvr::zip::ExtractAll(zip, Out());
    EXPECT_EQ(FilesBelow(out_).size(), files.size());
    for (const File& f : files) {
      const fs::path path = out_ / fs::path(tvr::ReplaceAll(f.name, u"\\", u"/"));
      EXPECT_EQ(ReadFileBytes(path), f.data) << path;
    }
  }
}

// A CRC mismatch found at the end of a large entry removes that file; files done before stay.
TEST_F(ZipExtract, FailedFileIsRemoved) {
  ziptest::Entry bad = Deflated("sub/bad.bin", RandomBytes(900000, 7));
  bad.crc = 42;
  const std::string archive = ziptest::Build({Deflated("sub/keep.txt", "kept"), bad, Deflated("after.txt", "x")});
  const ZipArchive zip = ZipArchive::OpenMemory(Bytes(archive));
  try {
    tvr::zip::ExtractAll(zip, Out());
    ADD_FAILURE() << "extracted";
  } catch (const ZipError& e) {
    EXPECT_EQ(e.Kind(), ZipErrorKind::CrcMismatch);
    EXPECT_EQ(e.EntryName(), u"sub/bad.bin");
  }
  EXPECT_EQ(ReadFileBytes(out_ / "sub" / "keep.txt"), "kept");
  EXPECT_FALSE(fs::exists(out_ / "sub" / "bad.bin"));
  EXPECT_FALSE(fs::exists(out_ / "after.txt"));
}

TEST_F(ZipExtract, ReplacesFilesAndCreatesFolders) {
  fs::create_directories(out_);
  std::ofstream(out_ / "a.txt", std::ios::binary) << "a much longer old content than the new one";
  const std::string archive =
      ziptest::Build({Deflated("a.txt", "new"), Deflated("empty/", ""), Deflated("d1\\d2/d3\\f.txt", "deep"),
                      Deflated("dup.txt", "first"), Deflated("dup.txt", "second")});
  tvr::zip::ExtractAll(ZipArchive::OpenMemory(Bytes(archive)), Out());
  EXPECT_EQ(ReadFileBytes(out_ / "a.txt"), "new");
  EXPECT_TRUE(fs::is_directory(out_ / "empty"));
  EXPECT_EQ(ReadFileBytes(out_ / "d1" / "d2" / "d3" / "f.txt"), "deep");
  EXPECT_EQ(ReadFileBytes(out_ / "dup.txt"), "second");  // later entries replace earlier ones
}

// A file standing where a folder must go cannot be written through.
TEST_F(ZipExtract, WriteFailureIsReported) {
  const std::string archive = ziptest::Build({Deflated("a", "file"), Deflated("a/b.txt", "below a file")});
  try {
    tvr::zip::ExtractAll(ZipArchive::OpenMemory(Bytes(archive)), Out());
    ADD_FAILURE() << "extracted";
  } catch (const ZipError& e) {
    EXPECT_EQ(e.Kind(), ZipErrorKind::WriteFailed);
  }
  EXPECT_EQ(ReadFileBytes(out_ / "a"), "file");
}

// A sink that fails part-way: the error is WriteFailed and the half-written file is removed.
TEST(ZipExtractSink, WriteErrorMidwayRemovesTheFile) {
  struct FailingFile : tvr::zip::OutputFile {
    size_t* written;
    explicit FailingFile(size_t* w) : written(w) {}
    void Write(std::span<const uint8_t> bytes) override {
      if (*written > 0) throw ZipError(ZipErrorKind::WriteFailed);
      *written += bytes.size();
    }
    void Close(const tvr::zip::FileStamp&) override {}
  };
  struct FailingSink : tvr::zip::FileSink {
    size_t written = 0;
    std::vector<std::u16string> opened, removed;
    void CreateFolders(const std::u16string&) override {}
    std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string& path) override {
      opened.push_back(path);
      return std::make_unique<FailingFile>(&written);
    }
    void RemoveFile(const std::u16string& path) noexcept override { removed.push_back(path); }
    void StampFolder(const std::u16string&, const tvr::zip::FileStamp&) override {}
  };
  const std::string archive = ziptest::Build({Deflated("dir/big.bin", RandomBytes(2 << 20, 8))});
  FailingSink sink;
  try {
    tvr::zip::ExtractAll(ZipArchive::OpenMemory(Bytes(archive)), u"C:\\dest\\", sink);
    ADD_FAILURE() << "extracted";
  } catch (const ZipError& e) {
    EXPECT_EQ(e.Kind(), ZipErrorKind::WriteFailed);
  }
  ASSERT_EQ(sink.opened.size(), 1u);
  EXPECT_EQ(sink.opened[0], u"C:\\dest\\dir\\big.bin");
  EXPECT_EQ(sink.removed, sink.opened);
}

// Two entries that would land in the same file (letter case ignored, "\" and "/" alike), or a file
// where another entry needs a folder, are refused by the check that runs before anything is written.
TEST(ZipValidate, NamesThatCollideAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    const char* refused;  // the entry named in the error; null when the archive is fine
  };
  const Case cases[] = {
      {"Distinct", {"a.txt", "b.txt", "d/a.txt", "D2/a.txt"}, nullptr},
      {"SameName", {"a.txt", "b.txt", "a.txt"}, "a.txt"},
      {"LetterCase", {"PelinorDesktop.exe", "pelinordesktop.EXE"}, "pelinordesktop.EXE"},
      {"FolderLetterCase", {"Source\\web\\x.js", "source/WEB/X.js"}, "source/WEB/X.js"},
      {"FileThenFolder", {"docs", "docs\\readme.txt"}, "docs\\readme.txt"},
      {"FolderThenFile", {"Docs/readme.txt", "docs"}, "docs"},
      {"FolderEntryThenFile", {"docs/", "DOCS"}, "DOCS"},
      {"FolderEntriesTwice", {"docs/", "docs/", "docs/x.txt"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ziptest::Entry> entries;
    for (const std::string& name : c.names) entries.push_back(Deflated(name, name.back() == '/' ? "" : "data"));
    const std::string archive = ziptest::Build(entries);
    const ZipArchive zip = ZipArchive::OpenMemory(Bytes(archive));
    if (!c.refused) {
      EXPECT_NO_THROW(tvr::zip::ValidateArchive(zip));
      continue;
    }
    try {
      tvr::zip::ValidateArchive(zip);
      ADD_FAILURE() << "accepted";
    } catch (const ZipError& e) {
      EXPECT_EQ(e.Kind(), ZipErrorKind::DuplicateName);
      EXPECT_EQ(tvr::Utf16ToUtf8(e.EntryName()), c.refused);
    }
  }
}

// The caller folds letters beyond ASCII as its file system does.
TEST(ZipValidate, LetterCaseBeyondAsciiFollowsTheCallersFolding) {
  const std::string archive = ziptest::Build({Deflated("\xC3\xBC" "ber.txt", "1"), Deflated("\xC3\x9C" "BER.txt", "2")});
  const ZipArchive zip = ZipArchive::OpenMemory(Bytes(archive));
  EXPECT_NO_THROW(tvr::zip::ValidateArchive(zip));
  const auto fold = [](std::u16string_view s) {
    std::u16string out = tvr::UpperAscii(s);
    for (char16_t& c : out) {
      if (c == u'\u00FC') c = u'\u00DC';
    }
    return out;
  };
  EXPECT_THROW(tvr::zip::ValidateArchive(zip, fold), ZipError);
}

namespace {

// What the file system keeps of a file's stamp: its time, whether it may be written, whether it is
// hidden (on Linux, where Samba and Wine keep it; nothing when extended attributes are not kept).
struct Kept {
  uint64_t modified = 0;
  bool writable = false;
  std::optional<bool> hidden;
};

Kept KeptOf(const fs::path& p) {
  Kept kept;
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(::GetFileAttributesExW(p.wstring().c_str(), GetFileExInfoStandard, &data)) << p;
  kept.modified = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  kept.writable = !(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  kept.hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
#else
  struct stat info {};
  EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
  kept.modified = tvr::zip::FileTimeFromUnix(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
  kept.writable = (info.st_mode & 0222) != 0;
  char value[16] = {};
  const ssize_t size = ::getxattr(p.c_str(), "user.DOSATTRIB", value, sizeof(value) - 1);
  if (size >= 0 || errno == ENODATA) kept.hidden = size > 0 && std::string(value) == "0x2";
#endif
  return kept;
}

}  // namespace

// Every file gets its entry's time (to the 100 ns) and attributes, read-only last; the payload's
// empty folders are created, and folder entries get their time once the files inside are written.
// On Linux, read-only is a file without write permission.
TEST_F(ZipExtract, TimesAttributesAndEmptyFoldersAreSet) {
  const uint64_t t1 = tvr::zip::FileTimeFromUnix(1'234'567'890, 123'456'789);
  const uint64_t t2 = tvr::zip::FileTimeFromUnix(946'684'800, 0);
  std::stringstream stream;
  {
    tvr::zip::ZipWriter w(stream);
    w.AddFolder(u"config", {t2, tvr::zip::kAttributeHidden});  // before the file inside it
    w.AddFile(u"config/settings.ini", Bytes(std::string("[a]")), {t1, tvr::zip::kAttributeReadOnly});
    w.AddFile(u"hidden.txt", Bytes(std::string("h")), {t2, tvr::zip::kAttributeHidden});
    w.AddFile(u"plain.txt", Bytes(std::string("p")));
    w.AddFolder(u"logs/empty", {t1, 0});
    w.AddFolder(u"cache", {});
    for (int i = 0; i < 60; ++i) w.AddFile(u"many/" + tvr::IntToText(i), Bytes(std::string(i, 'm')), {t1 + i, 0});
    w.Finish();
  }
  const std::string archive = stream.str();
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    fs::remove_all(out_);
    tvr::zip::ExtractAll(ZipArchive::OpenMemory(Bytes(archive)), Out(), tvr::zip::PlatformFileSink(), {}, threads);
    const Kept settings = KeptOf(out_ / "config" / "settings.ini");
    EXPECT_EQ(settings.modified, t1);
    EXPECT_FALSE(settings.writable);
    EXPECT_FALSE(settings.hidden.value_or(false));
    const Kept config = KeptOf(out_ / "config");
    EXPECT_EQ(config.modified, t2) << "set after the file inside it";
    EXPECT_TRUE(config.hidden.value_or(true));
    const Kept hidden = KeptOf(out_ / "hidden.txt");
    EXPECT_EQ(hidden.modified, t2);
    EXPECT_TRUE(hidden.writable);
    EXPECT_TRUE(hidden.hidden.value_or(true));
    const Kept plain = KeptOf(out_ / "plain.txt");
    EXPECT_TRUE(plain.writable);
    EXPECT_FALSE(plain.hidden.value_or(false));
    EXPECT_TRUE(fs::is_directory(out_ / "logs" / "empty"));
    EXPECT_EQ(KeptOf(out_ / "logs" / "empty").modified, t1);
    EXPECT_TRUE(fs::is_empty(out_ / "cache"));
    for (int i = 0; i < 60; i += 7) EXPECT_EQ(KeptOf(out_ / "many" / std::to_string(i)).modified, t1 + i);
    // Removable again, read-only as it is (the removal clears the bit first on Windows).
    for (const auto& item : fs::recursive_directory_iterator(out_)) {
      fs::permissions(item.path(), fs::perms::owner_write, fs::perm_options::add);
    }
  }
}

// Progress counts the bytes that reach the files, up to the total the archive declares.
TEST_F(ZipExtract, ProgressCountsTheBytesWritten) {
  const std::string big = RandomBytes(700000, 9);
  const std::string archive = ziptest::Build({Deflated("a.bin", big), Deflated("sub/b.txt", "bee"), Deflated("c/", "")});
  std::vector<std::pair<uint64_t, uint64_t>> seen;
  tvr::zip::ExtractAll(ZipArchive::OpenMemory(Bytes(archive)), Out(), tvr::zip::PlatformFileSink(),
                       [&](uint64_t done, uint64_t total) { seen.emplace_back(done, total); });
  ASSERT_GE(seen.size(), 3u) << "a large entry reports more than once";
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].first, seen[i - 1].first);
  for (const auto& s : seen) EXPECT_EQ(s.second, big.size() + 3);
  EXPECT_EQ(seen.back().first, big.size() + 3);
  EXPECT_EQ(ReadFileBytes(out_ / "sub" / "b.txt"), "bee");
}

// ---- extraction on worker threads ------------------------------------------------------------

namespace {

// A payload of many entries: empty, small and multi-buffer files, stored and deflated, in folders
// shared by many entries, with folder entries of their own.
std::vector<ziptest::Entry> ManyEntries(size_t count) {
  std::vector<ziptest::Entry> entries;
  for (size_t i = 0; i < count; ++i) {
    const std::string name = "d" + std::to_string(i % 7) + "/s" + std::to_string(i % 3) + "/f" + std::to_string(i);
    std::string data;
    switch (i % 5) {
      case 0: data = ""; break;
      case 1: data = RandomBytes(100 + i, static_cast<unsigned>(i)); break;
      case 2:  // now and then, several output buffers
        data = i % 20 == 2 ? std::string(600000 + i, static_cast<char>('a' + i % 26)) : RandomBytes(3000, 1);
        break;
      default: data = "text " + std::to_string(i) + std::string(i % 400, 'x'); break;
    }
    ziptest::Entry e = Deflated(name + ".bin", data);
    if (i % 4 == 3) e.method = 0;
    entries.push_back(std::move(e));
    if (i % 50 == 0) entries.push_back(Deflated("empty" + std::to_string(i) + "/", ""));
  }
  return entries;
}

std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& item : fs::recursive_directory_iterator(dir)) {
    const std::string key = fs::relative(item.path(), dir).generic_string();
    tree[key] = item.is_directory() ? "<folder>" : ReadFileBytes(item.path());
  }
  return tree;
}

// The platform sink, with a log of what was opened and removed, in the order the threads did it.
class LoggingSink final : public tvr::zip::FileSink {
 public:
  void CreateFolders(const std::u16string& path) override { tvr::zip::PlatformFileSink().CreateFolders(path); }
  std::unique_ptr<tvr::zip::OutputFile> OpenForWrite(const std::u16string& path) override {
    Log("open " + tvr::Utf16ToUtf8(path));
    return tvr::zip::PlatformFileSink().OpenForWrite(path);
  }
  void RemoveFile(const std::u16string& path) noexcept override {
    Log("remove " + tvr::Utf16ToUtf8(path));
    tvr::zip::PlatformFileSink().RemoveFile(path);
  }
  void StampFolder(const std::u16string& path, const tvr::zip::FileStamp& stamp) override {
    tvr::zip::PlatformFileSink().StampFolder(path, stamp);
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void Log(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::mutex mutex_;
  std::vector<std::string> events_;
};

}  // namespace

// Worker threads write the same tree as the calling thread alone, from memory and from a file, and
// progress reaches the total, only ever growing, always on the calling thread.
TEST_F(ZipExtract, ThreadsWriteWhatOneThreadWrites) {
  const std::string archive = ziptest::Build(ManyEntries(240));
  const fs::path zipPath = dir_ / "payload.zip";
  std::ofstream(zipPath, std::ios::binary) << archive;
  const ZipArchive fromMemory = ZipArchive::OpenMemory(Bytes(archive));
  uint64_t declared = 0;
  for (const auto& e : fromMemory.Entries()) declared += e.uncompressedSize;

  tvr::zip::ExtractAll(fromMemory, (dir_ / "serial").u16string(), tvr::zip::PlatformFileSink(), {}, 1);
  const auto expected = Tree(dir_ / "serial");
  ASSERT_GT(expected.size(), 240u);
  const std::pair<bool, unsigned> runs[] = {{false, 0}, {false, 5}, {true, 2}};
  for (const auto& [fromFile, threads] : runs) {
    {
      SCOPED_TRACE(std::string(fromFile ? "file, " : "memory, ") + std::to_string(threads) + " threads");
      fs::remove_all(out_);
      const ZipArchive zip = fromFile ? ZipArchive::OpenFile(zipPath.u16string()) : ZipArchive::OpenMemory(Bytes(archive));
      const auto caller = std::this_thread::get_id();
      std::vector<uint64_t> seen;
      bool otherThread = false;
      tvr::zip::ExtractAll(zip, Out(), tvr::zip::PlatformFileSink(), [&](uint64_t done, uint64_t total) {
        otherThread = otherThread || std::this_thread::get_id() != caller;
        EXPECT_EQ(total, declared);
        seen.push_back(done);
      }, threads);
      EXPECT_EQ(Tree(out_), expected);
      EXPECT_FALSE(otherThread);
      ASSERT_FALSE(seen.empty());
      EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
      EXPECT_EQ(seen.back(), declared);
    }
  }
}

// Two damaged entries: a large one whose CRC fails only at its end, and a small one after it that
// fails at once on another thread. However the threads run, the earlier one is reported, the files
// before it are whole and nothing after it is left.
TEST_F(ZipExtract, FirstDamagedEntryInArchiveOrderIsReportedEveryTime) {
  std::vector<ziptest::Entry> entries;
  for (int i = 0; i < 40; ++i) entries.push_back(Deflated("before/" + std::to_string(i) + ".txt", "ok " + std::to_string(i)));
  ziptest::Entry big = Deflated("late/big.bin", RandomBytes(1500000, 3));
  big.crc = 7;
  entries.push_back(big);
  for (int i = 0; i < 60; ++i) entries.push_back(Deflated("after/" + std::to_string(i) + ".txt", "later"));
  ziptest::Entry broken = Deflated("after/broken.bin", "");
  broken.rawData = std::string("\xFF\xFF\xFF\xFF", 4);  // not deflate data
  broken.uncompressedSize = 10;
  entries.push_back(broken);
  for (int i = 0; i < 60; ++i) entries.push_back(Deflated("tail/" + std::to_string(i) + ".txt", "last"));
  const std::string archive = ziptest::Build(entries);
  const ZipArchive zip = ZipArchive::OpenMemory(Bytes(archive));

  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(out_);
    try {
      tvr::zip::ExtractAll(zip, Out(), tvr::zip::PlatformFileSink(), {}, 2 + round % 3);
      ADD_FAILURE() << "extracted";
    } catch (const ZipError& e) {
      EXPECT_EQ(e.Kind(), ZipErrorKind::CrcMismatch);
      EXPECT_EQ(e.EntryName(), u"late/big.bin");
    }
    size_t files = 0;
    for (const fs::path& file : FilesBelow(out_)) {
      EXPECT_EQ(file.begin()->string(), "before") << file;
      ++files;
    }
    EXPECT_EQ(files, 40u);
    EXPECT_EQ(ReadFileBytes(out_ / "before" / "39.txt"), "ok 39");
  }
}

// A failure stops the run: while a large entry near the start decodes, the other threads run ahead
// through the small ones after it, but once it fails no thread opens more than the one file it may
// have been about to open, and every file after the failed entry is removed.
TEST_F(ZipExtract, FailureStopsLaterWrites) {
  std::vector<ziptest::Entry> entries{Deflated("first.txt", "1")};
  ziptest::Entry big = Deflated("big.bin", RandomBytes(2500000, 4));
  big.crc = 1;
  entries.push_back(big);
  for (int i = 0; i < 3000; ++i) entries.push_back(Deflated("later/" + std::to_string(i % 30) + "/" + std::to_string(i), "x"));
  const std::string archive = ziptest::Build(entries);
  const unsigned threads = 3;
  LoggingSink sink;
  EXPECT_THROW(tvr::zip::ExtractAll(ZipArchive::OpenMemory(Bytes(archive)), Out(), sink, {}, threads), ZipError);

  const std::vector<std::string> events = sink.Events();
  const auto failed = std::find(events.begin(), events.end(), "remove " + tvr::Utf16ToUtf8(Out()) + "\\big.bin");
  ASSERT_NE(failed, events.end());
  const auto opensAfter = std::count_if(failed, events.end(), [](const std::string& e) { return e.starts_with("open "); });
  EXPECT_LE(opensAfter, threads - 1);
  EXPECT_LT(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("open "); }),
            3000) << "the run did not stop";
  EXPECT_EQ(FilesBelow(out_), std::vector<fs::path>{"first.txt"});
}
