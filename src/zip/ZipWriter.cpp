#include "zip/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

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
// An entry's bytes are deflated in pieces of this size, each after the window before it.
constexpr size_t kPiece = 1u << 20;
constexpr size_t kWindow = size_t{1} << MAX_WBITS;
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

struct ZipWriter::Piece {
  std::vector<uint8_t> input;
  std::vector<uint8_t> dictionary;  // the entry's bytes just before input, at most its window
  bool first = false;
  bool last = false;
  // Set by the deflater.
  std::vector<uint8_t> output;
  uint64_t size = 0;
  uint32_t crc = 0;
  std::exception_ptr error;
  bool done = false;  // with workers, under their lock
};

class ZipWriter::Deflater {
 public:
  explicit Deflater(int level) {
    if (deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("zlib deflateInit2 failed");
    }
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The piece's deflated bytes: they end the stream when it is the entry's last piece, else on a
  // byte boundary (a sync flush), where the next piece's go on.
  void Run(Piece& piece) {
    try {
      deflateReset(&z_);
      if (!piece.dictionary.empty() &&
          deflateSetDictionary(&z_, piece.dictionary.data(), static_cast<uInt>(piece.dictionary.size())) != Z_OK) {
        throw std::runtime_error("zlib deflateSetDictionary failed");
      }
      piece.size = piece.input.size();
      piece.crc = static_cast<uint32_t>(crc32(0, piece.input.data(), static_cast<uInt>(piece.input.size())));
      z_.next_in = piece.input.data();
      z_.avail_in = static_cast<uInt>(piece.input.size());
      // The output grows in steps of a fixed size: at level 0 zlib sizes its stored blocks by the
      // room it is given, and the bytes must not depend on anything but the input.
      size_t used = 0;
      do {
        piece.output.resize(used + kChunk);
        z_.next_out = piece.output.data() + used;
        z_.avail_out = static_cast<uInt>(kChunk);
        if (deflate(&z_, piece.last ? Z_FINISH : Z_SYNC_FLUSH) == Z_STREAM_ERROR) {
          throw std::runtime_error("zlib deflate failed");
        }
        used += kChunk - z_.avail_out;
      } while (z_.avail_out == 0);
      piece.output.resize(used);
    } catch (...) {
      piece.error = std::current_exception();
    }
  }

 private:
  z_stream z_{};
};

class ZipWriter::Workers {
 public:
  Workers(unsigned count, int level) {
    for (unsigned i = 0; i < count; ++i) deflaters_.push_back(std::make_unique<Deflater>(level));
    try {
      for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this, i] { Work(*deflaters_[i]); });
    } catch (...) {
      Stop();  // the threads already started
      throw;
    }
  }
  ~Workers() { Stop(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Post(Piece& piece) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(&piece);
    }
    work_.notify_one();
  }
  bool Done(const Piece& piece) {
    std::lock_guard lock(mutex_);
    return piece.done;
  }
  void Wait(const Piece& piece) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return piece.done; });
  }

 private:
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Work(Deflater& deflater) {
    std::unique_lock lock(mutex_);
    while (true) {
      work_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      Piece& piece = *jobs_.front();
      jobs_.pop_front();
      lock.unlock();
      deflater.Run(piece);
      lock.lock();
      piece.done = true;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Piece*> jobs_;
  bool stop_ = false;
  std::vector<std::unique_ptr<Deflater>> deflaters_;
  std::vector<std::thread> threads_;
};

ZipWriter::ZipWriter(const std::string& outputPath, ZipWriterOptions options)
    : file_(std::make_unique<std::ofstream>(outputPath, std::ios::binary | std::ios::trunc)),
      out_(*file_),
      path_(outputPath),
      options_(options) {
  if (!*file_) throw std::runtime_error("Cannot create " + outputPath);
  StartDeflating();
}

ZipWriter::ZipWriter(std::ostream& out, ZipWriterOptions options) : out_(out), options_(options) {
  const std::streamoff at = out_.tellp();
  if (at < 0) throw std::runtime_error("The archive's stream cannot tell where it is");
  written_ = static_cast<uint64_t>(at);
  StartDeflating();
}

void ZipWriter::StartDeflating() {
  const unsigned threads = options_.threads != 0 ? options_.threads : std::max(1u, std::thread::hardware_concurrency());
  if (threads == 1) {
    deflater_ = std::make_unique<Deflater>(options_.level);
    return;
  }
  // Room for every worker's piece and the next one, so that none waits while the head is written.
  queueLimit_ = 2 * size_t{threads};
  workers_ = std::make_unique<Workers>(threads, options_.level);
}

ZipWriter::~ZipWriter() {
  workers_.reset();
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
  if (broken_) throw std::logic_error("The archive failed at an earlier entry");
  entry.localZip64 = !entry.folder && MayNeedZip64(expectedSize);
  const bool folder = entry.folder;
  open_.push_back(std::move(entry));
  try {
    std::unique_ptr<Piece> piece = NewPiece();
    piece->first = true;
    if (folder) {
      piece->done = true;  // nothing to deflate
    } else {
      piece->input.reserve(static_cast<size_t>(std::min<uint64_t>(expectedSize, kPiece)));
      feed([&](std::span<const uint8_t> bytes) {
        while (!bytes.empty()) {
          if (piece->input.size() == kPiece) {  // more follows: the next piece starts
            std::unique_ptr<Piece> next = NewPiece();
            next->dictionary.assign(piece->input.end() - kWindow, piece->input.end());
            next->input.reserve(kPiece);
            Submit(std::move(piece));
            piece = std::move(next);
          }
          const size_t n = std::min(bytes.size(), kPiece - piece->input.size());
          piece->input.insert(piece->input.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
          bytes = bytes.subspan(n);
        }
      });
    }
    piece->last = true;
    Submit(std::move(piece));
  } catch (...) {
    broken_ = true;
    throw;
  }
}

// A piece that was written keeps its buffers for a later one.
std::unique_ptr<ZipWriter::Piece> ZipWriter::NewPiece() {
  if (spare_.empty()) return std::make_unique<Piece>();
  std::unique_ptr<Piece> piece = std::move(spare_.back());
  spare_.pop_back();
  piece->input.clear();
  piece->dictionary.clear();
  piece->output.clear();
  piece->first = piece->last = piece->done = false;
  piece->size = 0;
  piece->crc = 0;
  piece->error = nullptr;
  return piece;
}

void ZipWriter::Submit(std::unique_ptr<Piece> piece) {
  while (queued_.size() >= queueLimit_) WriteDone(true);
  Piece& queued = *queued_.emplace_back(std::move(piece));
  if (!queued.done) {
    if (workers_) {
      workers_->Post(queued);
    } else {
      deflater_->Run(queued);
      queued.done = true;
    }
  }
  WriteDone(false);
}

void ZipWriter::WriteDone(bool wait) {
  while (!queued_.empty()) {
    const Piece& head = *queued_.front();
    if (workers_) {
      if (wait) {
        workers_->Wait(head);
      } else if (!workers_->Done(head)) {
        return;
      }
    }
    WritePiece(head);
    if (spare_.size() <= queueLimit_) spare_.push_back(std::move(queued_.front()));
    queued_.pop_front();
    wait = false;
  }
}

// Pieces arrive in archive order; the entry they belong to is the first open one.
void ZipWriter::WritePiece(const Piece& piece) {
  if (piece.error) std::rethrow_exception(piece.error);
  Entry& entry = open_.front();
  if (piece.first) entry.localHeaderOffset = written_;
  const auto bytes = [](const std::vector<uint8_t>& v) {
    return std::string_view(reinterpret_cast<const char*>(v.data()), v.size());
  };
  if (!entry.folder) {
    entry.crc = static_cast<uint32_t>(crc32_combine(entry.crc, piece.crc, static_cast<z_off_t>(piece.size)));
    entry.size += piece.size;
    entry.compressedSize += piece.output.size();
  }
  // A header written before the last piece gets its final values once that is written.
  if (piece.first) WriteOut(LocalHeader(entry), entry.name);
  WriteOut(bytes(piece.output), entry.name);
  if (!piece.last) return;
  if (!entry.localZip64 && (Exceeds32(entry.size) || Exceeds32(entry.compressedSize))) {
    throw std::runtime_error(Quoted(Utf8ToUtf16(entry.name)) + " grew while it was read, past what its header holds");
  }
  if (!piece.first) {
    // The same length as the header written first: only values change.
    const std::string header = LocalHeader(entry);
    out_.seekp(static_cast<std::streamoff>(entry.localHeaderOffset));
    out_.write(header.data(), static_cast<std::streamsize>(header.size()));
    out_.seekp(static_cast<std::streamoff>(written_));
    CheckStream();
  }
  entries_.push_back(std::move(entry));
  open_.pop_front();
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
  if (broken_) throw std::logic_error("The archive failed at an earlier entry");
  try {
    while (!queued_.empty()) WriteDone(true);
  } catch (...) {
    broken_ = true;
    throw;
  }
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
