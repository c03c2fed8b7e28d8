#include "zip/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "system/Text.h"
#include "zip/EntryName.h"
#include "zip/ExtraFields.h"
#include "zip/LittleEndian.h"
#include "zip/ZipError.h"
#include "zip/ZipFormat.h"

namespace tvr::zip {
namespace {

constexpr size_t kMaxCommentSize = 0xFFFF;

// Input is read in pieces of this size; output leaves the decoder in pieces of this size.
constexpr size_t kInputChunk = 64 * 1024;
constexpr size_t kOutputChunk = 256 * 1024;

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

// Hosts whose external attributes hold MS-DOS bits: FAT, NTFS, VFAT.
bool IsDosHost(uint16_t madeBy) {
  const unsigned host = madeBy >> 8;
  return host == 0 || host == 10 || host == 14;
}

// A 32-bit field of the end record agrees with the ZIP64 record when it holds the marker or the
// same value.
bool Agrees(uint64_t value32, uint64_t marker, uint64_t value64) { return value32 == marker || value32 == value64; }

struct EndRecord {
  uint64_t entryCount = 0;
  uint64_t directorySize = 0;
  uint64_t directoryOffset = 0;
  uint64_t directoryLimit = 0;  // where the directory must have ended: the first end record
};

// The end record and, when a locator stands before it, the ZIP64 end record it points to. Without
// a locator the 16- and 32-bit values count as they are (an entry count of 0xFFFF is 65,535
// entries, as writers that know no ZIP64 write it).
EndRecord ReadEndRecord(const ZipSource& source) {
  const uint64_t size = source.Size();
  if (size < kEndRecordSize) {
    const auto head = source.Read(0, static_cast<size_t>(size));
    Fail(LooksLikeZipStart(head) ? ZipErrorKind::Truncated : ZipErrorKind::NotZip);
  }

  // The end record sits before a comment of at most 64 KiB. Prefer the record whose comment ends
  // exactly at the end of the source, so a comment that happens to hold the signature cannot fool us.
  const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(size, kEndRecordSize + kMaxCommentSize));
  const uint64_t tailStart = size - tailSize;
  const auto tail = source.Read(tailStart, tailSize);
  size_t found = SIZE_MAX;
  size_t overlong = SIZE_MAX;
  for (size_t pos = tailSize - kEndRecordSize + 1; pos-- > 0;) {
    if (Get32(&tail[pos]) != kEndRecordSignature) continue;
    const size_t commentSize = Get16(&tail[pos + 20]);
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
    Fail(LooksLikeZipStart(source.Read(0, 4)) ? ZipErrorKind::Truncated : ZipErrorKind::NotZip);
  }

  const uint8_t* end = &tail[found];
  const uint64_t endOffset = tailStart + found;
  const uint16_t disk = Get16(end + 4);
  const uint16_t directoryDisk = Get16(end + 6);
  const uint16_t entriesOnDisk = Get16(end + 8);
  EndRecord record;
  record.entryCount = Get16(end + 10);
  record.directorySize = Get32(end + 12);
  record.directoryOffset = Get32(end + 16);
  record.directoryLimit = endOffset;
  const bool locator = found >= kZip64LocatorSize && Get32(&tail[found - kZip64LocatorSize]) == kZip64LocatorSignature;
  if (!locator) {
    if (disk != 0 || directoryDisk != 0 || entriesOnDisk != record.entryCount) Fail(ZipErrorKind::Corrupt);
  } else {
    // tail is not read again below, so its span stays valid until the values are out of it.
    const uint8_t* l = &tail[found - kZip64LocatorSize];
    const uint32_t zip64Disk = Get32(l + 4);
    const uint64_t zip64Offset = Get64(l + 8);
    const uint32_t disks = Get32(l + 16);
    const uint64_t locatorOffset = endOffset - kZip64LocatorSize;
    if (zip64Disk != 0 || disks > 1) Fail(ZipErrorKind::Corrupt);
    if (zip64Offset > locatorOffset || locatorOffset - zip64Offset < kZip64EndSize) Fail(ZipErrorKind::Truncated);
    const uint8_t* z = source.Read(zip64Offset, kZip64EndSize).data();
    // The record ends where the locator starts (no extensible data, which nothing here reads).
    if (Get32(z) != kZip64EndSignature || Get64(z + 4) != locatorOffset - zip64Offset - 12) {
      Fail(ZipErrorKind::Corrupt);
    }
    const uint32_t disk64 = Get32(z + 16);
    const uint32_t directoryDisk64 = Get32(z + 20);
    const uint64_t entriesOnDisk64 = Get64(z + 24);
    const uint64_t entryCount64 = Get64(z + 32);
    const uint64_t directorySize64 = Get64(z + 40);
    const uint64_t directoryOffset64 = Get64(z + 48);
    if (disk64 != 0 || directoryDisk64 != 0 || entriesOnDisk64 != entryCount64 ||
        !Agrees(disk, kZip64Marker16, 0) || !Agrees(directoryDisk, kZip64Marker16, 0) ||
        !Agrees(entriesOnDisk, kZip64Marker16, entryCount64) || !Agrees(record.entryCount, kZip64Marker16, entryCount64) ||
        !Agrees(record.directorySize, kZip64Marker32, directorySize64) ||
        !Agrees(record.directoryOffset, kZip64Marker32, directoryOffset64)) {
      Fail(ZipErrorKind::Corrupt);
    }
    record.entryCount = entryCount64;
    record.directorySize = directorySize64;
    record.directoryOffset = directoryOffset64;
    record.directoryLimit = zip64Offset;
  }
  if (record.directorySize > record.directoryLimit || record.directoryOffset > record.directoryLimit - record.directorySize) {
    Fail(ZipErrorKind::Truncated);
  }
  return record;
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
  const EndRecord end = ReadEndRecord(*source_);
  centralDirectoryOffset_ = end.directoryOffset;

  // The directory is read header by header through the source, never held whole: a file source
  // serves it from its window, so memory grows only by the parsed entries.
  entries_.reserve(static_cast<size_t>(std::min<uint64_t>(end.entryCount, end.directorySize / kCentralHeaderSize)));
  const uint64_t directoryEnd = end.directoryOffset + end.directorySize;
  uint64_t pos = end.directoryOffset;
  for (uint64_t i = 0; i < end.entryCount; ++i) {
    if (directoryEnd - pos < kCentralHeaderSize) Fail(ZipErrorKind::Corrupt);
    ZipEntry entry;
    size_t nameSize = 0, extraSize = 0, commentSize = 0;
    uint32_t compressed32 = 0, uncompressed32 = 0, offset32 = 0, disk = 0;
    {
      // The span is used up before the next read, which may replace it.
      const uint8_t* h = source_->Read(pos, kCentralHeaderSize).data();
      if (Get32(h) != kCentralHeaderSignature) Fail(ZipErrorKind::Corrupt);
      nameSize = Get16(h + 28);
      extraSize = Get16(h + 30);
      commentSize = Get16(h + 32);
      entry.flags = Get16(h + 8);
      entry.method = Get16(h + 10);
      entry.crc32 = Get32(h + 16);
      compressed32 = Get32(h + 20);
      uncompressed32 = Get32(h + 24);
      offset32 = Get32(h + 42);
      disk = Get16(h + 34);
      if (IsDosHost(Get16(h + 4))) entry.stamp.attributes = Get32(h + 38) & kKeptAttributes;
    }
    const uint64_t recordSize = kCentralHeaderSize + nameSize + extraSize + commentSize;
    if (directoryEnd - pos < recordSize) Fail(ZipErrorKind::Corrupt);
    const auto nameAndExtra = source_->Read(pos + kCentralHeaderSize, nameSize + extraSize);
    entry.storedNameSize = static_cast<uint16_t>(nameSize);
    entry.name = DecodeEntryName(nameAndExtra.first(nameSize), (entry.flags & kFlagUtf8) != 0);
    entry.compressedSize = compressed32;
    entry.uncompressedSize = uncompressed32;
    entry.localHeaderOffset = offset32;

    const ExtraFields extra = FindExtraFields(nameAndExtra.subspan(nameSize));
    if (extra.repeated) Fail(ZipErrorKind::Corrupt, &entry);
    const bool zip64 = compressed32 == kZip64Marker32 || uncompressed32 == kZip64Marker32 ||
                       offset32 == kZip64Marker32 || disk == kZip64Marker16;
    if (zip64) {
      const Zip64Values values{uncompressed32 == kZip64Marker32 ? &entry.uncompressedSize : nullptr,
                               compressed32 == kZip64Marker32 ? &entry.compressedSize : nullptr,
                               offset32 == kZip64Marker32 ? &entry.localHeaderOffset : nullptr,
                               disk == kZip64Marker16 ? &disk : nullptr};
      if (!extra.zip64 || !ReadZip64Field(*extra.zip64, values)) Fail(ZipErrorKind::Corrupt, &entry);
    }
    if (disk != 0) Fail(ZipErrorKind::Corrupt, &entry);
    if (extra.ntfs) entry.stamp.modified = ReadNtfsModified(*extra.ntfs).value_or(0);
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
  if (headerOffset > limit || limit - headerOffset < kLocalHeaderSize + entry.storedNameSize) {
    Fail(ZipErrorKind::EntryOutOfRange, &entry);
  }
  uint16_t flags = 0, method = 0;
  size_t nameSize = 0, extraSize = 0;
  uint32_t crc = 0, compressed32 = 0, uncompressed32 = 0;
  {
    const uint8_t* h = source.Read(headerOffset, kLocalHeaderSize).data();
    if (Get32(h) != kLocalHeaderSignature) Fail(ZipErrorKind::Corrupt, &entry);
    flags = Get16(h + 6);
    method = Get16(h + 8);
    crc = Get32(h + 14);
    compressed32 = Get32(h + 18);
    uncompressed32 = Get32(h + 22);
    nameSize = Get16(h + 26);
    extraSize = Get16(h + 28);
  }
  if (limit - headerOffset - kLocalHeaderSize < nameSize + extraSize) Fail(ZipErrorKind::EntryOutOfRange, &entry);
  const auto nameAndExtra = source.Read(headerOffset + kLocalHeaderSize, nameSize + extraSize);
  const uint16_t sameFlags = kFlagEncrypted | kFlagStrongEncryption | kFlagUtf8;
  // Same flags that matter, same name bytes (compared decoded: the stored bytes are not kept).
  if (method != entry.method || (flags & sameFlags) != (entry.flags & sameFlags) || nameSize != entry.storedNameSize ||
      DecodeEntryName(nameAndExtra.first(nameSize), (flags & kFlagUtf8) != 0) != entry.name) {
    Fail(ZipErrorKind::Corrupt, &entry);
  }
  if ((flags & kFlagDataDescriptor) == 0) {
    // The local header's own sizes, from its ZIP64 field where it holds the marker, must be the
    // directory's.
    uint64_t compressed = compressed32, uncompressed = uncompressed32;
    if (compressed32 == kZip64Marker32 || uncompressed32 == kZip64Marker32) {
      const ExtraFields extra = FindExtraFields(nameAndExtra.subspan(nameSize));
      const Zip64Values values{uncompressed32 == kZip64Marker32 ? &uncompressed : nullptr,
                               compressed32 == kZip64Marker32 ? &compressed : nullptr};
      if (extra.repeated || !extra.zip64 || !ReadZip64Field(*extra.zip64, values)) Fail(ZipErrorKind::Corrupt, &entry);
    }
    if (crc != entry.crc32 || compressed != entry.compressedSize || uncompressed != entry.uncompressedSize) {
      Fail(ZipErrorKind::Corrupt, &entry);
    }
  }
  const uint64_t dataOffset = headerOffset + kLocalHeaderSize + nameSize + extraSize;
  if (entry.compressedSize > limit - dataOffset) Fail(ZipErrorKind::EntryOutOfRange, &entry);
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
  bytes.reserve(static_cast<size_t>(std::min<uint64_t>(entry.uncompressedSize, 16u << 20)));
  VectorSink sink(bytes);
  Extract(entry, sink);
  return bytes;
}

}  // namespace tvr::zip
