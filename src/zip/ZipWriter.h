#pragma once
// Writes ZIP archives in the one form our programs carry: files deflated (method 8), folders as
// empty stored entries, UTF-8 names (general-purpose bit 11) with "/" between folders, made on
// FAT (external attributes are MS-DOS bits). An entry with a time carries it in an NTFS field
// (100 ns) beside its DOS time; one without gets the fixed DOS time of the options, so that
// builds of the same inputs give the same bytes. ZIP64 fields and records are written wherever a
// size, an offset or the entry count does not fit its field (from 0xFFFF entries and 4 GiB - 1
// bytes on), and only there.
//
// A file's bytes are deflated in pieces of 1 MiB, each on its own after the 32 KiB before it
// (a preset dictionary), ending on a byte boundary, so that together they are one deflate stream.
// Pieces may be deflated on worker threads; they are written in the order they were given, and
// the archive is the same bytes whatever the number of threads.

#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zip/FileStamp.h"

namespace tvr::zip {

class ZipArchive;
struct ZipEntry;

struct ZipWriterOptions {
  // DOS date and time of entries that carry no time of their own.
  uint16_t dosDate = ((2026 - 1980) << 9) | (1 << 5) | 1;
  uint16_t dosTime = 12 << 11;
  int level = 9;
  // The archive may not grow past this many bytes (0: no limit); an entry that would take it
  // further raises ZipSizeLimitError, and the archive is not finished.
  uint64_t sizeLimit = 0;
  // Threads that deflate (0: one per processor; 1: the caller's own, none started). With more
  // than one, at most twice as many pieces are held, and a failure may be raised by a later call
  // than the one that gave the entry (Finish at the latest), still naming it.
  unsigned threads = 1;
};

class ZipSizeLimitError : public std::runtime_error {
 public:
  ZipSizeLimitError(std::u16string entry, uint64_t limit);
  const std::u16string& Entry() const { return entry_; }
  uint64_t Limit() const { return limit_; }

 private:
  std::u16string entry_;
  uint64_t limit_;
};

// Raises std::invalid_argument, naming it, for an entry name no archive can hold: empty, or longer
// than 65,535 bytes of UTF-8 (65,534 for a folder, whose name ends with "/"). The writer checks
// every name; callers check theirs before they start.
void CheckEntryName(std::u16string_view entryName, bool folder = false);

class ZipWriter {
 public:
  // Writes the file, which is removed again unless Finish succeeds: a failed run leaves nothing.
  explicit ZipWriter(const std::string& outputPath, ZipWriterOptions options = {});
  // Writes into a stream the caller keeps (it must allow seeking back), as it is.
  explicit ZipWriter(std::ostream& out, ZipWriterOptions options = {});
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // entryName may use "/" or "\": both become "/". A name CheckEntryName refuses raises before
  // anything of the entry is written.
  void AddFile(std::u16string_view entryName, std::span<const uint8_t> data, const FileStamp& stamp = {});
  void AddFileFromDisk(std::u16string_view entryName, const std::string& hostPath, const FileStamp& stamp = {});
  // An entry whose bytes come from read, which fills the span it is given and returns how many it
  // put there (0 at the end). expectedSize is what it will give: it decides whether the local
  // header gets room for ZIP64 sizes (an entry that then grows past 4 GiB fails).
  using Reader = std::function<size_t(std::span<uint8_t>)>;
  void AddFileFrom(std::u16string_view entryName, uint64_t expectedSize, const Reader& read, const FileStamp& stamp = {});
  // A folder entry ("name/"): a folder that has to exist though it may hold no file.
  void AddFolder(std::u16string_view entryName, const FileStamp& stamp = {});
  // An entry of another archive, folder or file, with its name and stamp; its bytes are inflated
  // and deflated again as they are read, never held whole.
  void AddEntry(const ZipArchive& archive, const ZipEntry& entry);
  // Writes the central directory and the end records; raises on any write failure.
  void Finish();

  class Deflater;  // a deflate stream, kept from one piece to the next
  struct Piece;    // up to 1 MiB of an entry's bytes, deflated on its own
  class Workers;   // the threads that deflate pieces

 private:
  struct Entry {
    std::string name;  // as stored: UTF-8, "/" between folders
    FileStamp stamp;
    bool folder = false;
    bool localZip64 = false;  // its local header carries a ZIP64 field
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint64_t localHeaderOffset = 0;
  };
  // Feeds the entry's bytes, in pieces, to the function it is given.
  using Feed = std::function<void(const std::function<void(std::span<const uint8_t>)>&)>;

  void StartDeflating();
  Entry NewEntry(std::u16string_view entryName, const FileStamp& stamp, bool folder) const;
  void Add(Entry entry, uint64_t expectedSize, const Feed& feed);
  std::unique_ptr<Piece> NewPiece();
  // Queues a piece for deflating, first writing out what is done (waiting while the queue is full).
  void Submit(std::unique_ptr<Piece> piece);
  // Writes the pieces at the head of the queue that are done; with wait, at least the first.
  void WriteDone(bool wait);
  void WritePiece(const Piece& piece);
  std::string LocalHeader(const Entry& entry) const;
  std::string CentralHeader(const Entry& entry) const;
  std::string EndRecords(uint64_t directoryOffset, uint64_t directorySize) const;
  // Appends to the archive, within its size limit (what names the entry the bytes belong to).
  void WriteOut(std::string_view bytes, const std::string& what);
  void CheckStream() const;

  std::unique_ptr<std::ofstream> file_;  // when the writer made the file
  std::ostream& out_;
  std::string path_;
  ZipWriterOptions options_;
  std::unique_ptr<Deflater> deflater_;  // without workers
  std::vector<Entry> entries_;          // written whole
  std::deque<Entry> open_;              // given, some of their pieces not yet written
  std::deque<std::unique_ptr<Piece>> queued_;  // in archive order
  std::vector<std::unique_ptr<Piece>> spare_;  // written, kept for their buffers
  size_t queueLimit_ = 1;
  std::unique_ptr<Workers> workers_;  // after queued_: stopped before the pieces go
  bool broken_ = false;               // a failure left an entry half written
  uint64_t written_ = 0;  // where the stream stands
  bool finished_ = false;
};

}  // namespace tvr::zip
