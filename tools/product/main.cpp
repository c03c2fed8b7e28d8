// tavs-product: checks a product file and turns it into what a build of its installer needs.
//   tavs-product check <product.json> [--add <entry>[=<file>]]...
//   tavs-product names <product.json> [--add ...]   prints the installer's file name, then the three
//                                                   winget manifests' (version, default locale, installer)
//   tavs-product generate <product.json> <folder> [--config-only] [--default-icon <file.ico>] [--add ...]
//                                                   the build files but the payload (BuildFiles.h)
//   tavs-product payload <product.json> <folder> [--signed] [--compression block|zip] [--add ...]
//                                                   the payload, payload.bin (a command of its own,
//                                                   so that a build compiles while it compresses)
//   tavs-product manifest <product.json> <installer.exe> <installer.sha256> <folder> [--add ...]
//                                                   writes the three manifests into the folder
// --add names a file that the build puts into the payload beside the folder's own (the sample's
// program, which this project builds); without "=<file>" it only counts for the checks.
// --default-icon is the programs' icon for a product that names none (the tool's own).
// --compression: the payload's form whatever the product file says (the tests' ZIP copy of the sample).
// --signed: the installer will be signed, which limits the payload's size (ProductFile.h).
// A product that fails a check gives one line per fault on the error stream and exit code 1.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildFiles.h"
#include "ProductFile.h"
#include "WingetManifest.h"
#include "system/Text.h"

namespace fs = std::filesystem;
using namespace tavs::product;

namespace {

int Usage() {
  std::cerr << "usage: tavs-product check|names <product.json> [--add <entry>[=<file>]]...\n"
               "       tavs-product generate <product.json> <folder> [--config-only] [--default-icon <file.ico>]\n"
               "                             [--add ...]\n"
               "       tavs-product payload <product.json> <folder> [--signed] [--compression block|zip] [--add ...]\n"
               "       tavs-product manifest <product.json> <installer.exe> <installer.sha256> <folder> [--add ...]\n";
  return 2;
}

// The first word of a "sha256sum" line.
std::string HashFromFile(const fs::path& file) {
  std::ifstream in(file);
  std::string hash;
  in >> hash;
  if (hash.size() != 64 || hash.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    throw std::runtime_error(file.string() + " holds no SHA-256 hash");
  }
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::vector<TPayloadFile> added;
  bool configOnly = false;
  bool forSigning = false;
  fs::path defaultIcon;
  std::string compression;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--add" && i + 1 < argc) {
      const std::string spec = argv[++i];
      const size_t eq = spec.find('=');
      added.push_back({tvr::ReplaceAll(tvr::Utf8ToUtf16(spec.substr(0, eq)), u"/", u"\\"),
                       eq == std::string::npos ? fs::path() : fs::path(spec.substr(eq + 1))});
    } else if (arg == "--default-icon" && i + 1 < argc) {
      defaultIcon = argv[++i];
    } else if (arg == "--compression" && i + 1 < argc) {
      compression = argv[++i];
      if (compression != "block" && compression != "zip") return Usage();
    } else if (arg == "--config-only") {
      configOnly = true;
    } else if (arg == "--signed") {
      forSigning = true;
    } else {
      args.push_back(arg);
    }
  }
  if (args.size() < 2) return Usage();
  const std::string& command = args[0];
  const size_t expected = command == "generate" || command == "payload" ? 3 : command == "manifest" ? 5 : 2;
  if (args.size() != expected || (command != "check" && command != "names" && command != "generate" &&
                                  command != "payload" && command != "manifest")) {
    return Usage();
  }

  TReadResult read;
  try {
    read = ReadProduct(args[1], added);
  } catch (const std::exception& e) {
    // Every fault of a product file is a line of its own, never an abort.
    std::cerr << args[1] << ": cannot be read: " << e.what() << "\n";
    return 1;
  }
  if (!read.ok()) {
    for (const auto& line : read.errors) std::cerr << line << "\n";
    return 1;
  }
  for (const auto& line : read.warnings) std::cerr << line << "\n";
  try {
    if (command == "names") {
      std::cout << tvr::Utf16ToUtf8(InstallerFileName(read.product)) << "\n";
      for (const std::string& name : ManifestFileNames(read.product)) std::cout << name << "\n";
    } else if (command == "generate") {
      WriteBuildFiles(read.product, args[2], configOnly, defaultIcon);
    } else if (command == "payload") {
      for (const auto& f : read.product.payloadFiles) {
        if (!f.folder && f.source.empty()) {
          throw std::runtime_error("--add " + tvr::Utf16ToUtf8(f.entry) + " names no file to put into the payload");
        }
      }
      if (!compression.empty()) {
        read.product.Compression = compression == "zip" ? TProduct::TCompression::Zip : TProduct::TCompression::Block;
      }
      WritePayloadFiles(read.product, args[2], forSigning);
    } else if (command == "manifest") {
      for (const auto& [name, text] : Manifests(read.product, fs::path(args[2]).filename().string(), HashFromFile(args[3]))) {
        const fs::path file = fs::path(args[4]) / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + file.string());
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "tavs-product: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
