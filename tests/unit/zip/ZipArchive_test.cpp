// Reading archives: a table of small hostile and broken archives, lookup, in-memory extraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "zip/ZipArchive.h"
#include "zip/ZipError.h"
#include "zip/ZipExtract.h"
#include "unit/zip_builder.h"

using tvr::zip::ZipArchive;
using tvr::zip::ZipError;
using tvr::zip::ZipErrorKind;
using Kind = std::optional<ZipErrorKind>;

namespace {

using ziptest::Bytes;
using ziptest::Deflated;
using ziptest::RandomBytes;

// Archives are built in memory with chosen fields made to lie, then read back through ZipArchive.
// The main table sends each archive through opening, the structural check and full decoding, and
// names the error expected at each stage. The later tests cover cut archives, file stamps, the
// entry count limit, lookup by name and decoding in pieces.
std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// What an operation raised, or nothing.
template <typename F>
Kind ErrorOf(F&& f) {
  // Only ZipError is turned into a value. Any other exception passes through and fails the test,
  // so a row also proves that the error has the right type.
  try {
    f();
  } catch (const ZipError& e) {
    return e.Kind();
  }
  return std::nullopt;
}

// The entry is taken by value, so a shared one such as hello stays unchanged and each row differs
// from it only in what its lambda sets.
ziptest::Entry With(ziptest::Entry e, auto&& change) {
  change(e);
  return e;
}

// An empty Kind means that the stage succeeds. Rows that fail to open leave out the last two
// values, which the loop then never compares.
struct Case {
  const char* what;
  std::string archive;
  Kind open;      // from opening (reading the central directory)
  Kind validate;  // from the structural check, without decoding
  Kind read;      // from decoding every entry into memory
};

std::vector<Case> Cases() {
  // The text is 19 bytes long; rows that declare 3, 10 or 1000 bytes are wrong against the real
  // length of their data.
  const auto hello = Deflated("a.txt", "hello, hello, hello");
  const std::string big = RandomBytes(300000, 1);
  // A defect is expected at the first stage that can see it. A wrong end record or directory stops
  // the opening. A local header that disagrees with the directory passes opening but fails both
  // later stages. Wrong content, such as a bad CRC, shows only when decoding. A stored entry of 19
  // bytes that declares 3 is caught without decoding, because its two sizes must be equal; a
  // deflated one that declares 1000 has to be decoded first. The unsafe name is the reverse case:
  // the structural check refuses it, while decoding into memory uses no path and succeeds.
  std::vector<Case> cases = {
      {"empty archive", ziptest::Build({}), {}, {}, {}},
      {"stored, deflated and empty entries",
       ziptest::Build({With(Deflated("s.bin", "stored bytes"), [](auto& e) { e.method = 0; }), hello,
                       Deflated("big.bin", big), Deflated("empty.txt", ""),
                       With(Deflated("empty-stored", ""), [](auto& e) { e.method = 0; })}),
       {}, {}, {}},
      {"comment holding an end-record signature",
       ziptest::Build({hello}, {.comment = std::string("PK\x05\x06", 4) + "0123456789012345678901"}), {}, {}, {}},
      {"bytes after the comment", ziptest::Build({hello}, {.comment = "c", .trailing = "junk"}), {}, {}, {}},
      {"data descriptor flag: local sizes zero",
       ziptest::Build({With(hello, [](auto& e) { e.flags |= 8; e.localCrc = 0; })}), {}, {}, {}},
      {"not a ZIP", "MZ this is a program, not an archive, and long enough to hold an end record", ZipErrorKind::NotZip},
      {"empty file", "", ZipErrorKind::NotZip},
      {"bad CRC", ziptest::Build({With(hello, [](auto& e) { e.crc = 0x12345678; })}), {}, {}, ZipErrorKind::CrcMismatch},
      {"bad CRC on an entry larger than the buffer",
       ziptest::Build({With(Deflated("big", big), [](auto& e) { e.crc = 1; })}), {}, {}, ZipErrorKind::CrcMismatch},
      {"stored entry with bad CRC",
       ziptest::Build({With(hello, [](auto& e) { e.method = 0; e.crc = 7; })}), {}, {}, ZipErrorKind::CrcMismatch},
      {"deflate data that is not deflate",
       ziptest::Build({With(hello, [](auto& e) { e.rawData = std::string(40, '\xFF'); })}), {}, {},
       ZipErrorKind::Corrupt},
      {"deflate stream cut short",
       ziptest::Build({With(Deflated("big", big), [](auto& e) { e.rawData = ziptest::Deflate(e.data).substr(0, 1000); })}),
       {}, {}, ZipErrorKind::Corrupt},
      {"more output than declared",
       ziptest::Build({With(Deflated("x", std::string(100000, 'x')), [](auto& e) { e.uncompressedSize = 10; })}), {},
       {}, ZipErrorKind::Corrupt},
      {"less output than declared",
       ziptest::Build({With(hello, [](auto& e) { e.uncompressedSize = 1000; })}), {}, {}, ZipErrorKind::Corrupt},
      {"stored entry whose sizes differ",
       ziptest::Build({With(hello, [](auto& e) { e.method = 0; e.uncompressedSize = 3; })}), {},
       ZipErrorKind::Corrupt, ZipErrorKind::Corrupt},
      {"local name differs from the directory",
       ziptest::Build({With(hello, [](auto& e) { e.localName = "b.txt"; })}), {}, ZipErrorKind::Corrupt,
       ZipErrorKind::Corrupt},
      {"local method differs", ziptest::Build({With(hello, [](auto& e) { e.localMethod = 0; })}), {},
       ZipErrorKind::Corrupt, ZipErrorKind::Corrupt},
      {"local CRC differs without a data descriptor",
       ziptest::Build({With(hello, [](auto& e) { e.localCrc = 1; })}), {}, ZipErrorKind::Corrupt, ZipErrorKind::Corrupt},
      {"local header not where the directory says",
       ziptest::Build({hello, With(hello, [](auto& e) { e.name = "b"; e.localOffset = 5; })}), {},
       ZipErrorKind::Corrupt, ZipErrorKind::Corrupt},
      {"local header beyond the archive",
       ziptest::Build({With(hello, [](auto& e) { e.localOffset = 100000; })}), {}, ZipErrorKind::EntryOutOfRange,
       ZipErrorKind::EntryOutOfRange},
      {"entry data beyond the archive",
       ziptest::Build({With(hello, [](auto& e) { e.compressedSize = 100000; })}), {}, ZipErrorKind::EntryOutOfRange,
       ZipErrorKind::EntryOutOfRange},
      {"directory beyond the archive", ziptest::Build({hello}, {.directoryOffset = 100000}), ZipErrorKind::Truncated},
      {"directory holds fewer entries than the end record says", ziptest::Build({hello}, {.entryCount = 2}),
       ZipErrorKind::Corrupt},
      {"unsupported method (bzip2)", ziptest::Build({With(hello, [](auto& e) { e.method = 12; })}), {},
       ZipErrorKind::UnsupportedMethod, ZipErrorKind::UnsupportedMethod},
      {"encrypted entry", ziptest::Build({With(hello, [](auto& e) { e.flags |= 1; })}), {}, ZipErrorKind::Encrypted,
       ZipErrorKind::Encrypted},
      {"AES entry", ziptest::Build({With(hello, [](auto& e) { e.method = 99; })}), {}, ZipErrorKind::Encrypted,
       ZipErrorKind::Encrypted},
      {"a ZIP64 locator without its record", ziptest::Build({hello}, {.zip64Locator = true}), ZipErrorKind::Corrupt},
      {"a ZIP64 size marker without a ZIP64 field",
       ziptest::Build({With(hello, [](auto& e) { e.uncompressedSize = 0xFFFFFFFF; })}), ZipErrorKind::Corrupt},
      {"an entry count of 0xFFFF without a ZIP64 record: 65,535 entries, and the directory holds one",
       ziptest::Build({hello}, {.entryCount = 0xFFFF}), ZipErrorKind::Corrupt},
      {"unsafe name: the reader opens it, the structural check refuses it",
       ziptest::Build({Deflated("../evil.txt", "x")}), {}, ZipErrorKind::UnsafeName, {}},
  };
  // ZIP64 fields and records: the true ones are read, every one that lies is refused.
  const ziptest::Entry zip64Sizes = With(hello, [](auto& e) {
    const uint64_t compressed = ziptest::Deflate(e.data).size();
    // The value 0xFFFFFFFF in a 32-bit size field is the marker that sends the reader to the ZIP64
    // extra field for the real number.
    e.compressedSize = e.uncompressedSize = 0xFFFFFFFF;
    // The field holds the uncompressed size first and then the compressed one, and the reader
    // takes them by position.
    e.centralExtra = ziptest::Zip64Extra({e.data.size(), compressed});
    e.localExtra = ziptest::Zip64Extra({e.data.size(), compressed});
  });
  // Each lying row starts from an entry that is valid, as the first row below proves, so a refusal
  // comes from the one change made.
  const auto lying = [&](auto&& change) { return With(zip64Sizes, change); };
  // Where the end record holds a real value, the ZIP64 record must agree with it: a count of 1
  // against 2 is refused. Where the end record holds a marker, the ZIP64 value counts alone, so a
  // 2 is believed and then fails because the directory holds a single entry. A false local field
  // passes opening, since opening reads only the central directory, and is found by the structural
  // check.
  const std::vector<Case> zip64 = {
      {"ZIP64 sizes in both headers", ziptest::Build({zip64Sizes}), {}, {}, {}},
      {"ZIP64 field beside other extra fields",
       ziptest::Build({With(zip64Sizes, [](auto& e) {
         // The ZIP64 field sits between an NTFS field and an unknown one of length zero, so the
         // reader has to walk the block by id and length. The explicit 4 keeps the zero bytes of
         // the literal.
         e.centralExtra = ziptest::NtfsExtra(1) + e.centralExtra + std::string("\x99\x99\x00\x00", 4);
       })}),
       {}, {}, {}},
      {"ZIP64 local header offset that points at another entry",
       ziptest::Build({hello, With(hello, [](auto& e) {
         e.name = "b";
         e.localOffset = 0xFFFFFFFF;
         // The offset is in range and a proper local header stands there with the same method,
         // sizes and CRC. Only the comparison of names, "b" against "a.txt", shows that it belongs
         // to another entry.
         e.centralExtra = ziptest::Zip64Extra({0});  // where the first entry is
       })}),
       {}, ZipErrorKind::Corrupt, ZipErrorKind::Corrupt},
      {"ZIP64 local header offset that is right",
       ziptest::Build({hello, With(hello, [&](auto& e) {
         e.name = "b";
         e.localOffset = 0xFFFFFFFF;
         // The first entry takes 30 bytes of fixed local header, 5 for the name "a.txt" and its
         // compressed data, so the second local header starts right after that.
         e.centralExtra = ziptest::Zip64Extra({30 + 5 + ziptest::Deflate(hello.data).size()});
       })}),
       {}, {}, {}},
      {"ZIP64 disk number marker with disk 0",
       ziptest::Build({With(hello, [](auto& e) { e.disk = 0xFFFF; e.centralExtra = std::string("\x01\x00\x04\x00\x00\x00\x00\x00", 8); })}),
       {}, {}, {}},
      {"ZIP64 disk number of another disk",
       ziptest::Build({With(hello, [](auto& e) { e.disk = 0xFFFF; e.centralExtra = std::string("\x01\x00\x04\x00\x01\x00\x00\x00", 8); })}),
       ZipErrorKind::Corrupt},
      {"ZIP64 field too short for its markers",
       ziptest::Build({lying([](auto& e) { e.centralExtra = ziptest::Zip64Extra({e.data.size()}); })}), ZipErrorKind::Corrupt},
      {"ZIP64 field twice",
       ziptest::Build({lying([](auto& e) { e.centralExtra += e.centralExtra; })}), ZipErrorKind::Corrupt},
      {"ZIP64 field cut by the end of the extra block",
       ziptest::Build({lying([](auto& e) { e.centralExtra.resize(e.centralExtra.size() - 1); })}), ZipErrorKind::Corrupt},
      {"local ZIP64 size differs from the directory's",
       ziptest::Build({lying([](auto& e) { e.localExtra = ziptest::Zip64Extra({e.data.size() + 1, 5}); })}), {},
       ZipErrorKind::Corrupt, ZipErrorKind::Corrupt},
      {"local ZIP64 marker without its field", ziptest::Build({lying([](auto& e) { e.localExtra.clear(); })}), {},
       ZipErrorKind::Corrupt, ZipErrorKind::Corrupt},
      {"ZIP64 sizes that lie alike in both headers: larger than the data",
       ziptest::Build({lying([](auto& e) {
         // Both headers claim 8 GiB and agree with each other, so the structural check has nothing
         // to object to. Decoding finds the lie when the stream ends after 19 bytes.
         e.centralExtra = e.localExtra = ziptest::Zip64Extra({uint64_t{1} << 33, ziptest::Deflate(e.data).size()});
       })}),
       {}, {}, ZipErrorKind::Corrupt},
      {"ZIP64 compressed size reaching past the directory",
       ziptest::Build({lying([](auto& e) {
         // A compressed size of 1 TiB cannot fit in the archive, so this one is caught by its
         // range before any decoding.
         e.centralExtra = e.localExtra = ziptest::Zip64Extra({e.data.size(), uint64_t{1} << 40});
       })}),
       {}, ZipErrorKind::EntryOutOfRange, ZipErrorKind::EntryOutOfRange},
      {"ZIP64 end record with markers in the end record",
       ziptest::Build({hello}, {.entryCount = 0xFFFF, .directoryOffset = 0xFFFFFFFF, .directorySize = 0xFFFFFFFF,
                                .zip64 = ziptest::Zip64End{}}),
       {}, {}, {}},
      {"ZIP64 end record that agrees with a full end record", ziptest::Build({hello}, {.zip64 = ziptest::Zip64End{}}),
       {}, {}, {}},
      {"ZIP64 end record whose count disagrees with the end record",
       ziptest::Build({hello}, {.zip64 = ziptest::Zip64End{.entryCount = 2}}), ZipErrorKind::Corrupt},
      {"ZIP64 end record counting more entries than the directory holds",
       ziptest::Build({hello}, {.entryCount = 0xFFFF, .zip64 = ziptest::Zip64End{.entryCount = 2}}), ZipErrorKind::Corrupt},
      {"ZIP64 end record whose directory lies past the record",
       ziptest::Build({hello}, {.directoryOffset = 0xFFFFFFFF, .zip64 = ziptest::Zip64End{.directoryOffset = 1u << 20}}),
       ZipErrorKind::Truncated},
      {"ZIP64 end record on another disk", ziptest::Build({hello}, {.zip64 = ziptest::Zip64End{.disk = 1}}),
       ZipErrorKind::Corrupt},
      {"ZIP64 end record of another size than where the locator is",
       ziptest::Build({hello}, {.zip64 = ziptest::Zip64End{.recordSize = 52}}), ZipErrorKind::Corrupt},
      {"ZIP64 locator pointing at the local header",
       ziptest::Build({hello}, {.zip64 = ziptest::Zip64End{.recordOffset = 0}}), ZipErrorKind::Corrupt},
      {"ZIP64 locator pointing past the archive",
       ziptest::Build({hello}, {.zip64 = ziptest::Zip64End{.recordOffset = uint64_t{1} << 40}}), ZipErrorKind::Truncated},
  };
  cases.insert(cases.end(), zip64.begin(), zip64.end());
  return cases;
}

}  // namespace

TEST(ZipReader, HostileAndBrokenArchives) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // The archive stays empty when opening throws, which is how the loop knows that there is
    // nothing left to check.
    std::optional<ZipArchive> archive;
    EXPECT_EQ(ErrorOf([&] { archive.emplace(ZipArchive::OpenMemory(Bytes(c.archive))); }), c.open);
    if (!archive) continue;
    EXPECT_EQ(ErrorOf([&] { tvr::zip::ValidateArchive(*archive); }), c.validate);
    // Decoding runs even when the structural check has refused the archive, so extraction has to
    // detect bad local headers by itself. The lambda ends at the first entry that throws.
    EXPECT_EQ(ErrorOf([&] {
                for (const auto& entry : archive->Entries()) archive->ExtractToMemory(entry);
              }),
              c.read);
  }
}

// Every cut of a good archive, with a ZIP64 end record or without, is refused as truncated (an
// empty file is simply not a ZIP).
TEST(ZipReader, TruncatedAtEveryOffset) {
  const std::vector<ziptest::Entry> entries = {Deflated("a/b.txt", "some text, some text"), Deflated("c.bin", RandomBytes(500, 2))};
  // The comment is the last part of the file, so the final seven cuts remove nothing but comment
  // bytes. They are noticed only because the end record states the comment's length.
  for (const std::string& good : {ziptest::Build(entries, {.comment = "build 7"}),
                                   ziptest::Build(entries, {.comment = "build 7", .entryCount = 0xFFFF,
                                                            .zip64 = ziptest::Zip64End{}})}) {
    // The uncut archive must open, or the refusals below would prove nothing about the cuts.
    ASSERT_EQ(ErrorOf([&] { ZipArchive::OpenMemory(Bytes(good)); }), std::nullopt);
    EXPECT_EQ(ErrorOf([&] { ZipArchive::OpenMemory(Bytes(good.substr(0, 0))); }), ZipErrorKind::NotZip);
    // Starts at 1 because the empty file has its own result above. Even a lone "P" must count as a
    // ZIP cut short, unlike the "MZ" text in the table, which is not a ZIP at all.
    for (size_t cut = 1; cut < good.size(); ++cut) {
      SCOPED_TRACE(cut);
      EXPECT_EQ(ErrorOf([&] { ZipArchive::OpenMemory(Bytes(good.substr(0, cut))); }), ZipErrorKind::Truncated);
    }
  }
}

// An entry's time comes from its NTFS field, its read-only and hidden bits from its external
// attributes where the host that made it is one whose attributes are MS-DOS ones.
TEST(ZipReader, StampsComeFromTheCentralDirectory) {
  struct Case {
    const char* what;
    // The high byte names the host system: 0 is FAT, 3 Unix, 0x0A NTFS and 0x0E VFAT. The low byte
    // is the version of the format, so plain 20 means a FAT host.
    uint16_t madeBy;
    // Only bits 0x01 (read-only) and 0x02 (hidden) are kept: 0x23 gives 0x03 and 0x34 gives 0. For
    // a Unix host the low bits are ignored, so 0x81A40003 gives 0 as well.
    uint32_t external;
    std::string extra;
    tvr::zip::FileStamp expected;
  };
  const uint64_t time = 132'537'600'001'234'567;  // 2020-12-31, to the 100 ns
  // The first number given to NtfsExtra is the modification time, the one that is kept; 7 and 8
  // must not show up in the stamp. A damaged or missing NTFS field costs only the time, which
  // becomes 0, whereas a damaged ZIP64 field refuses the whole archive.
  const Case cases[] = {
      {"NTFS time, FAT host", 20, 0x23, ziptest::NtfsExtra(time, 7, 8), {time, 0x03}},
      {"NTFS host", 0x0A14, 0x01, "", {0, 0x01}},
      {"VFAT host", 0x0E14, 0x02, "", {0, 0x02}},
      {"Unix host: its low bits are no MS-DOS bits", 0x0314, 0x81A40003, "", {0, 0}},
      {"system, folder and archive bits are not kept", 20, 0x34, "", {0, 0}},
      {"NTFS field without the times' tag", 20, 0, std::string("\x0a\x00\x04\x00\x00\x00\x00\x00", 8), {0, 0}},
      {"NTFS field with no modification time", 20, 0, ziptest::NtfsExtra(0, 5, 6), {0, 0}},
      {"NTFS field cut by the end of the block", 20, 0, ziptest::NtfsExtra(time).substr(0, 30), {0, 0}},
      {"NTFS field after another one", 20, 0, std::string("\x99\x99\x02\x00xy", 6) + ziptest::NtfsExtra(time), {time, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ziptest::Entry e = Deflated("f.txt", "file");
    e.madeBy = c.madeBy;
    e.externalAttributes = c.external;
    e.centralExtra = c.extra;
    const std::string archive = ziptest::Build({e});
    const ZipArchive zip = ZipArchive::OpenMemory(Bytes(archive));
    EXPECT_EQ(zip.Entries()[0].stamp, c.expected);
    // The content must still be readable, whatever the extra field looks like.
    EXPECT_EQ(Text(zip.ExtractToMemory(zip.Entries()[0])), "file");
  }
}

// 65,535 entries in an end record without a ZIP64 record, as writers that know no ZIP64 write
// them: the count is the count.
TEST(ZipReader, SixtyFiveThousandFiveHundredThirtyFiveEntriesWithoutZip64) {
  std::vector<ziptest::Entry> entries;
  // 0xFFFF is both the largest count the 16-bit field can hold and the ZIP64 marker, so this is
  // the one number where the two meanings meet.
  for (int i = 0; i < 0xFFFF; ++i) {
    ziptest::Entry e = Deflated("f" + std::to_string(i), "x");
    e.method = 0;
    entries.push_back(std::move(e));
  }
  const std::string archive = ziptest::Build(entries);
  const ZipArchive zip = ZipArchive::OpenMemory(Bytes(archive));
  ASSERT_EQ(zip.Entries().size(), 0xFFFFu);
  // Numbering starts at 0, so the last of 65,535 names is f65534. Finding it here shows that the
  // directory was read to its end.
  EXPECT_EQ(zip.Entries().back().name, u"f65534");
  EXPECT_NO_THROW(tvr::zip::ValidateArchive(zip));
}

TEST(ZipReader, EntriesContentsAndLookup) {
  const std::string big = RandomBytes(700000, 3);
  // The literal is split because a hex escape takes every hex digit that follows, and "b" and "e"
  // would otherwise become part of it.
  ziptest::Entry cp437 = Deflated("\x81" "ber.txt", "cp437");
  // Clears bit 11, so the name is read as code page 437 and not as UTF-8.
  cp437.flags = 0;
  const std::string archive = ziptest::Build({Deflated("DE/MAINUI.locbin", "page"), Deflated("en.locbin", ""),
                                              Deflated("big.bin", big), Deflated("dup.txt", "first"),
                                              Deflated("DUP.TXT", "second"), cp437,
                                              Deflated("\xC3\x9C" "mlaut.txt", "utf8")});
  const ZipArchive zip = ZipArchive::OpenMemory(Bytes(archive));
  // Opening keeps both "dup.txt" and "DUP.TXT"; names that collide are no reason to refuse the
  // archive at this stage.
  ASSERT_EQ(zip.Entries().size(), 7u);

  const auto* page = zip.Find(u"de/mainui.LOCBIN");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->name, u"DE/MAINUI.locbin");
  EXPECT_EQ(Text(zip.ExtractToMemory(*page)), "page");
  EXPECT_EQ(page->uncompressedSize, 4u);

  const auto* root = zip.Find(u"EN.locbin");
  // An empty entry is still found. A null result means that no such name exists, not that there is
  // no data.
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(zip.ExtractToMemory(*root).empty());
  EXPECT_EQ(Text(zip.ExtractToMemory(*zip.Find(u"big.bin"))), big);

  EXPECT_EQ(Text(zip.ExtractToMemory(*zip.Find(u"dup.txt"))), "first");  // the first of duplicates
  // The whole name has to match; leaving out the extension finds nothing.
  EXPECT_EQ(zip.Find(u"de/mainui"), nullptr);
  EXPECT_EQ(zip.Find(u"fr/mainui.locbin"), nullptr);

  // Bit 11 off: code page 437 (0x81 is u-umlaut); on: UTF-8. Only ASCII letters fold.
  EXPECT_NE(zip.Find(u"\u00FCber.txt"), nullptr);
  EXPECT_NE(zip.Find(u"\u00DCMLAUT.TXT"), nullptr);
  // The stored name begins with the capital letter U+00DC. The small U+00FC does not match it,
  // although the ASCII letters after it would.
  EXPECT_EQ(zip.Find(u"\u00FCMLAUT.TXT"), nullptr);
}

// Decoding holds a bounded buffer: a large entry reaches the sink in pieces, never whole.
TEST(ZipReader, LargeEntryIsStreamedInBoundedPieces) {
  class PieceSink : public tvr::zip::ByteSink {
   public:
    void Write(std::span<const uint8_t> bytes) override {
      largest = std::max(largest, bytes.size());
      total += bytes.size();
    }
    size_t largest = 0, total = 0;
  };
  // The run of one letter turns very little input into 6 MiB of output, while the random 2 MiB
  // hardly compress, so the limit is tested with both kinds of data.
  const std::string data = std::string(6 << 20, 'a') + RandomBytes(2 << 20, 4);
  // Method 0 is stored and 8 is deflate; both ways of reading have to keep to the limit.
  for (uint16_t method : {uint16_t{0}, uint16_t{8}}) {
    ziptest::Entry e = Deflated("big", data);
    e.method = method;
    const std::string archive = ziptest::Build({e});
    const ZipArchive zip = ZipArchive::OpenMemory(Bytes(archive));
    PieceSink sink;
    zip.Extract(zip.Entries()[0], sink);
    // The pieces must add up to the full 8 MiB, so the limit below cannot be met by dropping data.
    EXPECT_EQ(sink.total, data.size());
    // One call may hand over at most 1 MiB, an eighth of the entry.
    EXPECT_LE(sink.largest, 1u << 20);
  }
}

TEST(ZipReader, MissingFileCannotBeOpened) {
  // The folder is missing too, and the failure must still arrive as a ZipError, because ErrorOf
  // lets other exceptions through.
  EXPECT_EQ(ErrorOf([] { ZipArchive::OpenFile(u"/nonexistent-folder/none.zip"); }), ZipErrorKind::OpenFailed);
}
