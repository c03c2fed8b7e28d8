#pragma once
// The payload's files and folders, their checks and their extraction, whichever form the payload
// is (installer/Payload.h): both go through the same steps, the same staged install, rollback and
// recovery.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "system/Sha256.h"
#include "zip/FileSink.h"

namespace installer {

struct TPayloadItem {
  std::u16string path;  // relative to the install folder, "\" separated, no trailing "\"
  uint64_t size = 0;
  bool folder = false;
  tvr::Sha256Digest sha256{};  // the block form's, from its table; see PayloadFileSha256
};

// Every entry in payload order. Raises when the payload cannot be read.
const std::vector<TPayloadItem>& PayloadItems();

// Judges every name and size before anything is written (and, for a ZIP archive, every header
// against its central directory). Raises ZipError or PackError.
void CheckPayloadEntries();

// Bytes written so far and the total; called from the calling thread.
using TPayloadProgress = std::function<void(uint64_t done, uint64_t total)>;

// Extracts the payload into folder, checking every file as it is written (ZIP: size and CRC-32;
// block form: its block's checks and its SHA-256). The first failing file in payload order is
// raised; it and the files after it are not left behind. Files are written through sink. For a
// block payload, the files whose entry in placed (by their index in its table) is set are in
// place already and are not written (tvr::pack::ExtractAll).
void ExtractPayloadInto(const std::u16string& folder, const TPayloadProgress& progress,
                        tvr::zip::FileSink& sink = tvr::zip::PlatformFileSink(),
                        const std::vector<uint8_t>& placed = {});

// The SHA-256 of a file of the payload as this run wrote it: the block form's table value, which
// extraction checked; for a ZIP payload, hashed while extraction wrote it. Raises std::logic_error
// for a ZIP file this run has not written.
tvr::Sha256Digest PayloadFileSha256(const TPayloadItem& item);

// The error's fixed message, and the entry or file it is about when it names one.
std::u16string DescribePayloadError(const std::exception& e);

}  // namespace installer
