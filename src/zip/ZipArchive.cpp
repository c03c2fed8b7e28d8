#include "zip/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "system/Text.h"
#include "zip/EntryName.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xFFFF;

constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kFlagDataDescriptor = 1u << 3;
constexpr uint16_t kFlagStrongEncryption = 1u << 6;
constexpr uint16_t kFlagUtf8 = 1u << 11;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kMethodAes = 99;

// Input is read in pieces of this size; output leaves the decoder in pieces of this size.
constexpr size_t kInputChunk = 64 * 1024;
constexpr size_t kOutputChunk = 256 * 1024;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

[[noreturn]] void Fail(ZipErrorKind kind, const ZipEntry* entry = nullptr) {
  throw ZipError(kind, entry ? entry->name : std::u16string());
}

// True when the whole (short) source could be the start of a ZIP: an archive cut very early.
bool LooksLikeZipStart(std::span<const uint8_t> head) {
  static constexpr uint8_t kLocal[4] = {'P', 'K', 3, 4};
  static constexpr uint8_t kEnd[4] = {'P', 'K', 5, 6};
  const size_t n = std::min<size_t>(head.size(), 4);
  return n > 0 && (std::memcmp(head.data(), kLocal, n) == 0 || std::memcmp(head.data(), kEnd, n) == 0);
}

class VectorSink final : public ByteSink {
 public:
  explicit VectorSink(std::vector<uint8_t>& out) : out_(out) {}
  void Write(std::span<const uint8_t> bytes) override { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace

bool ZipEntry::IsEncrypted() const {
  return (flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 || method == kMethodAes;
}

bool ZipEntry::IsFolder() const { return !name.empty() && (name.back() == u'/' || name.back() == u'\\'); }

struct EntryDecoder::State {
  z_stream stream{};
  bool initialised = false;
  // Not zero-filled: every byte is written by inflate before it is read.
  std::unique_ptr<uint8_t[]> output{new uint8_t[kOutputChunk]};
  std::unique_ptr<ZipSource> reader;  // null: the archive's own

  ~State() {
    if (initialised) inflateEnd(&stream);
  }
  void Reset() {
    if (!initialised) {
      if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
      initialised = true;
    } else if (inflateReset(&stream) != Z_OK) {
      throw std::bad_alloc();
    }
  }
};

EntryDecoder::EntryDecoder() : state_(std::make_unique<State>()) {}
EntryDecoder::~EntryDecoder() = default;

ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::OpenMemory(std::span<const uint8_t> bytes) {
  return ZipArchive(std::make_unique<MemorySource>(bytes));
}

ZipArchive ZipArchive::OpenFile(const std::u16string& path) { return ZipArchive(OpenFileSource(path)); }

ZipArchive::ZipArchive(std::unique_ptr<ZipSource> source) : source_(std::move(source)) {
  const uint64_t size = source_->Size();
  if (size < kEndRecordSize) {
    const auto head = source_->Read(0, static_cast<size_t>(size));
    Fail(LooksLikeZipStart(head) ? ZipErrorKind::Truncated : ZipErrorKind::NotZip);
  }

  // The end record sits before a comment of at most 64 KiB. Prefer the record whose comment ends
  // exactly at the end of the source, so a comment that happens to hold the signature cannot fool us.
  const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(size, kEndRecordSize + kMaxCommentSize));
  const uint64_t tailStart = size - tailSize;
  const auto tail = source_->Read(tailStart, tailSize);
  size_t found = SIZE_MAX;
  size_t overlong = SIZE_MAX;
  for (size_t pos = tailSize - kEndRecordSize + 1; pos-- > 0;) {
    if (U32(&tail[pos]) != kEndRecordSignature) continue;
    const size_t commentSize = U16(&tail[pos + 20]);
    const size_t room = tailSize - pos - kEndRecordSize;
    if (commentSize == room) {
      found = pos;
      break;
    }
    if (commentSize < room && found == SIZE_MAX) found = pos;  // Trailing bytes after the comment.
    if (commentSize > room && overlong == SIZE_MAX) overlong = pos;
  }
  if (found == SIZE_MAX) {
    if (overlong != SIZE_MAX) Fail(ZipErrorKind::Truncated);
    Fail(LooksLikeZipStart(source_->Read(0, 4)) ? ZipErrorKind::Truncated : ZipErrorKind::NotZip);
  }

  const uint8_t* end = &tail[found];
  const uint64_t endOffset = tailStart + found;
  if (endOffset >= kZip64LocatorSize && found >= kZip64LocatorSize &&
      U32(&tail[found - kZip64LocatorSize]) == kZip64LocatorSignature) {
    Fail(ZipErrorKind::Zip64);
  }
  const uint16_t disk = U16(end + 4);
  const uint16_t directoryDisk = U16(end + 6);
  const uint16_t entriesOnDisk = U16(end + 8);
  const uint16_t entryCount = U16(end + 10);
  const uint32_t directorySize = U32(end + 12);
  const uint32_t directoryOffset = U32(end + 16);
  if (entryCount == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) Fail(ZipErrorKind::Zip64);
  if (disk != 0 || directoryDisk != 0 || entriesOnDisk != entryCount) Fail(ZipErrorKind::Corrupt);
  if (uint64_t{directoryOffset} + directorySize > endOffset) Fail(ZipErrorKind::Truncated);
  centralDirectoryOffset_ = directoryOffset;

  // The directory is read header by header through the source, never held whole: a file source
  // serves it from its window, so memory grows only by the parsed entries.
  entries_.reserve(std::min<size_t>(entryCount, directorySize / kCentralHeaderSize));
  const uint64_t directoryEnd = uint64_t{directoryOffset} + directorySize;
  uint64_t pos = directoryOffset;
  for (size_t i = 0; i < entryCount; ++i) {
    if (directoryEnd - pos < kCentralHeaderSize) Fail(ZipErrorKind::Corrupt);
    const auto header = source_->Read(pos, kCentralHeaderSize);
    const uint8_t* h = header.data();
    if (U32(h) != kCentralHeaderSignature) Fail(ZipErrorKind::Corrupt);
    const size_t nameSize = U16(h + 28);
    const size_t extraSize = U16(h + 30);
    const size_t commentSize = U16(h + 32);
    const uint64_t recordSize = kCentralHeaderSize + nameSize + extraSize + commentSize;
    if (directoryEnd - pos < recordSize) Fail(ZipErrorKind::Corrupt);

    ZipEntry entry;
    entry.flags = U16(h + 8);
    entry.method = U16(h + 10);
    entry.crc32 = U32(h + 16);
    entry.compressedSize = U32(h + 20);
    entry.uncompressedSize = U32(h + 24);
    entry.localHeaderOffset = U32(h + 42);
    entry.storedNameSize = static_cast<uint16_t>(nameSize);
    const uint16_t startDisk = U16(h + 34);
    // Last use of header: the next read may replace it.
    entry.name = DecodeEntryName(source_->Read(pos + kCentralHeaderSize, nameSize), (entry.flags & kFlagUtf8) != 0);
    if (entry.compressedSize == 0xFFFFFFFF || entry.uncompressedSize == 0xFFFFFFFF ||
        entry.localHeaderOffset == 0xFFFFFFFF || startDisk == 0xFFFF) {
      Fail(ZipErrorKind::Zip64, &entry);
    }
    if (startDisk != 0) Fail(ZipErrorKind::Corrupt, &entry);
    entries_.push_back(std::move(entry));
    pos += recordSize;
  }
  if (pos != directoryEnd) Fail(ZipErrorKind::Corrupt);
  entries_.shrink_to_fit();
}

const ZipEntry* ZipArchive::Find(std::u16string_view name) const {
  for (const ZipEntry& entry : entries_) {
    if (EqualsNoCaseAscii(entry.name, name)) return &entry;
  }
  return nullptr;
}

std::unique_ptr<EntryDecoder> ZipArchive::NewThreadDecoder() const {
  auto decoder = std::make_unique<EntryDecoder>();
  decoder->state_->reader = source_->NewReader();
  return decoder;
}

uint64_t ZipArchive::CheckEntry(const ZipEntry& entry) const { return CheckEntry(entry, *source_); }

uint64_t ZipArchive::CheckEntry(const ZipEntry& entry, const ZipSource& source) const {
  if (entry.IsEncrypted()) Fail(ZipErrorKind::Encrypted, &entry);
  if (entry.method != kMethodStored && entry.method != kMethodDeflate) Fail(ZipErrorKind::UnsupportedMethod, &entry);
  if (entry.method == kMethodStored && entry.compressedSize != entry.uncompressedSize) {
    Fail(ZipErrorKind::Corrupt, &entry);
  }

  // Entries live before the central directory; anything reaching past its start is out of range.
  const uint64_t limit = centralDirectoryOffset_;
  const uint64_t headerOffset = entry.localHeaderOffset;
  if (headerOffset + kLocalHeaderSize + entry.storedNameSize > limit) Fail(ZipErrorKind::EntryOutOfRange, &entry);
  const auto h = source.Read(headerOffset, kLocalHeaderSize + entry.storedNameSize);
  if (U32(h.data()) != kLocalHeaderSignature) Fail(ZipErrorKind::Corrupt, &entry);
  const uint16_t flags = U16(&h[6]);
  const uint16_t method = U16(&h[8]);
  const size_t nameSize = U16(&h[26]);
  const size_t extraSize = U16(&h[28]);
  const uint16_t sameFlags = kFlagEncrypted | kFlagStrongEncryption | kFlagUtf8;
  // Same flags that matter, same name bytes (compared decoded: the stored bytes are not kept).
  if (method != entry.method || (flags & sameFlags) != (entry.flags & sameFlags) || nameSize != entry.storedNameSize ||
      DecodeEntryName(h.subspan(kLocalHeaderSize, nameSize), (flags & kFlagUtf8) != 0) != entry.name) {
    Fail(ZipErrorKind::Corrupt, &entry);
  }
  if ((flags & kFlagDataDescriptor) == 0) {
    const uint32_t compressed = U32(&h[18]);
    const uint32_t uncompressed = U32(&h[22]);
    if (compressed == 0xFFFFFFFF || uncompressed == 0xFFFFFFFF) Fail(ZipErrorKind::Zip64, &entry);
    if (U32(&h[14]) != entry.crc32 || compressed != entry.compressedSize || uncompressed != entry.uncompressedSize) {
      Fail(ZipErrorKind::Corrupt, &entry);
    }
  }
  const uint64_t dataOffset = headerOffset + kLocalHeaderSize + nameSize + extraSize;
  if (dataOffset + entry.compressedSize > limit) Fail(ZipErrorKind::EntryOutOfRange, &entry);
  return dataOffset;
}

void ZipArchive::Extract(const ZipEntry& entry, ByteSink& sink) const {
  EntryDecoder decoder;
  Extract(entry, sink, decoder);
}

void ZipArchive::Extract(const ZipEntry& entry, ByteSink& sink, EntryDecoder& decoder) const {
  auto& state = *decoder.state_;
  const ZipSource& source = state.reader ? *state.reader : *source_;
  uint64_t position = CheckEntry(entry, source);
  uint64_t remaining = entry.compressedSize;
  uLong crc = crc32(0, nullptr, 0);
  uint64_t produced = 0;

  if (entry.method == kMethodStored) {
    while (remaining > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, kOutputChunk));
      const auto piece = source.Read(position, n);
      crc = crc32(crc, piece.data(), static_cast<uInt>(n));
      sink.Write(piece);
      position += n;
      remaining -= n;
    }
    produced = entry.compressedSize;
  } else {
    state.Reset();
    z_stream& z = state.stream;
    z.avail_in = 0;
    while (true) {
      if (z.avail_in == 0 && remaining > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, kInputChunk));
        const auto piece = source.Read(position, n);
        z.next_in = const_cast<Bytef*>(piece.data());
        z.avail_in = static_cast<uInt>(n);
        position += n;
        remaining -= n;
      }
      z.next_out = state.output.get();
      z.avail_out = static_cast<uInt>(kOutputChunk);
      const int result = inflate(&z, Z_NO_FLUSH);
      if (result == Z_MEM_ERROR) throw std::bad_alloc();
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) Fail(ZipErrorKind::Corrupt, &entry);
      const size_t count = kOutputChunk - z.avail_out;
      if (count > 0) {
        produced += count;
        // Never write more than the directory promised: a lying entry cannot fill the disk.
        if (produced > entry.uncompressedSize) Fail(ZipErrorKind::Corrupt, &entry);
        crc = crc32(crc, state.output.get(), static_cast<uInt>(count));
        sink.Write({state.output.get(), count});
      }
      if (result == Z_STREAM_END) break;
      // No progress possible and no input left: the deflate stream ends early.
      if (result == Z_BUF_ERROR && z.avail_in == 0 && remaining == 0) Fail(ZipErrorKind::Corrupt, &entry);
    }
  }
  if (produced != entry.uncompressedSize) Fail(ZipErrorKind::Corrupt, &entry);
  if (static_cast<uint32_t>(crc) != entry.crc32) Fail(ZipErrorKind::CrcMismatch, &entry);
}

std::vector<uint8_t> ZipArchive::ExtractToMemory(const ZipEntry& entry) const {
  std::vector<uint8_t> bytes;
  // The declared size is untrusted: reserve only a modest amount up front.
  bytes.reserve(std::min<size_t>(entry.uncompressedSize, 16u << 20));
  VectorSink sink(bytes);
  Extract(entry, sink);
  return bytes;
}

}  // namespace tvr::zip
