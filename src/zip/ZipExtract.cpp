#include "zip/ZipExtract.h"

#include <unordered_map>
#include <unordered_set>

#include "system/Text.h"
#include "zip/EntryName.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

// Counts what reaches the files for the caller's progress.
struct ProgressCount {
  const ExtractProgressFn& report;
  uint64_t done = 0;
  uint64_t total = 0;
};

class OutputFileSink final : public ByteSink {
 public:
  OutputFileSink(OutputFile& file, ProgressCount& count) : file_(file), count_(count) {}
  void Write(std::span<const uint8_t> bytes) override {
    file_.Write(bytes);
    count_.done += bytes.size();
    if (count_.report) count_.report(count_.done, count_.total);
  }

 private:
  OutputFile& file_;
  ProgressCount& count_;
};

void ExtractFile(const ZipArchive& archive, const ZipEntry& entry, const std::u16string& path, FileSink& sink,
                 EntryDecoder& decoder, ProgressCount& count) {
  std::unique_ptr<OutputFile> file = sink.OpenForWrite(path);
  try {
    OutputFileSink bytes(*file, count);
    archive.Extract(entry, bytes, decoder);
    file->Close();
  } catch (...) {
    file.reset();
    sink.RemoveFile(path);
    throw;
  }
}

}  // namespace

void ValidateArchive(const ZipArchive& archive, const FoldCaseFn& foldCase) {
  // Every path the archive writes, folded, and whether it is a folder.
  std::unordered_map<std::u16string, bool> paths;
  const auto fold = [&](std::u16string_view part) { return foldCase ? foldCase(part) : UpperAscii(part); };
  for (const ZipEntry& entry : archive.Entries()) {
    const EntryPath parts = ParseEntryPath(entry.name);
    std::u16string key;
    for (const std::u16string& folder : parts.folders) {
      key += fold(folder);
      const auto [at, added] = paths.emplace(key, true);
      if (!added && !at->second) throw ZipError(ZipErrorKind::DuplicateName, entry.name);
      key += u'\\';
    }
    if (!parts.fileName.empty() && !paths.emplace(key + fold(parts.fileName), false).second) {
      throw ZipError(ZipErrorKind::DuplicateName, entry.name);
    }
    archive.CheckEntry(entry);
  }
}

void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder) {
  ExtractAll(archive, destinationFolder, PlatformFileSink());
}

void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder, FileSink& sink,
                const ExtractProgressFn& progress) {
  ProgressCount count{progress};
  for (const ZipEntry& entry : archive.Entries()) {
    ParseEntryPath(entry.name);
    count.total += entry.uncompressedSize;
  }

  const std::u16string root = ExcludeTrailingPathDelimiter(destinationFolder);
  sink.CreateFolders(root);
  std::unordered_set<std::u16string> created;
  EntryDecoder decoder;
  std::u16string folder;
  for (const ZipEntry& entry : archive.Entries()) {
    const EntryPath parts = ParseEntryPath(entry.name);
    folder = root;
    for (const std::u16string& part : parts.folders) {
      folder += u'\\';
      folder += part;
    }
    // Many entries share a folder; ask the file system once per folder.
    if (folder.size() > root.size() && created.insert(folder).second) sink.CreateFolders(folder);
    if (parts.fileName.empty()) continue;
    ExtractFile(archive, entry, folder + u'\\' + parts.fileName, sink, decoder, count);
  }
}

}  // namespace tvr::zip
