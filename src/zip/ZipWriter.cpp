#include "zip/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "system/Text.h"
#include "zip/ExtraFields.h"
#include "zip/LittleEndian.h"
#include "zip/ZipArchive.h"
#include "zip/ZipFormat.h"

namespace tvr::zip {
namespace {

// Versions 2.0 and 4.5 (ZIP64) of the format, made on FAT (high byte 0).
constexpr uint16_t kVersion20 = 20;
constexpr uint16_t kVersion45 = 45;
constexpr size_t kChunk = 256 * 1024;
constexpr size_t kMaxNameBytes = 0xFFFF;
// An entry expected to be at most this large is deflated into memory and written after its
// complete header; a larger one is streamed and its header written again once its sizes are known.
// One that outgrows the memory on the way is streamed from there on.
constexpr uint64_t kHeldEntry = 1u << 20;
constexpr size_t kHeldLimit = 8u << 20;
// The central directory goes out in pieces of about this size.
constexpr size_t kDirectoryPiece = 1u << 20;

bool Exceeds32(uint64_t value) { return value >= kZip64Marker32; }

// Whether deflating this many bytes may give more than a 32-bit field holds: zlib's bound for
// its worst case (stored blocks), with room to spare.
bool MayNeedZip64(uint64_t size) {
  return Exceeds32(size) || Exceeds32(size + (size >> 12) + (size >> 14) + (size >> 25) + 64);
}

std::string Quoted(std::u16string_view name) {
  const std::u16string shown = name.size() > 80 ? std::u16string(name.substr(0, 77)) + u"..." : std::u16string(name);
  return "\"" + Utf16ToUtf8(shown) + "\"";
}


// Passes the inflated bytes of another archive's entry on.
class ForwardingSink final : public ByteSink {
 public:
  explicit ForwardingSink(const std::function<void(std::span<const uint8_t>)>& to) : to_(to) {}
  void Write(std::span<const uint8_t> bytes) override { to_(bytes); }

 private:
  const std::function<void(std::span<const uint8_t>)>& to_;
};

}  // namespace

ZipSizeLimitError::ZipSizeLimitError(std::u16string entry, uint64_t limit)
    : std::runtime_error("The archive would pass its limit of " + GroupedDigits(limit) + " bytes at " +
                         (entry.empty() ? std::string("its central directory") : Quoted(entry))),
      entry_(std::move(entry)),
      limit_(limit) {}

class ZipWriter::Deflater {
 public:
  using Output = std::function<void(std::span<const uint8_t>)>;

  explicit Deflater(int level) : buffer_(kChunk) {
    if (deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("zlib deflateInit2 failed");
    }
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Begin() {
    deflateReset(&z_);
    crc_ = crc32(0, nullptr, 0);
    size_ = 0;
    compressed_ = 0;
  }
  void Push(std::span<const uint8_t> bytes, const Output& out) {
    while (!bytes.empty()) {
      const size_t n = std::min<size_t>(bytes.size(), 1u << 30);  // zlib counts in 32 bits
      crc_ = crc32(crc_, bytes.data(), static_cast<uInt>(n));
      size_ += n;
      z_.next_in = const_cast<Bytef*>(bytes.data());
      z_.avail_in = static_cast<uInt>(n);
      Run(Z_NO_FLUSH, out);
      bytes = bytes.subspan(n);
    }
  }
  void End(const Output& out) {
    z_.next_in = nullptr;
    z_.avail_in = 0;
    Run(Z_FINISH, out);
  }
  uint32_t Crc() const { return static_cast<uint32_t>(crc_); }
  uint64_t Size() const { return size_; }
  uint64_t Compressed() const { return compressed_; }

 private:
  void Run(int flush, const Output& out) {
    do {
      z_.next_out = buffer_.data();
      z_.avail_out = static_cast<uInt>(buffer_.size());
      const int result = deflate(&z_, flush);
      if (result == Z_STREAM_ERROR) throw std::runtime_error("zlib deflate failed");
      const size_t produced = buffer_.size() - z_.avail_out;
      compressed_ += produced;
      if (produced > 0) out({buffer_.data(), produced});
    } while (z_.avail_out == 0);
  }

  z_stream z_{};
  std::vector<uint8_t> buffer_;
  uLong crc_ = 0;
  uint64_t size_ = 0;
  uint64_t compressed_ = 0;
};

ZipWriter::ZipWriter(const std::string& outputPath, ZipWriterOptions options)
    : file_(std::make_unique<std::ofstream>(outputPath, std::ios::binary | std::ios::trunc)),
      out_(*file_),
      path_(outputPath),
      options_(options),
      deflater_(std::make_unique<Deflater>(options.level)) {
  if (!*file_) throw std::runtime_error("Cannot create " + outputPath);
}

ZipWriter::ZipWriter(std::ostream& out, ZipWriterOptions options)
    : out_(out), options_(options), deflater_(std::make_unique<Deflater>(options.level)) {
  const std::streamoff at = out_.tellp();
  if (at < 0) throw std::runtime_error("The archive's stream cannot tell where it is");
  written_ = static_cast<uint64_t>(at);
}

ZipWriter::~ZipWriter() {
  if (file_ && !finished_) {
    file_->close();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
}

void CheckEntryName(std::u16string_view entryName, bool folder) {
  if (entryName.empty()) throw std::invalid_argument("An archive entry needs a name");
  const size_t bytes = Utf16ToUtf8(entryName).size();
  const size_t limit = folder ? kMaxNameBytes - 1 : kMaxNameBytes;  // a folder's name ends with "/"
  if (bytes > limit) {
    throw std::invalid_argument(Quoted(entryName) + " is a name of " + GroupedDigits(bytes) +
                                " bytes (UTF-8); an entry's name holds at most " + GroupedDigits(limit));
  }
}

ZipWriter::Entry ZipWriter::NewEntry(std::u16string_view entryName, const FileStamp& stamp, bool folder) const {
  if (finished_) throw std::logic_error("The archive is already finished");
  std::u16string name = ReplaceAll(entryName, u"\\", u"/");
  if (folder) {
    while (!name.empty() && name.back() == u'/') name.pop_back();
  }
  CheckEntryName(name, folder);
  if (folder) name += u'/';
  Entry entry;
  entry.name = Utf16ToUtf8(name);
  entry.stamp = {stamp.modified, stamp.attributes & kKeptAttributes};
  entry.folder = folder;
  return entry;
}

void ZipWriter::WriteOut(std::string_view bytes, const std::string& what) {
  if (options_.sizeLimit != 0 && bytes.size() > options_.sizeLimit - std::min(written_, options_.sizeLimit)) {
    throw ZipSizeLimitError(Utf8ToUtf16(what), options_.sizeLimit);
  }
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  written_ += bytes.size();
  CheckStream();
}

void ZipWriter::CheckStream() const {
  if (!out_) throw std::runtime_error("Cannot write " + (path_.empty() ? std::string("the archive") : path_));
}

void ZipWriter::Add(Entry entry, uint64_t expectedSize, const Feed& feed) {
  entry.localHeaderOffset = written_;
  if (entry.folder) {
    WriteOut(LocalHeader(entry), entry.name);
    entries_.push_back(std::move(entry));
    return;
  }
  entry.localZip64 = MayNeedZip64(expectedSize);
  bool headerOut = expectedSize > kHeldEntry;
  if (headerOut) WriteOut(LocalHeader(entry), entry.name);  // written again once the sizes are known
  std::string held;
  const Deflater::Output data = [&](std::span<const uint8_t> piece) {
    const std::string_view bytes(reinterpret_cast<const char*>(piece.data()), piece.size());
    if (headerOut) return WriteOut(bytes, entry.name);
    held += bytes;
    if (held.size() <= kHeldLimit) return;
    WriteOut(LocalHeader(entry), entry.name);
    WriteOut(held, entry.name);
    std::string().swap(held);
    headerOut = true;
  };
  deflater_->Begin();
  feed([&](std::span<const uint8_t> bytes) { deflater_->Push(bytes, data); });
  deflater_->End(data);
  entry.crc = deflater_->Crc();
  entry.size = deflater_->Size();
  entry.compressedSize = deflater_->Compressed();
  if (!entry.localZip64 && (Exceeds32(entry.size) || Exceeds32(entry.compressedSize))) {
    throw std::runtime_error(Quoted(Utf8ToUtf16(entry.name)) + " grew while it was read, past what its header holds");
  }
  if (!headerOut) {
    WriteOut(LocalHeader(entry), entry.name);
    WriteOut(held, entry.name);
  } else {
    // The same length as the header written first: only values change.
    const std::string header = LocalHeader(entry);
    out_.seekp(static_cast<std::streamoff>(entry.localHeaderOffset));
    out_.write(header.data(), static_cast<std::streamsize>(header.size()));
    out_.seekp(static_cast<std::streamoff>(written_));
    CheckStream();
  }
  entries_.push_back(std::move(entry));
}

std::string ZipWriter::LocalHeader(const Entry& e) const {
  std::string extra;
  if (e.localZip64) {
    const uint64_t sizes[] = {e.size, e.compressedSize};
    AppendZip64Field(extra, sizes);
  }
  if (e.stamp.modified != 0) AppendNtfsField(extra, e.stamp.modified);
  const DosDateTime dos = e.stamp.modified != 0 ? DosDateTimeOf(e.stamp.modified)
                                                 : DosDateTime{options_.dosDate, options_.dosTime};
  const bool zip64 = e.localZip64 || Exceeds32(e.localHeaderOffset);
  std::string h;
  Put32(h, kLocalHeaderSignature);
  Put16(h, zip64 ? kVersion45 : kVersion20);
  Put16(h, kFlagUtf8);
  Put16(h, e.folder ? kMethodStored : kMethodDeflate);
  Put16(h, dos.time);
  Put16(h, dos.date);
  Put32(h, e.crc);
  Put32(h, e.localZip64 ? kZip64Marker32 : static_cast<uint32_t>(e.compressedSize));
  Put32(h, e.localZip64 ? kZip64Marker32 : static_cast<uint32_t>(e.size));
  Put16(h, static_cast<uint16_t>(e.name.size()));
  Put16(h, static_cast<uint16_t>(extra.size()));
  return h + e.name + extra;
}

std::string ZipWriter::CentralHeader(const Entry& e) const {
  std::vector<uint64_t> zip64;
  for (const uint64_t value : {e.size, e.compressedSize, e.localHeaderOffset}) {
    if (Exceeds32(value)) zip64.push_back(value);
  }
  std::string extra;
  if (!zip64.empty()) AppendZip64Field(extra, zip64);
  if (e.stamp.modified != 0) AppendNtfsField(extra, e.stamp.modified);
  const DosDateTime dos = e.stamp.modified != 0 ? DosDateTimeOf(e.stamp.modified)
                                                 : DosDateTime{options_.dosDate, options_.dosTime};
  const uint16_t version = zip64.empty() && !e.localZip64 ? kVersion20 : kVersion45;
  const auto field32 = [](uint64_t value) { return Exceeds32(value) ? kZip64Marker32 : static_cast<uint32_t>(value); };
  std::string h;
  Put32(h, kCentralHeaderSignature);
  Put16(h, version);  // made by
  Put16(h, version);  // needed
  Put16(h, kFlagUtf8);
  Put16(h, e.folder ? kMethodStored : kMethodDeflate);
  Put16(h, dos.time);
  Put16(h, dos.date);
  Put32(h, e.crc);
  Put32(h, field32(e.compressedSize));
  Put32(h, field32(e.size));
  Put16(h, static_cast<uint16_t>(e.name.size()));
  Put16(h, static_cast<uint16_t>(extra.size()));
  Put16(h, 0);  // comment
  Put16(h, 0);  // disk
  Put16(h, 0);  // internal attributes
  Put32(h, e.stamp.attributes | (e.folder ? kAttributeDirectory : 0));
  Put32(h, field32(e.localHeaderOffset));
  return h + e.name + extra;
}

std::string ZipWriter::EndRecords(uint64_t directoryOffset, uint64_t directorySize) const {
  const uint64_t count = entries_.size();
  std::string out;
  if (count >= kZip64Marker16 || Exceeds32(directorySize) || Exceeds32(directoryOffset)) {
    const uint64_t zip64End = directoryOffset + directorySize;
    Put32(out, kZip64EndSignature);
    Put64(out, 44);  // the record's size after this field
    Put16(out, kVersion45);
    Put16(out, kVersion45);
    Put32(out, 0);  // this disk
    Put32(out, 0);  // the directory's disk
    Put64(out, count);
    Put64(out, count);
    Put64(out, directorySize);
    Put64(out, directoryOffset);
    Put32(out, kZip64LocatorSignature);
    Put32(out, 0);  // the ZIP64 record's disk
    Put64(out, zip64End);
    Put32(out, 1);  // disks
  }
  const uint16_t count16 = count >= kZip64Marker16 ? kZip64Marker16 : static_cast<uint16_t>(count);
  Put32(out, kEndRecordSignature);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, count16);
  Put16(out, count16);
  Put32(out, Exceeds32(directorySize) ? kZip64Marker32 : static_cast<uint32_t>(directorySize));
  Put32(out, Exceeds32(directoryOffset) ? kZip64Marker32 : static_cast<uint32_t>(directoryOffset));
  Put16(out, 0);  // comment
  return out;
}

void ZipWriter::AddFile(std::u16string_view entryName, std::span<const uint8_t> data, const FileStamp& stamp) {
  Add(NewEntry(entryName, stamp, false), data.size(), [&](const auto& push) { push(data); });
}

void ZipWriter::AddFileFromDisk(std::u16string_view entryName, const std::string& hostPath, const FileStamp& stamp) {
  CheckEntryName(entryName);
  std::ifstream in(hostPath, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("Cannot open " + hostPath);
  const std::streamoff size = in.tellg();
  in.seekg(0);
  AddFileFrom(entryName, size > 0 ? static_cast<uint64_t>(size) : 0, [&](std::span<uint8_t> buffer) {
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    if (in.bad()) throw std::runtime_error("Cannot read " + hostPath);
    return static_cast<size_t>(in.gcount());
  }, stamp);
}

void ZipWriter::AddFileFrom(std::u16string_view entryName, uint64_t expectedSize, const Reader& read,
                            const FileStamp& stamp) {
  Add(NewEntry(entryName, stamp, false), expectedSize, [&](const auto& push) {
    std::vector<uint8_t> buffer(kChunk);
    while (const size_t n = read(buffer)) push({buffer.data(), n});
  });
}

void ZipWriter::AddFolder(std::u16string_view entryName, const FileStamp& stamp) {
  Add(NewEntry(entryName, stamp, true), 0, {});
}

void ZipWriter::AddEntry(const ZipArchive& archive, const ZipEntry& entry) {
  if (entry.IsFolder()) return AddFolder(entry.name, entry.stamp);
  Add(NewEntry(entry.name, entry.stamp, false), entry.uncompressedSize, [&](const auto& push) {
    ForwardingSink sink(push);
    archive.Extract(entry, sink);
  });
}

void ZipWriter::Finish() {
  if (finished_) return;
  const uint64_t directoryOffset = written_;
  std::string piece;
  for (const Entry& e : entries_) {
    piece += CentralHeader(e);
    if (piece.size() >= kDirectoryPiece) {
      WriteOut(piece, {});
      piece.clear();
    }
  }
  WriteOut(piece, {});
  WriteOut(EndRecords(directoryOffset, written_ - directoryOffset), {});
  out_.flush();
  CheckStream();
  if (file_) {
    file_->close();
    if (!*file_) throw std::runtime_error("Cannot write " + path_);
  }
  finished_ = true;
}

}  // namespace tvr::zip
