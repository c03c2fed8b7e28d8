// Compiles one program's translation sources into its translation package.
//
//   tavs-locpack <sources folder> <package.zip>
//
// The sources folder holds one folder per language ("de", "en", ...) with one "<page>.txt" per page.
// Fails, writing nothing, when a language lacks a page or key that English has, has one English
// lacks, orders keys differently, or changes a text's placeholders or line breaks.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "localization/LanguageZipReader.h"
#include "localization/TranslationPackage.h"

namespace {

// Reads the written package back as the programs will, so a package they cannot read fails the build.
void CheckPackage(const std::string& path, size_t languageCount) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tvr::languages::TLanguageManagerMemoryReader reader(std::move(bytes));
  if (reader.GetLanguages().size() != languageCount) {
    throw std::runtime_error(path + ": the written package does not list every language");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tavs-locpack <sources folder> <package.zip>\n");
    return 2;
  }
  const std::filesystem::path sources = argv[1];
  const std::string output = argv[2];
  try {
    const std::filesystem::path folder = std::filesystem::path(output).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    const auto set = tvr::languages::BuildTranslationPackage(sources, output);
    CheckPackage(output, set.size());
  } catch (const std::exception& e) {
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    std::fprintf(stderr, "tavs-locpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
