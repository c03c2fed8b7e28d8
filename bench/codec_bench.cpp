// Codec measurements for a solid, block-parallel payload (bench/codecs.sh drives it).
//   codec_bench <folder> [--blocks 4,8,16,32,64] [--window MiB] [--threads N] [--label NAME]
// The folder's regular files (links are not followed) in a fixed order: executables and libraries
// (PE or ELF by their first bytes) first, then the rest, each group by extension, then by path.
// Each group is cut into independent blocks of each size (a block never mixes the two groups),
// and every block is encoded and decoded, and checked, by each method:
//   lzma2-9, lzma2-9e, each also behind the x86 branch filter (dictionary: the preset's, at most
//   the block size); zstd 19 and 22 with long-range matching (window log 27, at most the block);
//   --window caps both the LZMA dictionary and the zstd window (what a decoder holds) below that;
//   and per file, as references: zstd 19, and deflate 9 (what a ZIP entry holds today).
// Blocks run on worker threads; times are each thread's own CPU time, so "MB/s" is one core's.
// Prints one Markdown table row per payload, method, block size and group.
#include <lzma.h>
#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_estimateDStreamSize_fromFrame
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint64_t kMiB = 1024 * 1024;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ---- the payload in its order ------------------------------------------------------------------

struct File {
  std::string path;  // relative, '/' between folders
  std::string extension;
  bool executable = false;
  uint64_t offset = 0;  // in the payload's bytes
  uint64_t size = 0;
};

bool IsExecutable(const Bytes& head) {
  return (head.size() >= 2 && head[0] == 'M' && head[1] == 'Z') ||
         (head.size() >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F');
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read " + path.string());
  return data;
}

struct Payload {
  std::vector<File> files;
  Bytes bytes;
  uint64_t executable_bytes = 0;  // the executables come first: [0, executable_bytes)
};

Payload LoadPayload(const fs::path& root) {
  std::vector<std::pair<File, Bytes>> loaded;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    File f;
    f.path = fs::relative(entry.path(), root).generic_string();
    f.extension = entry.path().extension().string();
    std::transform(f.extension.begin(), f.extension.end(), f.extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    Bytes data = ReadFile(entry.path());
    f.executable = IsExecutable(data);
    f.size = data.size();
    loaded.emplace_back(std::move(f), std::move(data));
  }
  const auto order = [](const File& f) { return std::make_tuple(!f.executable, std::cref(f.extension), std::cref(f.path)); };
  std::sort(loaded.begin(), loaded.end(), [&](const auto& a, const auto& b) { return order(a.first) < order(b.first); });
  Payload p;
  for (auto& [f, data] : loaded) {
    f.offset = p.bytes.size();
    if (f.executable) p.executable_bytes += f.size;
    p.bytes.insert(p.bytes.end(), data.begin(), data.end());
    p.files.push_back(std::move(f));
  }
  return p;
}

// ---- methods ---------------------------------------------------------------------------------

struct Coded {
  Bytes packed;
  uint64_t decoder_memory = 0;
};

enum class Method { kLzma9, kLzma9X86, kLzma9e, kLzma9eX86, kZstd19Long, kZstd22Long, kZstd19File, kDeflate9File };

const char* Name(Method m) {
  switch (m) {
    case Method::kLzma9: return "lzma2-9";
    case Method::kLzma9X86: return "x86+lzma2-9";
    case Method::kLzma9e: return "lzma2-9e";
    case Method::kLzma9eX86: return "x86+lzma2-9e";
    case Method::kZstd19Long: return "zstd-19 long";
    case Method::kZstd22Long: return "zstd-22 long";
    case Method::kZstd19File: return "zstd-19 per file";
    case Method::kDeflate9File: return "deflate-9 per file";
  }
  return "?";
}

struct LzmaFilters {
  lzma_options_lzma options{};
  lzma_filter chain[3]{};

  LzmaFilters(Method m, uint64_t window) {
    const bool extreme = m == Method::kLzma9e || m == Method::kLzma9eX86;
    if (lzma_lzma_preset(&options, 9 | (extreme ? LZMA_PRESET_EXTREME : 0))) throw std::runtime_error("lzma preset");
    options.dict_size = uint32_t(std::min<uint64_t>(options.dict_size, std::max<uint64_t>(window, 4096)));
    int n = 0;
    if (m == Method::kLzma9X86 || m == Method::kLzma9eX86) chain[n++] = {LZMA_FILTER_X86, nullptr};
    chain[n++] = {LZMA_FILTER_LZMA2, &options};
    chain[n] = {LZMA_VLI_UNKNOWN, nullptr};
  }
};

struct LzmaCoder {
  lzma_stream s = LZMA_STREAM_INIT;
  ~LzmaCoder() { lzma_end(&s); }
  void Run(const uint8_t* in, size_t size, Bytes& out) {
    s.next_in = in;
    s.avail_in = size;
    s.next_out = out.data();
    s.avail_out = out.size();
    if (lzma_code(&s, LZMA_FINISH) != LZMA_STREAM_END) throw std::runtime_error("lzma_code failed");
    out.resize(out.size() - s.avail_out);
  }
};

Coded LzmaEncode(Method m, uint64_t window, const uint8_t* in, size_t size) {
  LzmaFilters f(m, window);
  LzmaCoder enc;
  if (lzma_raw_encoder(&enc.s, f.chain) != LZMA_OK) throw std::runtime_error("lzma_raw_encoder");
  Coded c;
  c.packed.resize(lzma_stream_buffer_bound(size));
  enc.Run(in, size, c.packed);
  c.decoder_memory = lzma_raw_decoder_memusage(f.chain);
  return c;
}

void LzmaDecode(Method m, uint64_t window, const Bytes& packed, Bytes& out) {
  LzmaFilters f(m, window);
  LzmaCoder dec;
  if (lzma_raw_decoder(&dec.s, f.chain) != LZMA_OK) throw std::runtime_error("lzma_raw_decoder");
  dec.Run(packed.data(), packed.size(), out);
}

void Check(size_t r, const char* what) {
  if (ZSTD_isError(r)) throw std::runtime_error(std::string(what) + ": " + ZSTD_getErrorName(r));
}

// The window log: 27, or the largest that fits in `window`.
int ZstdWindowLog(uint64_t window) {
  int log = 27;
  while (log > 10 && (uint64_t(1) << log) > window) --log;
  return log;
}

Coded ZstdEncode(int level, bool long_range, uint64_t window, const uint8_t* in, size_t size) {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  Check(ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level), "level");
  if (long_range) {
    Check(ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1), "long");
    Check(ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, ZstdWindowLog(window)), "windowLog");
  }
  Coded c;
  c.packed.resize(ZSTD_compressBound(size));
  const size_t n = ZSTD_compress2(cctx, c.packed.data(), c.packed.size(), in, size);
  ZSTD_freeCCtx(cctx);
  Check(n, "ZSTD_compress2");
  c.packed.resize(n);
  c.decoder_memory = ZSTD_estimateDStreamSize_fromFrame(c.packed.data(), c.packed.size());
  return c;
}

void ZstdDecode(const Bytes& packed, Bytes& out) {
  ZSTD_DCtx* dctx = ZSTD_createDCtx();
  const size_t n = ZSTD_decompressDCtx(dctx, out.data(), out.size(), packed.data(), packed.size());
  ZSTD_freeDCtx(dctx);
  Check(n, "ZSTD_decompressDCtx");
  out.resize(n);
}

Coded DeflateEncode(const uint8_t* in, size_t size) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  Coded c;
  c.packed.resize(deflateBound(&z, size));
  z.next_in = const_cast<uint8_t*>(in);
  z.avail_in = uInt(size);
  z.next_out = c.packed.data();
  z.avail_out = uInt(c.packed.size());
  const int r = deflate(&z, Z_FINISH);
  c.packed.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw std::runtime_error("deflate");
  c.decoder_memory = 7 * 1024 + (1u << 15);  // zlib's inflate state and its 32 KiB window
  return c;
}

void DeflateDecode(const Bytes& packed, Bytes& out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("inflateInit2");
  z.next_in = const_cast<uint8_t*>(packed.data());
  z.avail_in = uInt(packed.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int r = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  if (r != Z_STREAM_END) throw std::runtime_error("inflate");
}

// window: the largest dictionary or window a decoder may need (the block size, or less).
Coded Encode(Method m, uint64_t window, const uint8_t* in, size_t size) {
  switch (m) {
    case Method::kZstd19Long: return ZstdEncode(19, true, window, in, size);
    case Method::kZstd22Long: return ZstdEncode(22, true, window, in, size);
    case Method::kZstd19File: return ZstdEncode(19, false, window, in, size);
    case Method::kDeflate9File: return DeflateEncode(in, size);
    default: return LzmaEncode(m, window, in, size);
  }
}

void Decode(Method m, uint64_t window, const Bytes& packed, Bytes& out) {
  switch (m) {
    case Method::kZstd19Long:
    case Method::kZstd22Long:
    case Method::kZstd19File: ZstdDecode(packed, out); break;
    case Method::kDeflate9File: DeflateDecode(packed, out); break;
    default: LzmaDecode(m, window, packed, out);
  }
}

// ---- tasks -----------------------------------------------------------------------------------

// One unit of work: a block, or (per-file methods) a run of whole files.
struct Task {
  Method method;
  uint64_t block_size;  // 0 for per-file methods
  uint64_t window;      // the block size, or less
  bool executable;
  std::vector<std::pair<uint64_t, uint64_t>> pieces;  // offset, size: one block, or the files
};

struct Figures {
  uint64_t raw = 0, packed = 0, decoder_memory = 0, pieces = 0;
  double encode_seconds = 0, decode_seconds = 0;
  void Add(const Figures& o) {
    raw += o.raw;
    packed += o.packed;
    pieces += o.pieces;
    decoder_memory = std::max(decoder_memory, o.decoder_memory);
    encode_seconds += o.encode_seconds;
    decode_seconds += o.decode_seconds;
  }
};

Figures RunTask(const Task& t, const Payload& p) {
  Figures fig;
  for (const auto& [offset, size] : t.pieces) {
    const uint8_t* in = p.bytes.data() + offset;
    double start = ThreadSeconds();
    Coded c = Encode(t.method, t.window, in, size);
    fig.encode_seconds += ThreadSeconds() - start;
    Bytes out(size + 1);  // one byte more: room for an empty file, and a decoder that overruns is seen
    start = ThreadSeconds();
    Decode(t.method, t.window, c.packed, out);
    fig.decode_seconds += ThreadSeconds() - start;
    if (out.size() != size || std::memcmp(out.data(), in, size) != 0)
      throw std::runtime_error(std::string(Name(t.method)) + ": decoded bytes differ");
    fig.raw += size;
    fig.packed += c.packed.size();
    fig.decoder_memory = std::max(fig.decoder_memory, c.decoder_memory);
    ++fig.pieces;
  }
  return fig;
}

std::vector<Task> MakeTasks(const Payload& p, const std::vector<uint64_t>& block_sizes, uint64_t window) {
  std::vector<Task> tasks;
  const uint64_t ranges[2][2] = {{0, p.executable_bytes}, {p.executable_bytes, p.bytes.size()}};
  for (Method m : {Method::kLzma9, Method::kLzma9X86, Method::kLzma9e, Method::kLzma9eX86, Method::kZstd19Long,
                   Method::kZstd22Long}) {
    for (uint64_t block : block_sizes) {
      for (int g = 0; g < 2; ++g) {
        for (uint64_t at = ranges[g][0]; at < ranges[g][1]; at += block)
          tasks.push_back({m, block, std::min(block, window), g == 0, {{at, std::min(block, ranges[g][1] - at)}}});
      }
    }
  }
  // Per-file references: files in runs of about 8 MiB, so the workers share them evenly.
  for (Method m : {Method::kZstd19File, Method::kDeflate9File}) {
    Task run{m, 0, window, true, {}};
    uint64_t run_bytes = 0;
    for (const File& f : p.files) {
      if (!run.pieces.empty() && (f.executable != run.executable || run_bytes >= 8 * kMiB)) {
        tasks.push_back(std::move(run));
        run = {m, 0, window, f.executable, {}};
        run_bytes = 0;
      }
      run.executable = f.executable;
      run.pieces.emplace_back(f.offset, f.size);
      run_bytes += f.size;
    }
    if (!run.pieces.empty()) tasks.push_back(std::move(run));
  }
  // The longest first, so that no long block is left for the end.
  const auto weight = [](const Task& t) {
    const bool extreme = t.method == Method::kLzma9e || t.method == Method::kLzma9eX86;
    return (extreme ? 2 : 1) * (t.block_size ? t.block_size : 8 * kMiB);
  };
  std::stable_sort(tasks.begin(), tasks.end(), [&](const Task& a, const Task& b) { return weight(a) > weight(b); });
  return tasks;
}

std::vector<Figures> RunAll(const std::vector<Task>& tasks, const Payload& p, unsigned threads) {
  std::vector<Figures> results(tasks.size());
  std::atomic<size_t> next{0};
  std::mutex error_lock;
  std::string error;
  auto worker = [&] {
    for (size_t i; (i = next++) < tasks.size();) {
      try {
        results[i] = RunTask(tasks[i], p);
      } catch (const std::exception& e) {
        std::lock_guard lock(error_lock);
        error = e.what();
        next = tasks.size();
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  if (!error.empty()) throw std::runtime_error(error);
  return results;
}

// ---- report ----------------------------------------------------------------------------------

// The block column: its size in MiB, and the window when it is smaller than the block.
std::string BlockLabel(uint64_t block, uint64_t window) {
  if (!block) return "-";
  std::string text = std::to_string(block / kMiB);
  if (window < block) text += ", window " + std::to_string(window / kMiB);
  return text;
}

void PrintRow(const std::string& label, Method m, const std::string& block, const char* group, const Figures& f) {
  const double mb = double(f.raw) / 1e6;
  std::printf("| %s | %s | %s | %s | %.1f | %.4f | %.2f | %.1f | %.0f | %.1f |\n", label.c_str(), Name(m),
              block.c_str(), group, mb, double(f.packed) / double(f.raw),
              f.encode_seconds, mb / f.encode_seconds, mb / f.decode_seconds, double(f.decoder_memory) / double(kMiB));
}

std::vector<uint64_t> ParseSizes(const std::string& list) {
  std::vector<uint64_t> sizes;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) sizes.push_back(std::stoull(item) * kMiB);
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: codec_bench <folder> [--blocks 4,8,16,32,64] [--window MiB] [--threads N] [--label NAME]\n");
    return 2;
  }
  std::vector<uint64_t> block_sizes = ParseSizes("4,8,16,32,64");
  uint64_t window = UINT64_MAX;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
  std::string label = fs::path(argv[1]).filename().string();
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--blocks") block_sizes = ParseSizes(argv[i + 1]);
    else if (option == "--window") window = std::stoull(argv[i + 1]) * kMiB;
    else if (option == "--threads") threads = unsigned(std::stoul(argv[i + 1]));
    else if (option == "--label") label = argv[i + 1];
    else {
      std::fprintf(stderr, "codec_bench: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (window == 0 || std::find(block_sizes.begin(), block_sizes.end(), 0) != block_sizes.end()) {
    std::fprintf(stderr, "codec_bench: block sizes and the window are at least 1 MiB\n");
    return 2;
  }
  try {
    const Payload payload = LoadPayload(argv[1]);
    uint64_t executables = 0;
    for (const File& f : payload.files) executables += f.executable;
    std::fprintf(stderr, "codec_bench: %s: %zu files, %.1f MB (%llu executables, %.1f MB); %u threads\n",
                 label.c_str(), payload.files.size(), double(payload.bytes.size()) / 1e6,
                 static_cast<unsigned long long>(executables), double(payload.executable_bytes) / 1e6, threads);
    const std::vector<Task> tasks = MakeTasks(payload, block_sizes, window);
    const std::vector<Figures> results = RunAll(tasks, payload, threads);

    struct Key {
      Method method;
      uint64_t block;
      bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    for (const Task& t : tasks)
      if (std::find(keys.begin(), keys.end(), Key{t.method, t.block_size}) == keys.end())
        keys.push_back({t.method, t.block_size});
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b) { return std::tie(a.method, a.block) < std::tie(b.method, b.block); });
    for (const Key& k : keys) {
      Figures groups[2], all;
      for (size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i].method != k.method || tasks[i].block_size != k.block) continue;
        groups[tasks[i].executable ? 0 : 1].Add(results[i]);
        all.Add(results[i]);
      }
      const std::string block = BlockLabel(k.block, window);
      if (groups[0].raw) PrintRow(label, k.method, block, "executables", groups[0]);
      if (groups[1].raw) PrintRow(label, k.method, block, "other", groups[1]);
      PrintRow(label, k.method, block, "all", all);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "codec_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
