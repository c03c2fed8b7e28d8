// The payload after a program's image: finding its trailer in unsigned and signed files, refusing
// trailers and headers that do not hold, and reading the archive through the slice it names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zip/AppendedPayload.h"
#include "zip/ZipArchive.h"
#include "zip/ZipError.h"
#include "unit/zip_builder.h"

using namespace tvr::zip;

namespace {

// A small fake program image is built in memory, a payload and its trailer are appended, and Sign
// may add a certificate table; the finder then has to locate the payload from that trailer. The
// order matters: each step records the file size it finds, so the image comes first, then the
// payload, then signing. These offsets follow the PE layout: the optional header starts at 64 + 4
// + 20 = 88.
constexpr size_t kPeOffset = 64;
constexpr size_t kOptional = kPeOffset + 4 + 20;
// Data directory 4 is the certificate table. A PE32+ optional header has 112 bytes before its
// directories and each entry takes 8, so this is 88 + 112 + 32 = 232.
constexpr size_t kSecurity = kOptional + 112 + 4 * 8;
constexpr size_t kImageSize = 512;

void Put32At(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64To(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Overwrites the trailer's offset (field 0) or size (field 1) of a file that ends in its trailer.
void SetTrailerField(std::string& file, int field, uint64_t v) {
  // The offset and size are 8 bytes each at the start of the trailer. After Sign the file ends in
  // the table, and this sum would hit the wrong bytes.
  const size_t at = file.size() - kPayloadTrailerSize + 8 * field;
  for (int i = 0; i < 8; ++i) file[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The headers of a PE32+ program with 16 data directories, no certificate table, 512 bytes.
std::string Image(uint16_t magic = 0x20B) {
  // The zero fill leaves the certificate entry empty, which marks the image as unsigned until Sign
  // fills it.
  std::string s(kImageSize, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  Put32At(s, 0x3C, kPeOffset);
  std::memcpy(&s[kPeOffset], "PE\0\0", 4);
  s[kOptional] = static_cast<char>(magic & 0xFF);
  s[kOptional + 1] = static_cast<char>(magic >> 8);
  Put32At(s, kOptional + 108, 16);
  return s;
}

// This is not the payload's real hash, and the tests expect the finder to return it as it stands.
std::string Digest(char fill) { return std::string(32, fill); }

// The trailer as cmake/append_payload.py writes it; padding: whether to align its end to 8.
void AppendPayload(std::string& file, const std::string& payload, bool padding = true) {
  // Taken before the payload is appended, so it is the payload's first byte.
  const uint64_t offset = file.size();
  file += payload;
  // The outer remainder turns a padding of 8 into 0. With a remainder of 3, five zeros are added.
  if (padding) file.append((8 - (file.size() + kPayloadTrailerSize) % 8) % 8, '\0');
  Put64To(file, offset);
  Put64To(file, payload.size());
  file += Digest('\x5A');
  file += kPayloadTrailerMagic;
}

// What a signing tool does: zeros to a multiple of 8, then the certificate table it names.
void Sign(std::string& file, size_t tableSize = 1000) {
  file.append((8 - file.size() % 8) % 8, '\0');
  // Must come after the padding and before the table is appended, because the current size is the
  // table's offset.
  Put32At(file, kSecurity, static_cast<uint32_t>(file.size()));
  Put32At(file, kSecurity + 4, static_cast<uint32_t>(tableSize));
  file.append(tableSize, '\x30');
}

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

const std::string kZip = ziptest::Build({{.name = "app.exe", .data = std::string(5000, 'a')},
                                         {.name = "docs/readme.txt", .data = "read me"}});

}  // namespace

TEST(AppendedPayload, FoundInUnsignedAndSignedFiles) {
  struct Case {
    const char* name;
    bool padded;
    bool signed_;
  };
  for (const Case& c : {Case{"unsigned", true, false}, Case{"signed", true, true},
                        Case{"signed, the tool's own padding", false, true}, Case{"unsigned, unpadded", false, false}}) {
    SCOPED_TRACE(c.name);
    std::string file = Image();
    AppendPayload(file, kZip, c.padded);
    if (c.signed_) Sign(file);
    const MemorySource source(Bytes(file));
    const AppendedPayload found = FindAppendedPayload(source);
    EXPECT_EQ(found.offset, kImageSize);
    EXPECT_EQ(found.size, kZip.size());
    EXPECT_EQ(std::string(found.sha256.begin(), found.sha256.end()), Digest('\x5A'));
    // Signed content ends where the 1000-byte table begins.
    EXPECT_EQ(SignedContentEnd(source), c.signed_ ? file.size() - 1000 : file.size());
  }
}

TEST(AppendedPayload, RefusesFilesWhoseTrailerOrHeadersDoNotHold) {
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  };
  std::string plain = Image();
  std::string zerosAfter = Image();
  AppendPayload(zerosAfter, kZip);
  // Eight zeros are one more than alignment to 8 can ever need.
  zerosAfter.append(8, '\0');
  std::string tooLong = Image();
  AppendPayload(tooLong, kZip);
  // The padding is at most 7 bytes, so 8 more claimed bytes make the payload run into the trailer.
  SetTrailerField(tooLong, 1, kZip.size() + 8);
  std::string gap = Image();
  AppendPayload(gap, kZip);
  SetTrailerField(gap, 0, kImageSize - 16);  // 16 bytes between payload and trailer
  std::string notMz = Image();
  // The trailer stays correct, so only the header check can refuse this file.
  notMz[0] = 'Z';
  AppendPayload(notMz, kZip);
  std::string pe32 = Image(0x10B);
  AppendPayload(pe32, kZip);
  std::string tableOutside = Image();
  AppendPayload(tableOutside, kZip);
  Sign(tableOutside);
  // The table entry is unchanged, so it now ends one byte past the file.
  tableOutside.resize(tableOutside.size() - 1);
  std::string signedWithout = Image();
  Sign(signedWithout);
  for (const Case& c : {Case{"no trailer", plain, "carries no payload"},
                        Case{"zeros past what a signing tool pads", zerosAfter, "carries no payload"},
                        Case{"a size past the file", tooLong, "outside its file"},
                        Case{"bytes between payload and trailer", gap, "outside its file"},
                        Case{"not a program", notMz, "not a 64-bit Windows program"},
                        Case{"a 32-bit program", pe32, "not a 64-bit Windows program"},
                        Case{"a certificate table past the end", tableOutside, "certificate table"},
                        Case{"signed, no payload", signedWithout, "carries no payload"},
                        Case{"shorter than its headers", std::string("MZ"), "not a 64-bit Windows program"}}) {
    SCOPED_TRACE(c.name);
    const MemorySource source(Bytes(c.file));
    try {
      FindAppendedPayload(source);
      ADD_FAILURE() << "accepted";
    } catch (const AppendedPayloadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(AppendedPayload, ArchiveReadThroughItsSliceAndAReaderOfItsOwn) {
  std::string file = Image();
  AppendPayload(file, kZip);
  Sign(file);
  auto source = std::make_unique<MemorySource>(Bytes(file));
  // Must run before the source is moved into the slice.
  const AppendedPayload found = FindAppendedPayload(*source);
  auto slice = SliceOf(std::move(source), found.offset, found.size);
  EXPECT_EQ(slice->Size(), kZip.size());
  EXPECT_THROW(slice->Read(kZip.size() - 4, 5), ZipError);  // the trailer is not the slice's
  const auto other = slice->NewReader();
  // Offset 0 is the slice's start; the file itself begins with "MZ" and has a zero as its third
  // byte.
  EXPECT_EQ(other->Read(0, 4)[2], 3);  // "PK\3\4"
  const ZipArchive archive(std::move(slice));
  ASSERT_EQ(archive.Entries().size(), 2u);
  const auto data = archive.ExtractToMemory(archive.Entries()[0]);
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string(5000, 'a'));
}
