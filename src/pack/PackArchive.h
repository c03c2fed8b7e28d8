#pragma once
// An opened block payload: its table read, its SHA-256 compared, and every name and size judged
// before the caller writes anything.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pack/PackFormat.h"
#include "zip/ZipSource.h"

namespace tvr::pack {

// Folds the letter case of a name as the target file system compares names.
using FoldCaseFn = std::function<std::u16string(std::u16string_view)>;

// Every name is safe (the checks of ZIP entry names, and no "\"), and no two entries write one path
// (names compared after foldCase, ASCII letters only when none is given; a file where another
// entry needs a folder, and a folder entry that is not empty, count too). Raises PackError
// (UnsafeName, DuplicateName). The writer runs it before it compresses anything.
void ValidateNames(const PackTable& table, const FoldCaseFn& foldCase = {});

class PackArchive {
 public:
  // Raises PackError: NotPack, Truncated, Corrupt (also for a table whose SHA-256 differs),
  // UnsupportedCodec, TooLarge, and as ValidateNames.
  static PackArchive Open(std::unique_ptr<zip::ZipSource> source, const FoldCaseFn& foldCase = {});

  const PackTable& Table() const { return table_; }
  const zip::ZipSource& Source() const { return *source_; }
  // Where the first block starts in the source.
  uint64_t BlocksOffset() const { return blocksOffset_; }
  uint64_t TotalFileBytes() const { return totalFileBytes_; }

 private:
  std::unique_ptr<zip::ZipSource> source_;
  PackTable table_;
  uint64_t blocksOffset_ = 0;
  uint64_t totalFileBytes_ = 0;
};

// Raises PackError(OpenFailed) when the file cannot be opened, then as PackArchive::Open.
PackArchive OpenPackFile(const std::u16string& path, const FoldCaseFn& foldCase = {});

}  // namespace tvr::pack
