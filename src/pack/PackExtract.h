#pragma once
// Extraction of a block payload into a folder: blocks decoded in parallel, each file's bytes
// streamed from its block's decoder into the file and checked against its SHA-256 as written.

#include <cstdint>
#include <functional>
#include <string>

#include "pack/PackArchive.h"
#include "zip/FileSink.h"

namespace tvr::pack {

// Bytes written so far and the total; always called from the thread that called ExtractAll.
using PackProgressFn = std::function<void(uint64_t done, uint64_t total)>;

// The workers ExtractAll takes by default: one per processor, but no more than decoders whose
// dictionaries (or zstd windows; the table's largest) add up to kDecoderMemoryBudget, and at least
// one: each decoder holds its dictionary whole, and an install's working set must stay small.
inline constexpr uint64_t kDecoderMemoryBudget = 32u << 20;
unsigned DecoderWorkers(const PackTable& table, unsigned processors);

// Extracts every file and empty folder below destinationFolder ("\" separated), with their times
// and attributes. PackArchive::Open has judged every name and size already. Blocks are decoded on
// up to `threads` workers (0: DecoderWorkers; 1: on the calling thread), one block at a time
// each; a file that runs on into later blocks keeps those blocks on its worker, as its SHA-256
// needs its bytes in order. A worker holds its decoder and two 256 KiB buffers, never a block.
// Raises PackError for the first failing file in payload order (BlockDamaged, HashMismatch,
// WriteFailed, the last for any failure of the sink); files before it stay, it and every file
// after it are removed. The sink is called from the workers at once.
// A file (by its index in the table) for which placed answers true is in place already: it is
// neither opened nor written. Its bytes are still decoded and checked where its blocks hold other
// files too; blocks that hold only such files are not decoded at all.
using PackPlacedFn = std::function<bool(size_t file)>;
void ExtractAll(const PackArchive& archive, const std::u16string& destinationFolder, zip::FileSink& sink,
                const PackProgressFn& progress = {}, unsigned threads = 0, const PackPlacedFn& placed = {});

}  // namespace tvr::pack
