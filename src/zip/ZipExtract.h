#pragma once
// Whole-archive operations used by installation: a structural check before anything is touched,
// and safe extraction into a folder.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "zip/FileSink.h"
#include "zip/ZipArchive.h"

namespace tvr::zip {

// Folds the letter case of a name as the target file system compares names.
using FoldCaseFn = std::function<std::u16string(std::u16string_view)>;

// Cheap check of the whole archive without decoding: every local header agrees with the central
// directory, data lies inside the archive, no entry is encrypted or uses another method, every name is
// safe, and no two entries would write the same file (names compared after foldCase, ASCII letters
// only when none is given; a file where another entry needs a folder counts too). Raises ZipError.
void ValidateArchive(const ZipArchive& archive, const FoldCaseFn& foldCase = {});

// Bytes written so far and the total the archive declares; called often, always from the thread that
// called ExtractAll.
using ExtractProgressFn = std::function<void(uint64_t done, uint64_t total)>;

// Extracts every entry below destinationFolder ("\" separated), creating the folders that names imply
// and the folders that folder entries name, and replacing existing files. Each file gets the time
// and attributes its entry carries as it is closed; folder entries get theirs at the end. Every name is checked before the first file is written; an unsafe one
// fails the whole extraction. A file that fails half-way (CRC, corrupt data, write error) is removed.
// Raises ZipError for the first failing entry in archive order; files of the entries before it stay,
// files of the entries after it are not written (removed if another thread had written them).
// Entries are extracted on up to `threads` worker threads (0: one per processor when the archive is
// big enough to gain; 1: all on the calling thread); the sink must accept calls from several threads.
// Archives whose entries write one path twice go one entry at a time, in order.
void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder);
void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder, FileSink& sink,
                const ExtractProgressFn& progress = {}, unsigned threads = 0);

// Extracts one entry to the file path, replacing it; size and CRC-32 checked. A file that fails
// half-way is removed. Raises ZipError.
void ExtractEntry(const ZipArchive& archive, const ZipEntry& entry, const std::u16string& path,
                  FileSink& sink = PlatformFileSink());

}  // namespace tvr::zip
