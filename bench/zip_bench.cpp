// ZIP extraction benchmark: payload generator, our extractor, and the two floors it is measured against.
//   zip_bench generate small|large <out.zip> [scale]   many small text/source files, or a few large ones
//   zip_bench extract <zip> <folder> [threads]          our extractor (reader over the file, platform sink;
//                                                       threads as ExtractAll takes them, 0 by default);
//                                                       a block payload (TAVSPACK) through its own extractor
//   zip_bench decode <zip>                              decoder floor: inflate + CRC of every entry into memory
//   zip_bench write <zip> <folder>                      file-system floor: create, write, close the same files
//                                                       from memory, no decoding (raw OS calls)
//   zip_bench write-stamped <zip> <folder>              the same, setting each file's time and attributes
//                                                       before it is closed, as extraction does
// Each mode prints one line of key=value figures; times are measured inside the program.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "pack/PackArchive.h"
#include "pack/PackExtract.h"
#include "system/Text.h"
#include "zip/EntryName.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtract.h"
#include "zip/ZipWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::u16string Arg(const char* s) { return tvr::Utf8ToUtf16(s); }

// ---- generator -------------------------------------------------------------------------------

const char* const kWords[] = {
    "const", "auto", "return", "if", "else", "for", "while", "struct", "class", "public", "private", "static",
    "void", "int", "size_t", "std::string", "std::vector", "nullptr", "true", "false", "template", "typename",
    "namespace", "include", "function", "var", "let", "export", "import", "default", "switch", "case", "break",
    "value", "index", "count", "buffer", "result", "error", "message", "window", "handle", "path", "folder",
    "install", "update", "config", "settings", "theme", "button", "label", "render", "layout", "width", "height",
    "the", "and", "of", "to", "is", "in", "that", "for", "with", "this", "file", "data", "user", "program"};

class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : rng_(seed) {}
  // Source-like text: indented lines of keywords, identifiers, numbers and punctuation.
  std::string Make(size_t size) {
    std::string out;
    out.reserve(size + 128);
    while (out.size() < size) {
      out.append(static_cast<size_t>(rng_() % 4) * 2, ' ');
      const int words = 3 + static_cast<int>(rng_() % 9);
      for (int w = 0; w < words; ++w) {
        const unsigned pick = rng_() % 100;
        if (pick < 70) {
          out += kWords[rng_() % std::size(kWords)];
        } else if (pick < 85) {
          out += "id";
          out += std::to_string(rng_() % 5000);
        } else {
          out += std::to_string(rng_() % 100000);
        }
        out += " ();,=+{}."[rng_() % 10];
      }
      out += '\n';
    }
    out.resize(size);
    return out;
  }
  std::mt19937& Rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Every entry carries a time, as a payload does, and some are read-only or hidden: extraction
// sets them all.
tvr::zip::FileStamp StampOf(int i) {
  uint32_t attributes = 0;
  if (i % 10 == 3) attributes |= tvr::zip::kAttributeReadOnly;
  if (i % 13 == 5) attributes |= tvr::zip::kAttributeHidden;
  return {tvr::zip::FileTimeFromUnix(1'700'000'000 + i, static_cast<uint32_t>(i) * 100), attributes};
}

void GenerateSmall(const std::string& out, int scale) {
  const char* const extensions[] = {".cpp", ".h", ".js", ".html", ".css", ".json", ".txt", ".md"};
  tvr::zip::ZipWriter writer(out, {.level = 6});
  TextMaker text(1);
  const int files = 10000 * scale;
  for (int i = 0; i < files; ++i) {
    auto& rng = text.Rng();
    // A tree of about 40 folders per 1000 files, two or three levels deep.
    const unsigned folder = rng() % (files / 25);
    std::string name = "src/module" + std::to_string(folder % 37) + "/part" + std::to_string(folder);
    if (folder % 3 == 0) name += "/detail";
    name += "/file" + std::to_string(i) + extensions[rng() % std::size(extensions)];
    // A few KiB: 400 B to 24 KiB, median about 3 KiB, mean about 6 KiB.
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    const size_t size = static_cast<size_t>(400 * std::pow(60.0, u));
    writer.AddFile(tvr::Utf8ToUtf16(name), Bytes(text.Make(size)), StampOf(i));
  }
  writer.Finish();
}

void GenerateLarge(const std::string& out, int scale) {
  tvr::zip::ZipWriter writer(out, {.level = 6});
  TextMaker text(2);
  const size_t mib = 1 << 20;
  const size_t sizes[] = {96 * mib, 64 * mib, 48 * mib, 32 * mib, 16 * mib, 8 * mib};
  const char* const names[] = {"bin/PelinorDesktop.exe", "data/assets.pak", "data/media/video.bin",
                               "data/fonts.dat", "lib/runtime.dll", "docs/manual.txt"};
  for (size_t f = 0; f < std::size(sizes); ++f) {
    std::string data;
    data.reserve(sizes[f] * scale);
    // Alternating megabytes: about 60 % compressible text, 40 % random (already-compressed media).
    for (size_t block = 0; data.size() < sizes[f] * scale; ++block) {
      if (block % 5 < 3) {
        data += text.Make(mib);
      } else {
        std::string random(mib, '\0');
        for (size_t i = 0; i < mib; i += 4) {
          const uint32_t r = text.Rng()();
          std::memcpy(&random[i], &r, 4);
        }
        data += random;
      }
    }
    writer.AddFile(tvr::Utf8ToUtf16(names[f]), Bytes(data), StampOf(static_cast<int>(f)));
  }
  writer.Finish();
}

// ---- extraction ------------------------------------------------------------------------------

bool IsPack(const char* path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t magic[tvr::pack::kMagicSize] = {};
  in.read(reinterpret_cast<char*>(magic), sizeof magic);
  return in && tvr::pack::StartsAsPack(magic);
}

void ExtractPack(const char* payload, const char* folder, unsigned threads) {
  const auto start = Clock::now();
  const auto archive = tvr::pack::OpenPackFile(Arg(payload));
  tvr::pack::ExtractAll(archive, Arg(folder), tvr::zip::PlatformFileSink(), {}, threads);
  const double seconds = Seconds(Clock::now() - start);
  std::printf("seconds=%.4f bytes=%llu files=%zu blocks=%zu\n", seconds,
              static_cast<unsigned long long>(archive.TotalFileBytes()), archive.Table().files.size(),
              archive.Table().blocks.size());
}

void Extract(const char* zip, const char* folder, unsigned threads) {
  if (IsPack(zip)) return ExtractPack(zip, folder, threads);
  const auto start = Clock::now();
  const auto archive = tvr::zip::ZipArchive::OpenFile(Arg(zip));
  tvr::zip::ExtractAll(archive, Arg(folder), tvr::zip::PlatformFileSink(), {}, threads);
  const double seconds = Seconds(Clock::now() - start);
  uint64_t bytes = 0;
  for (const auto& e : archive.Entries()) bytes += e.uncompressedSize;
  std::printf("seconds=%.4f bytes=%llu files=%zu\n", seconds, static_cast<unsigned long long>(bytes),
              archive.Entries().size());
}

std::string ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read the archive");
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The least work any extractor must do: inflate every entry and CRC it, the archive already in
// memory, the output going nowhere but through one cache-sized buffer.
void Decode(const char* zip) {
  const std::string bytes = ReadWhole(zip);
  const auto archive = tvr::zip::ZipArchive::OpenMemory(Bytes(bytes));
  std::vector<uint8_t> out(256 * 1024);
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  Clock::duration inflateTime{}, crcTime{};
  uint64_t total = 0;
  for (const auto& e : archive.Entries()) {
    const uint64_t offset = archive.CheckEntry(e);
    inflateReset(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
    z.avail_in = static_cast<uInt>(e.compressedSize);
    uLong crc = crc32(0, nullptr, 0);
    int result = Z_OK;
    while (result != Z_STREAM_END) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      const auto t0 = Clock::now();
      result = inflate(&z, Z_NO_FLUSH);
      const auto t1 = Clock::now();
      if (result != Z_OK && result != Z_STREAM_END) throw std::runtime_error("inflate failed");
      crc = crc32(crc, out.data(), static_cast<uInt>(out.size() - z.avail_out));
      inflateTime += t1 - t0;
      crcTime += Clock::now() - t1;
    }
    if (crc != e.crc32 || z.total_out != e.uncompressedSize) throw std::runtime_error("CRC or size mismatch");
    total += e.uncompressedSize;
  }
  inflateEnd(&z);
  std::printf("seconds=%.4f inflate=%.4f crc=%.4f bytes=%llu files=%zu\n", Seconds(inflateTime + crcTime),
              Seconds(inflateTime), Seconds(crcTime), static_cast<unsigned long long>(total),
              archive.Entries().size());
}

// ---- file-system floor -----------------------------------------------------------------------

#ifdef _WIN32
using NativePath = std::u16string;
NativePath Native(std::u16string path) { return path; }
void MakeFolder(const NativePath& p) { CreateDirectoryW(reinterpret_cast<const wchar_t*>(p.c_str()), nullptr); }
void WriteWhole(const NativePath& p, const uint8_t* data, size_t size, size_t chunk, const tvr::zip::FileStamp* stamp) {
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(p.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("create failed");
  for (size_t done = 0; done < size;) {
    const DWORD n = static_cast<DWORD>(std::min(chunk, size - done));
    DWORD written = 0;
    if (!WriteFile(h, data, n, &written, nullptr)) throw std::runtime_error("write failed");
    done += written;
  }
  if (stamp) {
    FILE_BASIC_INFO info{};
    info.LastWriteTime.QuadPart = static_cast<LONGLONG>(stamp->modified);
    info.FileAttributes = stamp->attributes ? stamp->attributes | FILE_ATTRIBUTE_ARCHIVE : 0;
    if (!SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof(info))) throw std::runtime_error("stamp failed");
  }
  CloseHandle(h);
}
#else
using NativePath = std::string;
NativePath Native(const std::u16string& path) { return tvr::Utf16ToUtf8(tvr::ReplaceAll(path, u"\\", u"/")); }
void MakeFolder(const NativePath& p) { mkdir(p.c_str(), 0755); }
void WriteWhole(const NativePath& p, const uint8_t* data, size_t size, size_t chunk, const tvr::zip::FileStamp* stamp) {
  const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("create failed");
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data, std::min(chunk, size - done));
    if (n <= 0) throw std::runtime_error("write failed");
    done += static_cast<size_t>(n);
  }
  if (stamp) {
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(tvr::zip::UnixSecondsOf(stamp->modified)),
                                static_cast<long>(tvr::zip::UnixNanosecondsOf(stamp->modified))}};
    if (futimens(fd, times) != 0) throw std::runtime_error("stamp failed");
    if ((stamp->attributes & tvr::zip::kAttributeReadOnly) && fchmod(fd, 0444) != 0) throw std::runtime_error("stamp failed");
  }
  close(fd);
}
#endif

void WriteFloor(const char* zip, const char* folder, bool stamped) {
  const auto archive = tvr::zip::ZipArchive::OpenFile(Arg(zip));
  const std::u16string root = tvr::ExcludeTrailingPathDelimiter(Arg(folder));
  struct Item {
    std::vector<NativePath> folders;  // to create, parents first
    NativePath file;
    size_t size;
    tvr::zip::FileStamp stamp;
  };
  std::vector<Item> items;
  std::unordered_set<std::u16string> seen;
  for (const auto& e : archive.Entries()) {
    const auto parts = tvr::zip::ParseEntryPath(e.name);
    Item item{{}, {}, static_cast<size_t>(e.uncompressedSize), e.stamp};
    std::u16string path = root;
    for (const auto& part : parts.folders) {
      path += u'\\';
      path += part;
      if (seen.insert(path).second) item.folders.push_back(Native(path));
    }
    item.file = Native(path + u'\\' + parts.fileName);
    items.push_back(std::move(item));
  }
  const size_t chunk = 256 * 1024;
  const std::vector<uint8_t> data(chunk, 'x');
  uint64_t total = 0;
  const auto start = Clock::now();
  MakeFolder(Native(root));
  for (const Item& item : items) {
    for (const auto& f : item.folders) MakeFolder(f);
    // Bytes written from one buffer: the file system sees the same files and sizes.
    WriteWhole(item.file, data.data(), item.size, chunk, stamped ? &item.stamp : nullptr);
    total += item.size;
  }
  std::printf("seconds=%.4f bytes=%llu files=%zu\n", Seconds(Clock::now() - start),
              static_cast<unsigned long long>(total), items.size());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc >= 4) {
      const int scale = argc > 4 ? std::atoi(argv[4]) : 1;
      std::string(argv[2]) == "small" ? GenerateSmall(argv[3], scale) : GenerateLarge(argv[3], scale);
    } else if (mode == "extract" && (argc == 4 || argc == 5)) {
      Extract(argv[2], argv[3], argc == 5 ? static_cast<unsigned>(std::atoi(argv[4])) : 0);
    } else if (mode == "decode" && argc == 3) {
      Decode(argv[2]);
    } else if ((mode == "write" || mode == "write-stamped") && argc == 4) {
      WriteFloor(argv[2], argv[3], mode == "write-stamped");
    } else {
      std::fprintf(stderr, "usage: zip_bench generate small|large <out.zip> [scale] | extract <zip> <folder> [threads] | "
                           "decode <zip> | write[-stamped] <zip> <folder>\n");
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zip_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
