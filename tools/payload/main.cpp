// tavs-zipwrite: builds an archive in the form the installer carries.
//   tavs-zipwrite [options] <out.zip> <entry>=<file> ...
//   tavs-zipwrite [options] <out.zip> --dir <folder>       (every file below folder, sorted)
//   tavs-zipwrite [options] <out.zip> --from <in.zip>...   (every entry of other archives, in turn)
// options:
//   --separator /                    "/" between folders instead of "\"
//   --level <0-9>                    deflate level (9 unless given)
//   --generate <files> <megabytes>   after the entries, that many generated files of that total
//                                    size below "data\": a large payload for tests and benchmarks,
//                                    the same bytes on every run
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "system/Text.h"
#include "zip/ZipArchive.h"
#include "zip/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Files of about size bytes each: three parts text an application carries, one part bytes that
// do not compress (pictures, media), so that inflating and writing both take their real share.
void AddGenerated(tvr::zip::ZipWriter& writer, int files, int megabytes) {
  std::mt19937 rng(20261214);
  const size_t size = static_cast<size_t>(megabytes) * 1000000 / static_cast<size_t>(std::max(files, 1));
  const char* const words[] = {"pelinor ", "message ", "channel ", "window ", "render ", "string ", "buffer ",
                               "= ",       "{ ",       "} ",       "return ", "\n",      "value ",  "0x1f ", "if "};
  for (int f = 0; f < files; ++f) {
    std::string data;
    data.reserve(size);
    for (size_t block = 0; data.size() < size; ++block) {
      const size_t end = std::min(size, data.size() + 16384);
      if (block % 4 == 3) {
        while (data.size() < end) data.push_back(static_cast<char>(rng()));
      } else {
        while (data.size() < end) data += words[rng() % std::size(words)];
      }
    }
    data.resize(size);
    const std::string name = "data\\part" + std::to_string(f % 12) + "\\file-" + std::to_string(f) + ".bin";
    writer.AddFile(tvr::Utf8ToUtf16(name), Bytes(data));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tvr::zip::ZipWriterOptions options;
  int generateFiles = 0, generateMegabytes = 0;
  while (!args.empty() && args[0].rfind("--", 0) == 0 && args.size() >= 2) {
    if (args[0] == "--separator") {
      options.separator = args[1] == "/" ? u'/' : u'\\';
      args.erase(args.begin(), args.begin() + 2);
    } else if (args[0] == "--level") {
      options.level = std::stoi(args[1]);
      args.erase(args.begin(), args.begin() + 2);
    } else if (args[0] == "--generate" && args.size() >= 3) {
      generateFiles = std::stoi(args[1]);
      generateMegabytes = std::stoi(args[2]);
      args.erase(args.begin(), args.begin() + 3);
    } else {
      break;
    }
  }
  if (args.size() < 2) {
    std::cerr << "usage: tavs-zipwrite [--separator /] [--level N] [--generate <files> <MB>] <out.zip> "
                 "(<entry>=<file>... | --dir <folder> | --from <in.zip>...)\n";
    return 2;
  }
  try {
    tvr::zip::ZipWriter writer(args[0], options);
    if (args[1] == "--from" && args.size() >= 3) {
      for (size_t i = 2; i < args.size(); ++i) {
        const tvr::zip::ZipArchive source = tvr::zip::ZipArchive::OpenFile(tvr::Utf8ToUtf16(args[i]));
        for (const tvr::zip::ZipEntry& entry : source.Entries()) {
          const std::vector<uint8_t> data = source.ExtractToMemory(entry);
          writer.AddFile(entry.name, data);
        }
      }
    } else {
      std::vector<std::pair<std::string, std::string>> entries;
      if (args[1] == "--dir" && args.size() == 3) {
        for (const auto& item : fs::recursive_directory_iterator(args[2])) {
          if (!item.is_regular_file()) continue;
          entries.emplace_back(fs::relative(item.path(), args[2]).generic_string(), item.path().string());
        }
        std::sort(entries.begin(), entries.end());
      } else {
        for (size_t i = 1; i < args.size(); ++i) {
          const size_t eq = args[i].find('=');
          if (eq == std::string::npos || eq == 0) throw std::invalid_argument("expected <entry>=<file>: " + args[i]);
          entries.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
        }
      }
      for (const auto& [name, file] : entries) writer.AddFileFromDisk(tvr::Utf8ToUtf16(name), file);
    }
    AddGenerated(writer, generateFiles, generateMegabytes);
    writer.Finish();
  } catch (const std::exception& e) {
    std::cerr << "tavs-zipwrite: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
