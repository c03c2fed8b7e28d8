#include "pack/writer/PackWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>

#include <zlib.h>

#include "pack/PackArchive.h"
#include "system/Sha256.h"
#include "system/Text.h"

namespace tvr::pack {
namespace {

namespace fs = std::filesystem;

uint64_t ToFileTime(fs::file_time_type time) {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
  constexpr int64_t kTicks1601To1970 = 116444736000000000;
  const auto since1970 = std::chrono::time_point_cast<Ticks>(fs::file_time_type::clock::to_sys(time));
  return uint64_t(since1970.time_since_epoch().count() + kTicks1601To1970);
}


std::u16string Name(const fs::path& root, const fs::path& path) {
  const std::u8string name = fs::relative(path, root).generic_u8string();
  return Utf8ToUtf16(std::string(name.begin(), name.end()));
}

std::u16string Extension(const std::u16string& name) {
  const size_t slash = name.rfind(u'/');
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  return LowerAscii(std::u16string_view(name).substr(dot));
}

// Reads length bytes of the file at offset into out.
void ReadPiece(const SourceFile& file, uint64_t offset, uint64_t length, uint8_t* out) {
  if (file.content) {
    if (file.content->size() != file.size) throw std::runtime_error("a payload file changed its size");
    std::copy_n(file.content->data() + offset, length, out);
    return;
  }
  std::ifstream in(file.path, std::ios::binary);
  in.seekg(std::streamoff(offset));
  in.read(reinterpret_cast<char*>(out), std::streamsize(length));
  if (!in || uint64_t(in.gcount()) != length) {
    throw std::runtime_error("cannot read " + file.path.string() + " (or it changed while packing)");
  }
}

Sha256Digest HashFile(const SourceFile& file) {
  Sha256 hash;
  std::vector<uint8_t> buffer(1 << 20);
  for (uint64_t offset = 0; offset < file.size;) {
    const uint64_t length = std::min<uint64_t>(buffer.size(), file.size - offset);
    ReadPiece(file, offset, length, buffer.data());
    hash.Update(std::span(buffer.data(), size_t(length)));
    offset += length;
  }
  return hash.Finish();
}

struct Piece {
  size_t file;
  uint64_t offset, length;
};

struct BlockPlan {
  std::vector<Piece> pieces;
  uint64_t size = 0;
  bool executables = false;
};

std::vector<BlockPlan> PlanBlocks(const std::vector<SourceFile>& files, uint64_t blockSize) {
  std::vector<BlockPlan> blocks;
  const auto startBlock = [&](bool executables) { blocks.push_back(BlockPlan{{}, 0, executables}); };
  for (size_t i = 0; i < files.size(); ++i) {
    const SourceFile& file = files[i];
    if (file.size == 0) continue;
    // A file that fits in a block but not in the room left starts the next one, and so does one
    // larger than a block: only those run across blocks.
    const bool startNew = blocks.empty() || blocks.back().executables != file.executable ||
                          file.size > blockSize - blocks.back().size;
    if (startNew) startBlock(file.executable);
    for (uint64_t offset = 0; offset < file.size;) {
      if (blocks.back().size == blockSize) startBlock(file.executable);
      BlockPlan& block = blocks.back();
      const uint64_t length = std::min(file.size - offset, blockSize - block.size);
      block.pieces.push_back(Piece{i, offset, length});
      block.size += length;
      offset += length;
    }
  }
  return blocks;
}

// Reads the block's bytes from `offset` on: the pieces of the files it holds, in order.
void ReadBlock(const std::vector<SourceFile>& files, const BlockPlan& plan, uint64_t offset, std::span<uint8_t> to) {
  uint64_t at = 0;
  for (const Piece& piece : plan.pieces) {
    if (to.empty()) return;
    if (offset < at + piece.length) {
      const uint64_t skip = offset - at;
      const size_t length = size_t(std::min<uint64_t>(piece.length - skip, to.size()));
      ReadPiece(files[piece.file], piece.offset + skip, length, to.data());
      to = to.subspan(length);
      offset += length;
    }
    at += piece.length;
  }
  if (!to.empty()) throw std::logic_error("read past a block's end");
}

// Runs job(i) for i in [0, count) on up to `threads` workers; the first exception is raised.
template <typename Job>
void Parallel(size_t count, unsigned threads, Job job) {
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::exception_ptr error;
  const auto work = [&] {
    for (size_t i; (i = next++) < count;) {
      try {
        job(i);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!error) error = std::current_exception();
        next = count;
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
  }
  if (error) std::rethrow_exception(error);
}

void WriteBytes(std::ostream& out, std::span<const uint8_t> bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write the payload");
}

}  // namespace

bool IsExecutable(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  in.read(head, 4);
  const auto n = in.gcount();
  return (n >= 2 && head[0] == 'M' && head[1] == 'Z') ||
         (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F');
}

SourceTree CollectFolder(const fs::path& root) {
  SourceTree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::directory_entry& entry = *it;
    const std::u16string name = Name(root, entry.path());
    if (entry.is_symlink()) throw std::runtime_error("a symbolic link in the payload folder: " + Utf16ToUtf8(name));
    const uint64_t modified = ToFileTime(entry.last_write_time());
    const bool readOnly = (entry.status().permissions() & fs::perms::owner_write) == fs::perms::none;
    const uint32_t attributes = readOnly ? kAttributeReadOnly : 0;
    if (entry.is_directory()) {
      if (fs::is_empty(entry.path())) tree.emptyFolders.push_back(FolderInfo{name, modified, attributes});
    } else if (entry.is_regular_file()) {
      tree.files.push_back(SourceFile{name, entry.path(), nullptr, entry.file_size(), modified, attributes,
                                      IsExecutable(entry.path())});
    } else {
      throw std::runtime_error("neither a file nor a folder in the payload folder: " + Utf16ToUtf8(name));
    }
  }
  std::sort(tree.emptyFolders.begin(), tree.emptyFolders.end(),
            [](const FolderInfo& a, const FolderInfo& b) { return a.name < b.name; });
  return tree;
}

void OrderForPacking(std::vector<SourceFile>& files) {
  const auto key = [](const SourceFile& f) {
    return std::make_tuple(!f.executable, Extension(f.name), LowerAscii(f.name), f.name);
  };
  std::sort(files.begin(), files.end(), [&](const SourceFile& a, const SourceFile& b) { return key(a) < key(b); });
}

uint64_t BlockSizeFor(uint64_t payloadBytes) {
  constexpr uint64_t kMiB = 1u << 20;
  const uint64_t eighth = (payloadBytes / 8 + kMiB - 1) / kMiB * kMiB;
  return std::clamp(eighth, kMinAutoBlockSize, kMaxAutoBlockSize);
}

PackStats WritePack(const SourceTree& tree, const PackSettings& settings, std::ostream& out) {
  if (settings.blockSize > kMaxBlockDecodedSize) throw std::runtime_error("block size out of range");
  const unsigned threads = settings.threads ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
  const std::vector<SourceFile>& files = tree.files;
  uint64_t blockSize = settings.blockSize;
  if (blockSize == 0) {
    uint64_t bytes = 0;
    for (const SourceFile& file : files) bytes += file.size;
    blockSize = BlockSizeFor(bytes);
  }

  PackTable table;
  table.folders = tree.emptyFolders;
  table.files.resize(files.size());
  Parallel(files.size(), threads, [&](size_t i) {
    table.files[i] = FileInfo{files[i].name, files[i].size, files[i].modified, files[i].attributes, 0, 0, HashFile(files[i])};
  });
  ValidateNames(table);
  const std::vector<BlockPlan> plans = PlanBlocks(files, blockSize);
  table.blocks.resize(plans.size());
  for (size_t b = 0; b < plans.size(); ++b) table.blocks[b].decodedSize = plans[b].size;
  PlaceFiles(table);

  // The blocks go after the table, whose size is known before their sizes are.
  const uint64_t tableSize = EncodedTableSize(table);
  const std::vector<uint8_t> placeholder(size_t(kHeaderSize + tableSize), 0);
  WriteBytes(out, placeholder);

  // Each block's slices are jobs of their own; the threads run as many as fit in the memory budget.
  std::vector<BlockShape> shapes;
  std::vector<std::pair<size_t, size_t>> jobs;  // block, slice
  uint64_t jobMemory = 0, longestSlice = 0;  // longestSlice: its input
  for (size_t b = 0; b < plans.size(); ++b) {
    shapes.push_back(ShapeBlock(settings.codec, plans[b].size, plans[b].executables));
    jobMemory = std::max(jobMemory, SliceEncoderMemory(shapes.back(), settings.codec.level));
    for (size_t i = 0; i < shapes.back().sliceStarts.size(); ++i) {
      jobs.emplace_back(b, i);
      longestSlice = std::max(longestSlice, shapes.back().sliceEnd(i) - shapes.back().sliceStarts[i]);
    }
  }
  const uint64_t budget = settings.memoryBudget ? settings.memoryBudget : kPackMemoryBudget;
  // Two finished slices may wait beside the running ones for their turn to be written.
  const uint64_t held = std::min<uint64_t>(PackedSlice::kHeld, longestSlice + longestSlice / 64);
  const uint64_t room = budget > 2 * held ? budget - 2 * held : 0;
  const uint64_t most = std::clamp<uint64_t>(jobs.size(), 1, threads);
  const unsigned workers = unsigned(std::clamp<uint64_t>(jobMemory ? room / jobMemory : most, 1, most));

  std::vector<std::optional<PackedSlice>> ready(jobs.size());
  std::mutex mutex;
  std::condition_variable changed;
  size_t written = 0;
  std::exception_ptr error;
  std::jthread writer([&] {
    try {
      uint32_t crc = uint32_t(crc32(0, nullptr, 0));
      uint64_t packedSize = 0;
      for (size_t j = 0; j < jobs.size(); ++j) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ready[j].has_value() || error; });
        if (error) return;
        const PackedSlice packed = std::move(*ready[j]);
        ready[j].reset();
        lock.unlock();
        packed.Read([&](std::span<const uint8_t> bytes) {
          WriteBytes(out, bytes);
          crc = uint32_t(crc32(crc, bytes.data(), uInt(bytes.size())));
        });
        packedSize += packed.Size();
        const auto [b, slice] = jobs[j];
        if (slice + 1 == shapes[b].sliceStarts.size()) {
          table.blocks[b] = shapes[b].info;
          table.blocks[b].packedSize = packedSize;
          table.blocks[b].packedCrc32 = crc;
          crc = uint32_t(crc32(0, nullptr, 0));
          packedSize = 0;
        }
        lock.lock();
        ++written;
        changed.notify_all();
      }
    } catch (...) {
      std::lock_guard lock(mutex);
      error = std::current_exception();
      changed.notify_all();
    }
  });
  // Encoders handed from slice to slice: at most one per worker.
  std::vector<std::unique_ptr<SliceEncoder>> encoders;
  try {
    Parallel(jobs.size(), workers, [&](size_t j) {
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return j < written + workers + 2 || error; });
        if (error) return;
      }
      const auto [b, slice] = jobs[j];
      const BlockPlan& plan = plans[b];
      std::unique_ptr<SliceEncoder> encoder;
      {
        std::lock_guard lock(mutex);
        if (!encoders.empty()) encoder = std::move(encoders.back()), encoders.pop_back();
      }
      if (!encoder) encoder = std::make_unique<SliceEncoder>();
      PackedSlice packed = encoder->Encode(shapes[b], settings.codec, slice, [&](uint64_t offset, std::span<uint8_t> to) {
        ReadBlock(files, plan, offset, to);
      });
      std::lock_guard lock(mutex);
      encoders.push_back(std::move(encoder));
      ready[j] = std::move(packed);
      changed.notify_all();
    });
  } catch (...) {
    std::lock_guard lock(mutex);
    if (!error) error = std::current_exception();
    changed.notify_all();
  }
  writer.join();
  if (error) std::rethrow_exception(error);

  PackStats stats;
  for (const BlockInfo& block : table.blocks) {
    stats.fileBytes += block.decodedSize;
    stats.payloadBytes += block.packedSize;
  }
  const std::vector<uint8_t> tableBytes = EncodeTable(table);
  out.seekp(0);
  WriteBytes(out, EncodeHeader(PackHeader{tableSize, Sha256::Of(tableBytes)}));
  WriteBytes(out, tableBytes);
  out.seekp(0, std::ios::end);
  stats.payloadBytes += kHeaderSize + tableSize;
  stats.tableBytes = tableSize;
  stats.blocks = plans.size();
  stats.threads = workers;
  return stats;
}

PackStats WritePackFile(const SourceTree& tree, const PackSettings& settings, const fs::path& output) {
  fs::path partial = output;
  partial += ".new";
  PackStats stats;
  try {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + partial.string());
    stats = WritePack(tree, settings, out);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + partial.string());
    fs::rename(partial, output);
  } catch (...) {
    std::error_code ec;
    fs::remove(partial, ec);
    throw;
  }
  return stats;
}

}  // namespace tvr::pack
