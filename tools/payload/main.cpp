// tavs-zipwrite: builds an archive in the form the installer carries.
//   tavs-zipwrite [options] <out.zip> <source>...
// sources, written in the order given:
//   <entry>=<file>        one file under that name
//   --dir <folder>        the folder as a payload (every file and empty folder below it, by name,
//                         with times and attributes; links as tools/payload/PayloadFolder.h says)
//   --from <in.zip>...    every entry of other archives, with their times and attributes
// options:
//   --level <0-9>                    deflate level (9 unless given)
//   --no-stamps                      <entry>=<file> entries carry no time or attributes of their
//                                    own (the fixed DOS time): an archive whose bytes must not
//                                    depend on when its file was built (the uninstaller's)
//   --generate <files> <megabytes>   after the sources, that many generated files of that total
//                                    size below "data/": a large payload for tests and benchmarks,
//                                    the same bytes on every run
//   --folders <n>                    the generated files spread over n folders (default 12). Wine
//                                    looks up a name that is not there by reading its whole
//                                    folder, so each file created or deleted costs the folder's
//                                    size: thousands of files in one folder make an install and an
//                                    uninstall under Wine take time quadratic in them
// Every name and every folder is checked before anything is written; a fault is one line each and
// exit code 1, and no archive is left.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "PayloadFolder.h"
#include "system/Text.h"
#include "zip/ZipArchive.h"
#include "zip/ZipWriter.h"

namespace {

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// One source, read and checked before the archive is begun.
struct Source {
  std::u16string entry;  // <entry>=<file>
  std::string file;
  std::vector<tavs::payload::TPayloadItem> folder;  // --dir
  std::unique_ptr<tvr::zip::ZipArchive> archive;    // --from
};

// Files of about size bytes each: three parts text an application carries, one part bytes that
// do not compress (pictures, media), so that inflating and writing both take their real share.
void AddGenerated(tvr::zip::ZipWriter& writer, int files, int megabytes, int folders) {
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
    const std::string name = "data/part" + std::to_string(f % folders) + "/file-" + std::to_string(f) + ".bin";
    writer.AddFile(tvr::Utf8ToUtf16(name), Bytes(data));
  }
}

// The sources named by args, each read and checked; faults go to the error stream.
std::vector<Source> ReadSources(const std::vector<std::string>& args, bool& faulty) {
  std::vector<Source> sources;
  auto check = [&](std::u16string_view name, bool folder) {
    try {
      tvr::zip::CheckEntryName(name, folder);
    } catch (const std::invalid_argument& e) {
      std::cerr << "tavs-zipwrite: " << e.what() << "\n";
      faulty = true;
    }
  };
  for (size_t i = 0; i < args.size(); ++i) {
    Source source;
    if (args[i] == "--dir" && i + 1 < args.size()) {
      const tavs::payload::TPayloadScan scan = tavs::payload::ScanPayloadFolder(args[++i]);
      for (const std::string& fault : scan.faults) std::cerr << "tavs-zipwrite: " << args[i] << ": " << fault << "\n";
      faulty = faulty || !scan.faults.empty();
      for (const auto& item : scan.items) check(item.entry, item.folder);
      source.folder = scan.items;
      sources.push_back(std::move(source));
    } else if (args[i] == "--from") {
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        Source from;
        from.archive = std::make_unique<tvr::zip::ZipArchive>(tvr::zip::ZipArchive::OpenFile(tvr::Utf8ToUtf16(args[++i])));
        sources.push_back(std::move(from));
      }
    } else {
      const size_t eq = args[i].find('=');
      if (eq == std::string::npos || eq == 0) throw std::invalid_argument("expected <entry>=<file>: " + args[i]);
      source.entry = tvr::Utf8ToUtf16(args[i].substr(0, eq));
      source.file = args[i].substr(eq + 1);
      check(source.entry, false);
      sources.push_back(std::move(source));
    }
  }
  return sources;
}

void Write(tvr::zip::ZipWriter& writer, const Source& source, bool stamps) {
  if (source.archive) {
    for (const tvr::zip::ZipEntry& entry : source.archive->Entries()) writer.AddEntry(*source.archive, entry);
  } else if (!source.entry.empty()) {
    writer.AddFileFromDisk(source.entry, source.file, stamps ? tavs::payload::StampOf(source.file) : tvr::zip::FileStamp{});
  } else {
    for (const auto& item : source.folder) {
      if (item.folder) {
        writer.AddFolder(item.entry, item.stamp);
      } else {
        writer.AddFileFromDisk(item.entry, item.source.string(), item.stamp);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tvr::zip::ZipWriterOptions options;
  int generateFiles = 0, generateMegabytes = 0, generateFolders = 12;
  bool stamps = true;
  while (!args.empty() && args[0].rfind("--", 0) == 0 && args.size() >= 2) {
    if (args[0] == "--no-stamps") {
      stamps = false;
      args.erase(args.begin());
    } else if (args[0] == "--level") {
      options.level = std::stoi(args[1]);
      args.erase(args.begin(), args.begin() + 2);
    } else if (args[0] == "--generate" && args.size() >= 3) {
      generateFiles = std::stoi(args[1]);
      generateMegabytes = std::stoi(args[2]);
      args.erase(args.begin(), args.begin() + 3);
    } else if (args[0] == "--folders") {
      generateFolders = std::stoi(args[1]);
      args.erase(args.begin(), args.begin() + 2);
    } else {
      break;
    }
  }
  if (args.size() < 2 || generateFolders < 1) {
    std::cerr << "usage: tavs-zipwrite [--level N] [--no-stamps] [--generate <files> <MB>] [--folders <n>] <out.zip> "
                 "(<entry>=<file> | --dir <folder> | --from <in.zip>...)...\n";
    return 2;
  }
  try {
    bool faulty = false;
    const std::vector<Source> sources = ReadSources({args.begin() + 1, args.end()}, faulty);
    if (faulty) return 1;
    tvr::zip::ZipWriter writer(args[0], options);
    for (const Source& source : sources) Write(writer, source, stamps);
    AddGenerated(writer, generateFiles, generateMegabytes, generateFolders);
    writer.Finish();
  } catch (const std::exception& e) {
    std::cerr << "tavs-zipwrite: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
