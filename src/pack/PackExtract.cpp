#include "pack/PackExtract.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "pack/BlockDecoder.h"
#include "pack/PackError.h"
#include "system/Sha256.h"
#include "system/Text.h"
#include "zip/ZipError.h"

namespace tvr::pack {
namespace {

constexpr size_t kChunk = 256 << 10;
constexpr size_t kNoFailure = std::numeric_limits<size_t>::max();

// Blocks that one worker decodes in order: a block joins its predecessor's run when a file runs
// on into it. Files belong to the run of the block they start in.
struct Run {
  uint64_t firstBlock = 0, endBlock = 0;
  size_t firstFile = 0, endFile = 0;
};

std::vector<Run> MakeRuns(const PackTable& table) {
  const size_t blockCount = table.blocks.size();
  std::vector<uint64_t> blockStart(blockCount + 1, 0);
  for (size_t b = 0; b < blockCount; ++b) blockStart[b + 1] = blockStart[b] + table.blocks[b].decodedSize;
  std::vector<bool> joined(blockCount, false);
  for (const FileInfo& f : table.files) {
    if (f.size == 0) continue;
    const uint64_t last = blockStart[f.block] + f.offset + f.size - 1;
    const size_t lastBlock = size_t(std::upper_bound(blockStart.begin(), blockStart.end(), last) - blockStart.begin()) - 1;
    for (size_t b = size_t(f.block) + 1; b <= lastBlock; ++b) joined[b] = true;
  }
  std::vector<Run> runs;
  std::vector<size_t> runOfBlock(blockCount + 1);
  for (size_t b = 0; b < blockCount; ++b) {
    if (!joined[b]) runs.push_back(Run{b, b, 0, 0});
    runs.back().endBlock = b + 1;
    runOfBlock[b] = runs.size() - 1;
  }
  // Empty files after the last byte have a run of no blocks.
  runs.push_back(Run{blockCount, blockCount, 0, 0});
  runOfBlock[blockCount] = runs.size() - 1;
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  for (Run& run : runs) run.firstFile = run.endFile = kNone;
  for (size_t i = 0; i < table.files.size(); ++i) {
    Run& run = runs[runOfBlock[size_t(table.files[i].block)]];
    if (run.firstFile == kNone) run.firstFile = i;
    run.endFile = i + 1;
  }
  for (Run& run : runs) {
    if (run.firstFile == kNone) run.firstFile = run.endFile = table.files.size();
  }
  return runs;
}

std::u16string TargetPath(const std::u16string& destination, const std::u16string& name) {
  return IncludeTrailingPathDelimiter(destination) + ReplaceAll(name, u"/", u"\\");
}

// Every call into the sink goes through here: its failure is a write failure of `name` (the
// payload's name, not the path), whatever the sink's own error says.
template <typename Action>
auto OnSink(const std::u16string& name, Action action) -> decltype(action()) {
  try {
    return action();
  } catch (const zip::ZipError&) {
    throw PackError(PackErrorKind::WriteFailed, name);
  }
}

class Extraction {
 public:
  Extraction(const PackArchive& archive, const std::u16string& destination, zip::FileSink& sink,
             const PackPlacedFn& placed)
      : archive_(archive), table_(archive.Table()), destination_(destination), sink_(sink), placed_(placed),
        opened_(table_.files.size(), 0) {}

  // Decodes one run on the calling thread; the first failure in payload order is kept.
  void DecodeRun(const Run& run, zip::ZipSource& source, const std::function<void()>& tick);
  // The run's file that an error names, or `fallback`.
  size_t IndexOf(const std::u16string& name, const Run& run, size_t fallback) const {
    for (size_t i = run.firstFile; i < run.endFile; ++i) {
      if (table_.files[i].name == name) return i;
    }
    return fallback;
  }
  bool FailedBefore(size_t file) const { return firstFailure_.load() < file; }
  std::atomic<uint64_t> done{0};

  // After every worker has ended: removes what the failure left and raises it.
  void Finish() {
    if (firstFailure_.load() == kNoFailure) return;
    for (size_t i = firstFailure_.load(); i < table_.files.size(); ++i) {
      if (opened_[i]) sink_.RemoveFile(TargetPath(destination_, table_.files[i].name));
    }
    std::rethrow_exception(failure_);
  }

 private:
  void Fail(size_t file, std::exception_ptr error) {
    std::lock_guard lock(failureMutex_);
    if (file < firstFailure_.load()) {
      firstFailure_ = file;
      failure_ = error;
    }
  }

  const PackArchive& archive_;
  const PackTable& table_;
  const std::u16string& destination_;
  zip::FileSink& sink_;
  const PackPlacedFn& placed_;
  std::vector<uint8_t> opened_;  // per file, written only by the worker of its run
  std::atomic<size_t> firstFailure_{kNoFailure};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
};

// The files of one run, fed with the run's decoded bytes in order.
class RunWriter {
 public:
  RunWriter(const PackTable& table, const std::u16string& destination, zip::FileSink& sink, std::vector<uint8_t>& opened,
            const PackPlacedFn& placed, size_t firstFile, size_t endFile)
      : table_(table), destination_(destination), sink_(sink), opened_(opened), placed_(placed), next_(firstFile),
        end_(endFile) {}

  size_t CurrentFile() const { return current_ ? next_ - 1 : std::min(next_, end_ == 0 ? 0 : end_ - 1); }

  std::u16string CurrentFileName() const {
    return CurrentFile() < table_.files.size() ? table_.files[CurrentFile()].name : std::u16string();
  }

  void Feed(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      OpenNext();
      if (!current_) throw PackError(PackErrorKind::Corrupt);
      const size_t take = size_t(std::min<uint64_t>(left_, bytes.size()));
      OnSink(table_.files[next_ - 1].name, [&] { current_->Write(bytes.first(take)); });
      hash_.Update(bytes.first(take));
      left_ -= take;
      bytes = bytes.subspan(take);
      if (left_ == 0) Close();
    }
  }
  // Opens (and for empty files, finishes) files until one wants bytes or the run's files end.
  void OpenNext() {
    while (!current_ && next_ < end_) {
      const FileInfo& file = table_.files[next_];
      if (placed_ && placed_(next_)) {
        current_ = std::make_unique<Discard>();
      } else {
        opened_[next_] = 1;
        current_ = OnSink(file.name, [&] { return sink_.OpenForWrite(TargetPath(destination_, file.name)); });
      }
      ++next_;
      hash_ = Sha256();
      left_ = file.size;
      if (left_ == 0) Close();
    }
  }

 private:
  void Close() {
    const FileInfo& file = table_.files[next_ - 1];
    if (hash_.Finish() != file.sha256) throw PackError(PackErrorKind::HashMismatch, file.name);
    auto output = std::move(current_);
    OnSink(file.name, [&] { output->Close(zip::FileStamp{file.modified, file.attributes}); });
  }

  const PackTable& table_;
  const std::u16string& destination_;
  zip::FileSink& sink_;
  // The bytes of a file in place already: checked, not written.
  class Discard final : public zip::OutputFile {
   public:
    void Write(std::span<const uint8_t>) override {}
    void Close(const zip::FileStamp&) override {}
  };

  std::vector<uint8_t>& opened_;
  const PackPlacedFn& placed_;
  size_t next_, end_;
  std::unique_ptr<zip::OutputFile> current_;
  Sha256 hash_;
  uint64_t left_ = 0;
};

void Extraction::DecodeRun(const Run& run, zip::ZipSource& source, const std::function<void()>& tick) {
  if (placed_) {
    bool all = true;
    uint64_t bytes = 0;
    for (size_t i = run.firstFile; i < run.endFile && all; ++i) {
      all = placed_(i);
      bytes += table_.files[i].size;
    }
    if (all) {
      done += bytes;
      if (tick) tick();
      return;
    }
  }
  RunWriter writer(table_, destination_, sink_, opened_, placed_, run.firstFile, run.endFile);
  try {
    std::vector<uint8_t> output(kChunk);
    for (uint64_t b = run.firstBlock; b < run.endBlock; ++b) {
      const BlockInfo& block = table_.blocks[b];
      const auto damaged = [&] { return PackError(PackErrorKind::BlockDamaged, writer.CurrentFileName()); };
      // A packed check that fails once the block has decoded condemns the block from its first file.
      const std::u16string blockFirstFile = (writer.OpenNext(), writer.CurrentFileName());
      const auto decoder = NewBlockDecoder(block);
      uint64_t position = archive_.BlocksOffset() + block.packedOffset;
      uint64_t packedLeft = block.packedSize;
      uint64_t decodedLeft = block.decodedSize;
      uLong crc = crc32(0, nullptr, 0);
      std::span<const uint8_t> in;
      bool ended = false;
      while (!ended) {
        if (FailedBefore(writer.CurrentFile())) return;
        if (in.empty() && packedLeft > 0) {
          const size_t length = size_t(std::min<uint64_t>(packedLeft, kChunk));
          in = source.Read(position, length);
          crc = crc32(crc, in.data(), uInt(in.size()));
          position += length;
          packedLeft -= length;
        }
        const bool inputLeft = !in.empty();
        std::span<uint8_t> out(output);
        ended = decoder->Decode(in, out);
        const size_t produced = output.size() - out.size();
        // Bytes past the stated size belong to no file: the files before them are still written
        // and checked, so the first file that the lie breaks is the one reported.
        const size_t used = size_t(std::min<uint64_t>(produced, decodedLeft));
        decodedLeft -= used;
        writer.Feed(std::span<const uint8_t>(output.data(), used));
        if (used < produced) throw damaged();
        done += produced;
        if (tick) tick();
        if (!ended && produced == 0 && !inputLeft && packedLeft == 0) throw damaged();
      }
      if (decodedLeft != 0 || !in.empty() || packedLeft != 0) throw damaged();
      if (crc != block.packedCrc32) throw PackError(PackErrorKind::BlockDamaged, blockFirstFile);
    }
    writer.OpenNext();
  } catch (const zip::ZipError&) {
    Fail(writer.CurrentFile(), std::make_exception_ptr(PackError(PackErrorKind::Truncated)));
  } catch (const PackError& e) {
    // The decoders know no file: their errors name the one being written.
    if (e.Name().empty()) {
      Fail(writer.CurrentFile(), std::make_exception_ptr(PackError(e.Kind(), writer.CurrentFileName())));
    } else {
      Fail(IndexOf(e.Name(), run, writer.CurrentFile()), std::current_exception());
    }
  } catch (...) {
    Fail(writer.CurrentFile(), std::current_exception());
  }
}

}  // namespace

unsigned DecoderWorkers(const PackTable& table, unsigned processors) {
  uint64_t largest = 1;
  for (const BlockInfo& block : table.blocks) {
    const uint64_t memory = block.codec == Codec::Zstd ? uint64_t{1} << std::min(block.codecParameter, 63u)
                                                       : block.codecParameter;
    largest = std::max(largest, memory);
  }
  return unsigned(std::clamp<uint64_t>(kDecoderMemoryBudget / largest, 1, std::max(processors, 1u)));
}

void ExtractAll(const PackArchive& archive, const std::u16string& destinationFolder, zip::FileSink& sink,
                const PackProgressFn& progress, unsigned threads, const PackPlacedFn& placed) {
  const PackTable& table = archive.Table();
  const auto createFolders = [&](const std::u16string& name) {
    OnSink(name, [&] { sink.CreateFolders(name.empty() ? destinationFolder : TargetPath(destinationFolder, name)); });
  };
  createFolders(u"");
  // Folders first, on this thread: workers then only create files.
  for (const FileInfo& file : table.files) {
    const size_t slash = file.name.rfind(u'/');
    if (slash != std::u16string::npos) createFolders(file.name.substr(0, slash));
  }
  for (const FolderInfo& folder : table.folders) createFolders(folder.name);

  const std::vector<Run> runs = MakeRuns(table);
  Extraction extraction(archive, destinationFolder, sink, placed);
  const uint64_t total = archive.TotalFileBytes();
  if (threads == 0) threads = DecoderWorkers(table, std::thread::hardware_concurrency());
  threads = unsigned(std::min<size_t>(threads, runs.size()));

  if (threads <= 1) {
    const auto source = archive.Source().NewReader();
    const std::function<void()> tick = [&] {
      if (progress) progress(extraction.done.load(), total);
    };
    for (const Run& run : runs) {
      if (extraction.FailedBefore(run.firstFile)) break;
      extraction.DecodeRun(run, *source, tick);
    }
  } else {
    std::atomic<size_t> nextRun{0};
    std::atomic<unsigned> running{threads};
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        const auto source = archive.Source().NewReader();
        for (size_t r; (r = nextRun++) < runs.size();) {
          if (extraction.FailedBefore(runs[r].firstFile)) break;
          extraction.DecodeRun(runs[r], *source, {});
        }
        std::lock_guard lock(mutex);
        --running;
        ended.notify_one();
      });
    }
    std::unique_lock lock(mutex);
    while (running > 0) {
      ended.wait_for(lock, std::chrono::milliseconds(50));
      if (progress) progress(extraction.done.load(), total);
    }
    lock.unlock();
    workers.clear();
  }
  extraction.Finish();
  for (const FolderInfo& folder : table.folders) {
    OnSink(folder.name, [&] {
      sink.StampFolder(TargetPath(destinationFolder, folder.name), zip::FileStamp{folder.modified, folder.attributes});
    });
  }
}

}  // namespace tvr::pack
