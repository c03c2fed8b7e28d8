// tavs-pack: the block payload on the host.
//   tavs-pack create <folder> <payload> [--codec lzma|zstd] [--x86] [--level N] [--block-mib N]
//                    [--window-mib N] [--threads N]
//   tavs-pack file <name>=<file>... <payload> [create's options]
//                    a payload of those files under those names, without times or attributes,
//                    so that the same bytes always give the same payload (what the installer carries:
//                    its uninstaller, and its resources)
//   tavs-pack extract <payload> <folder> [--threads N]
//   tavs-pack list <payload>
// The defaults are the measured choice (bench/README.md): LZMA2 preset 9, blocks of an eighth of
// the payload within 16 to 64 MiB (BlockSizeFor), a 16 MiB dictionary, no x86 filter.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pack/PackArchive.h"
#include "pack/PackError.h"
#include "pack/PackExtract.h"
#include "pack/writer/PackWriter.h"
#include "system/Text.h"

namespace {

using namespace tvr;
using namespace tvr::pack;

int Usage() {
  std::fprintf(stderr,
               "usage: tavs-pack create <folder> <payload> [--codec lzma|zstd] [--x86] [--level N] [--block-mib N]"
               " [--window-mib N] [--threads N]\n"
               "       tavs-pack file <name>=<file>... <payload> [the same options]\n"
               "       tavs-pack extract <payload> <folder> [--threads N]\n"
               "       tavs-pack list <payload>\n");
  return 2;
}

unsigned long Number(const std::string& text, unsigned long low, unsigned long high) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high) {
    throw std::runtime_error("not a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " + text);
  }
  return value;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Message(const PackError& e) {
  return e.Name().empty() ? e.what() : std::string(e.what()) + " (" + Utf16ToUtf8(e.Name()) + ")";
}

// The options after the paths of create and file (from `first` on).
PackSettings ParseSettings(const std::vector<std::string>& args, size_t first) {
  PackSettings settings;
  bool levelGiven = false;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
      return args[++i];
    };
    if (a == "--codec") {
      const std::string& codec = value();
      if (codec == "lzma") settings.codec.codec = Codec::Lzma2;
      else if (codec == "zstd") settings.codec.codec = Codec::Zstd;
      else throw std::runtime_error("unknown codec: " + codec);
    } else if (a == "--x86") {
      settings.codec.x86ForExecutables = true;
    } else if (a == "--level") {
      settings.codec.level = int(Number(value(), 0, 22));
      levelGiven = true;
    } else if (a == "--block-mib") {
      settings.blockSize = uint64_t(Number(value(), 1, 1024)) << 20;
    } else if (a == "--window-mib") {
      settings.codec.window = uint32_t(Number(value(), 1, 64)) << 20;
    } else if (a == "--threads") {
      settings.threads = unsigned(Number(value(), 1, 1024));
    } else {
      throw std::runtime_error("unknown option: " + a);
    }
  }
  if (settings.codec.codec == Codec::Zstd && !levelGiven) settings.codec.level = 19;
  if (settings.codec.codec == Codec::Lzma2 && settings.codec.level > 9) throw std::runtime_error("LZMA presets are 0 to 9");
  return settings;
}

// Files as <name>=<path>: no time, no attributes.
SourceTree NamedFiles(std::span<const std::string> sources) {
  SourceTree tree;
  for (const std::string& source : sources) {
    const size_t equals = source.find('=');
    if (equals == std::string::npos || equals == 0) throw std::runtime_error("not <name>=<file>: " + source);
    const std::filesystem::path path = source.substr(equals + 1);
    if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("not a file: " + path.string());
    tree.files.push_back(SourceFile{Utf8ToUtf16(source.substr(0, equals)), path, nullptr, std::filesystem::file_size(path),
                                    0, 0, IsExecutable(path)});
  }
  return tree;
}

int Create(const std::vector<std::string>& args, bool namedFiles) {
  size_t paths = 0;
  while (paths < args.size() && !args[paths].starts_with("--")) ++paths;
  if (namedFiles ? paths < 2 : paths != 2) return Usage();
  const PackSettings settings = ParseSettings(args, paths);
  const auto start = std::chrono::steady_clock::now();
  SourceTree tree = namedFiles ? NamedFiles(std::span(args).first(paths - 1)) : CollectFolder(args[0]);
  OrderForPacking(tree.files);
  const PackStats stats = WritePackFile(tree, settings, args[paths - 1]);
  std::printf("%zu files, %zu empty folders, %llu bytes in %zu blocks: %llu bytes (%.4f, table %llu) in %.2f s\n",
              tree.files.size(), tree.emptyFolders.size(), static_cast<unsigned long long>(stats.fileBytes),
              stats.blocks, static_cast<unsigned long long>(stats.payloadBytes),
              stats.fileBytes ? double(stats.payloadBytes) / double(stats.fileBytes) : 0.0,
              static_cast<unsigned long long>(stats.tableBytes), Seconds(start));
  return 0;
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--threads")) return Usage();
  const unsigned threads = args.size() == 4 ? unsigned(Number(args[3], 1, 1024)) : 0;
  const auto start = std::chrono::steady_clock::now();
  const PackArchive archive = OpenPackFile(Utf8ToUtf16(args[0]));
  const std::u16string folder = Utf8ToUtf16(std::filesystem::absolute(args[1]).string());
  ExtractAll(archive, folder, tvr::zip::PlatformFileSink(), {}, threads);
  const double seconds = Seconds(start);
  const double mb = double(archive.TotalFileBytes()) / 1e6;
  std::printf("%zu files, %.1f MB in %.3f s: %.0f MB/s\n", archive.Table().files.size(), mb, seconds, mb / seconds);
  return 0;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  const PackArchive archive = OpenPackFile(Utf8ToUtf16(args[0]));
  for (size_t b = 0; b < archive.Table().blocks.size(); ++b) {
    const BlockInfo& block = archive.Table().blocks[b];
    std::printf("block %zu: %s%s %u, %llu -> %llu bytes\n", b, block.codec == Codec::Zstd ? "zstd" : "lzma2",
                block.filter == Filter::X86 ? "+x86" : "", block.codecParameter,
                static_cast<unsigned long long>(block.decodedSize), static_cast<unsigned long long>(block.packedSize));
  }
  for (const FolderInfo& folder : archive.Table().folders) std::printf("folder %s/\n", Utf16ToUtf8(folder.name).c_str());
  for (const FileInfo& file : archive.Table().files) {
    std::printf("%s  %llu  block %llu +%llu  %s\n", Sha256Hex(file.sha256).c_str(), static_cast<unsigned long long>(file.size),
                static_cast<unsigned long long>(file.block), static_cast<unsigned long long>(file.offset),
                Utf16ToUtf8(file.name).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "create") return Create(args, false);
    if (command == "file") return Create(args, true);
    if (command == "extract") return Extract(args);
    if (command == "list") return List(args);
    return Usage();
  } catch (const PackError& e) {
    std::fprintf(stderr, "tavs-pack: %s\n", Message(e).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavs-pack: %s\n", e.what());
  }
  return 1;
}
