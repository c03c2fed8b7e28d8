// tavs-zipwrite: builds an archive in the form the installer carries.
//   tavs-zipwrite [--separator /] <out.zip> <entry>=<file> ...
//   tavs-zipwrite [--separator /] <out.zip> --dir <folder>   (every file below folder, sorted)
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "system/Text.h"
#include "zip/ZipWriter.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tvr::zip::ZipWriterOptions options;
  if (args.size() >= 2 && args[0] == "--separator") {
    options.separator = args[1] == "/" ? u'/' : u'\\';
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2) {
    std::cerr << "usage: tavs-zipwrite [--separator /] <out.zip> (<entry>=<file>... | --dir <folder>)\n";
    return 2;
  }
  try {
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
    tvr::zip::ZipWriter writer(args[0], options);
    for (const auto& [name, file] : entries) writer.AddFileFromDisk(tvr::Utf8ToUtf16(name), file);
    writer.Finish();
  } catch (const std::exception& e) {
    std::cerr << "tavs-zipwrite: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
