#include "zip/ZipExtract.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "system/Text.h"
#include "zip/EntryName.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

// Below this much work, starting threads costs more than it saves.
constexpr uint64_t kParallelMinBytes = 1u << 20;
constexpr size_t kParallelMinFiles = 32;
// More writers than this only queue up on the file system.
constexpr unsigned kMaxWorkers = 8;
// How often the calling thread passes on progress while workers extract.
constexpr auto kProgressInterval = std::chrono::milliseconds(20);

// Every path an archive writes, folded, and whether it is a folder: finds two entries that would
// write the same file, or a file where another entry needs a folder. Key is the folded path itself,
// or only its hash where a false clash costs nothing but speed (a fraction of the memory).
template <typename Key>
class PathSet {
 public:
  explicit PathSet(FoldCaseFn fold) : fold_(std::move(fold)) {}
  // False when the entry clashes with one added before.
  bool Add(const EntryPath& parts) {
    std::u16string key;
    for (const std::u16string& folder : parts.folders) {
      key += fold_(folder);
      const auto [at, added] = paths_.emplace(AsKey(key), true);
      if (!added && !at->second) return false;
      key += u'\\';
    }
    return parts.fileName.empty() || paths_.emplace(AsKey(key + fold_(parts.fileName)), false).second;
  }

 private:
  static Key AsKey(const std::u16string& path) {
    if constexpr (std::is_same_v<Key, std::u16string>) {
      return path;
    } else {
      return std::hash<std::u16string>{}(path);
    }
  }

  FoldCaseFn fold_;
  std::unordered_map<Key, bool> paths_;
};

// Code units of scripts with letter case (and surrogates, to be safe).
bool MayHaveCase(char16_t c) {
  return (c >= 0x80 && c < 0x590) || (c >= 0x10A0 && c < 0x1100) || (c >= 0x13A0 && c < 0x1400) ||
         (c >= 0x1C80 && c < 0x1CC0) || (c >= 0x1E00 && c < 0x2000) || (c >= 0x2100 && c < 0x2190) ||
         (c >= 0x24B6 && c < 0x24EA) || (c >= 0x2C00 && c < 0x2D30) || (c >= 0xA640 && c < 0xA800) ||
         (c >= 0xD800 && c < 0xE000) || (c >= 0xFF21 && c < 0xFF5B);
}

// Folds more than any file system does, so that names which might be one file compare equal
// whatever the volume's rules; a false match only costs parallelism.
std::u16string FoldWidely(std::u16string_view part) {
  std::u16string out = UpperAscii(part);
  for (char16_t& c : out) {
    if (MayHaveCase(c)) c = u'\uFFFF';
  }
  return out;
}

std::u16string FolderOf(const std::u16string& root, const EntryPath& parts) {
  std::u16string folder = root;
  for (const std::u16string& part : parts.folders) {
    folder += u'\\';
    folder += part;
  }
  return folder;
}

// Where an entry's bytes go on their way to the file: counting, and for the parallel path, stopping.
class WriteGate {
 public:
  virtual ~WriteGate() = default;
  virtual void Write(OutputFile& file, std::span<const uint8_t> bytes) = 0;
  // The entry failed (the exception is the current one); called before its file is removed.
  virtual void Failing() noexcept {}
};

class GatedSink final : public ByteSink {
 public:
  GatedSink(OutputFile& file, WriteGate& gate) : file_(file), gate_(gate) {}
  void Write(std::span<const uint8_t> bytes) override { gate_.Write(file_, bytes); }

 private:
  OutputFile& file_;
  WriteGate& gate_;
};

void ExtractFile(const ZipArchive& archive, const ZipEntry& entry, const std::u16string& path, FileSink& sink,
                 EntryDecoder& decoder, WriteGate& gate) {
  std::unique_ptr<OutputFile> file = sink.OpenForWrite(path);
  try {
    GatedSink bytes(*file, gate);
    archive.Extract(entry, bytes, decoder);
    file->Close(entry.stamp);
  } catch (...) {
    gate.Failing();
    file.reset();
    sink.RemoveFile(path);
    throw;
  }
}

// One thread: counts and reports every write.
class CountingGate final : public WriteGate {
 public:
  CountingGate(const ExtractProgressFn& report, uint64_t total) : report_(report), total_(total) {}
  void Write(OutputFile& file, std::span<const uint8_t> bytes) override {
    file.Write(bytes);
    done_ += bytes.size();
    if (report_) report_(done_, total_);
  }

 private:
  const ExtractProgressFn& report_;
  uint64_t total_;
  uint64_t done_ = 0;
};

// Folder entries get their time and attributes once every file is written: a file written into a
// folder afterwards would change its time again.
void StampFolders(const ZipArchive& archive, const std::u16string& root, FileSink& sink) {
  for (const ZipEntry& entry : archive.Entries()) {
    if (!entry.IsFolder() || entry.stamp.Empty()) continue;
    const EntryPath parts = ParseEntryPath(entry.name);
    if (!parts.folders.empty()) sink.StampFolder(FolderOf(root, parts), entry.stamp);
  }
}

void ExtractSerially(const ZipArchive& archive, const std::u16string& root, FileSink& sink,
                     const ExtractProgressFn& progress, uint64_t total) {
  CountingGate gate(progress, total);
  std::unordered_set<std::u16string> created;
  EntryDecoder decoder;
  for (const ZipEntry& entry : archive.Entries()) {
    const EntryPath parts = ParseEntryPath(entry.name);
    const std::u16string folder = FolderOf(root, parts);
    // Many entries share a folder; ask the file system once per folder.
    if (folder.size() > root.size() && created.insert(folder).second) sink.CreateFolders(folder);
    if (parts.fileName.empty()) continue;
    ExtractFile(archive, entry, folder + u'\\' + parts.fileName, sink, decoder, gate);
  }
  StampFolders(archive, root, sink);
}

// Entries taken in archive order by worker threads, each decoding, writing and closing whole
// entries (a large one streamed through its worker's fixed buffers), so memory stays at one decoder
// per worker. The outcome is the serial one: the first failing entry in archive order is reported,
// and files of entries after it are removed, whether they finished before or after the failure.
class ParallelExtraction {
 public:
  ParallelExtraction(const ZipArchive& archive, const std::u16string& root, FileSink& sink,
                     const ExtractProgressFn& progress, uint64_t total)
      : archive_(archive),
        root_(root),
        sink_(sink),
        progress_(progress),
        total_(total),
        finished_(archive.Entries().size(), 0) {}

  void Run(unsigned threads) {
    // Made here so that a reader that cannot be opened fails before anything is written.
    std::vector<std::unique_ptr<EntryDecoder>> decoders;
    for (unsigned i = 0; i < threads; ++i) decoders.push_back(archive_.NewThreadDecoder());
    std::vector<std::thread> workers;
    for (auto& decoder : decoders) {
      std::lock_guard lock(mutex_);
      ++running_;
      try {
        workers.emplace_back([this, &decoder] { Work(*decoder); });
      } catch (...) {
        // No more threads to be had: carry on with those that started, if any.
        --running_;
        if (workers.empty()) throw;
        break;
      }
    }
    try {
      ReportUntilDone();
    } catch (...) {
      // The caller's progress failed: stop, and leave no half-written file behind.
      abandoned_ = true;
      for (std::thread& worker : workers) worker.join();
      throw;
    }
    for (std::thread& worker : workers) worker.join();

    if (failure_) {
      const auto& entries = archive_.Entries();
      for (size_t index = failedAt_ + 1; index < entries.size(); ++index) {
        if (finished_[index]) sink_.RemoveFile(PathOf(ParseEntryPath(entries[index].name)));
      }
      std::rethrow_exception(failure_);
    }
    StampFolders(archive_, root_, sink_);
    if (progress_ && done_ != reported_) progress_(done_, total_);
  }

 private:
  struct Stopped {};

  // One entry's writes: none once an earlier entry has failed or the run is abandoned.
  class EntryGate final : public WriteGate {
   public:
    EntryGate(ParallelExtraction& run, size_t index) : run_(run), index_(index) {}
    void Write(OutputFile& file, std::span<const uint8_t> bytes) override {
      if (run_.abandoned_ || index_ > run_.failedAt_) {
        stopped_ = true;
        throw Stopped();
      }
      file.Write(bytes);
      run_.done_ += bytes.size();
    }
    // Other threads stop as soon as possible, not after the clean-up.
    void Failing() noexcept override {
      if (!stopped_) run_.RecordFailure(index_);
    }

   private:
    ParallelExtraction& run_;
    size_t index_;
    bool stopped_ = false;
  };

  void RecordFailure(size_t index) noexcept {
    std::lock_guard lock(mutex_);
    if (index < failedAt_) {
      failedAt_ = index;
      failure_ = std::current_exception();
    }
  }

  std::u16string PathOf(const EntryPath& parts) const { return FolderOf(root_, parts) + u'\\' + parts.fileName; }

  void ReportUntilDone() {
    std::unique_lock lock(mutex_);
    while (running_ > 0) {
      allDone_.wait_for(lock, kProgressInterval);
      const uint64_t done = done_;
      if (progress_ && done != reported_) {
        lock.unlock();
        progress_(done, total_);
        lock.lock();
        reported_ = done;
      }
    }
  }

  void Work(EntryDecoder& decoder) {
    const auto& entries = archive_.Entries();
    while (true) {
      const size_t index = next_++;
      // Nothing is started after a failure that comes before it.
      if (index >= entries.size() || abandoned_ || index > failedAt_) break;
      try {
        finished_[index] = ExtractEntry(index, decoder) ? 1 : 0;
      } catch (const Stopped&) {
      } catch (...) {
        RecordFailure(index);
      }
    }
    std::lock_guard lock(mutex_);
    if (--running_ == 0) allDone_.notify_one();
  }

  // True when a file was written.
  bool ExtractEntry(size_t index, EntryDecoder& decoder) {
    const ZipEntry& entry = archive_.Entries()[index];
    const EntryPath parts = ParseEntryPath(entry.name);
    const std::u16string folder = FolderOf(root_, parts);
    if (folder.size() > root_.size()) {
      std::lock_guard lock(foldersMutex_);
      if (!created_.count(folder)) {
        sink_.CreateFolders(folder);
        created_.insert(folder);
      }
    }
    if (parts.fileName.empty()) return false;
    EntryGate gate(*this, index);
    ExtractFile(archive_, entry, PathOf(parts), sink_, decoder, gate);
    return true;
  }

  const ZipArchive& archive_;
  const std::u16string& root_;
  FileSink& sink_;
  const ExtractProgressFn& progress_;
  const uint64_t total_;

  std::atomic<size_t> next_{0};
  std::atomic<size_t> failedAt_{SIZE_MAX};  // written under mutex_
  std::atomic<bool> abandoned_{false};
  std::atomic<uint64_t> done_{0};
  std::vector<uint8_t> finished_;  // per entry, each written by the one worker that took it

  std::mutex mutex_;
  std::condition_variable allDone_;
  unsigned running_ = 0;
  std::exception_ptr failure_;
  uint64_t reported_ = 0;  // the calling thread's only

  std::mutex foldersMutex_;
  std::unordered_set<std::u16string> created_;
};

unsigned WorkerCount(const ZipArchive& archive, uint64_t total, unsigned threads) {
  size_t files = 0;
  for (const ZipEntry& entry : archive.Entries()) files += entry.IsFolder() ? 0 : 1;
  if (threads == 0) {
    if (files < kParallelMinFiles && total < kParallelMinBytes) return 1;
    threads = std::min(std::thread::hardware_concurrency(), kMaxWorkers);
  }
  return static_cast<unsigned>(std::min<size_t>(threads, files));
}

}  // namespace

void ValidateArchive(const ZipArchive& archive, const FoldCaseFn& foldCase) {
  PathSet<std::u16string> paths(foldCase ? foldCase : [](std::u16string_view part) { return UpperAscii(part); });
  for (const ZipEntry& entry : archive.Entries()) {
    if (!paths.Add(ParseEntryPath(entry.name))) throw ZipError(ZipErrorKind::DuplicateName, entry.name);
    archive.CheckEntry(entry);
  }
}

void ExtractEntry(const ZipArchive& archive, const ZipEntry& entry, const std::u16string& path, FileSink& sink) {
  const ExtractProgressFn noProgress;
  CountingGate gate(noProgress, entry.uncompressedSize);
  EntryDecoder decoder;
  ExtractFile(archive, entry, path, sink, decoder, gate);
}

void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder) {
  ExtractAll(archive, destinationFolder, PlatformFileSink());
}

void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder, FileSink& sink,
                const ExtractProgressFn& progress, unsigned threads) {
  uint64_t total = 0;
  bool clash = false;
  {
    // Entries that write one path must keep their order: those archives go one entry at a time.
    // (Scoped: the set goes before extraction starts.)
    PathSet<size_t> paths(FoldWidely);
    for (const ZipEntry& entry : archive.Entries()) {
      clash = !paths.Add(ParseEntryPath(entry.name)) || clash;
      total += entry.uncompressedSize;
    }
  }

  const std::u16string root = ExcludeTrailingPathDelimiter(destinationFolder);
  sink.CreateFolders(root);
  const unsigned workers = clash ? 1 : WorkerCount(archive, total, threads);
  if (workers < 2) {
    ExtractSerially(archive, root, sink, progress, total);
  } else {
    ParallelExtraction(archive, root, sink, progress, total).Run(workers);
  }
}

}  // namespace tvr::zip
