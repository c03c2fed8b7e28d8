#include "zip/ZipExtract.h"

#include <unordered_set>

#include "system/Text.h"
#include "zip/EntryName.h"
#include "zip/ZipError.h"

namespace tvr::zip {
namespace {

class OutputFileSink final : public ByteSink {
 public:
  explicit OutputFileSink(OutputFile& file) : file_(file) {}
  void Write(std::span<const uint8_t> bytes) override { file_.Write(bytes); }

 private:
  OutputFile& file_;
};

void ExtractFile(const ZipArchive& archive, const ZipEntry& entry, const std::u16string& path, FileSink& sink,
                 EntryDecoder& decoder) {
  std::unique_ptr<OutputFile> file = sink.OpenForWrite(path);
  try {
    OutputFileSink bytes(*file);
    archive.Extract(entry, bytes, decoder);
    file->Close();
  } catch (...) {
    file.reset();
    sink.RemoveFile(path);
    throw;
  }
}

}  // namespace

void ValidateArchive(const ZipArchive& archive) {
  for (const ZipEntry& entry : archive.Entries()) {
    ParseEntryPath(entry.name);
    archive.CheckEntry(entry);
  }
}

void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder) {
  ExtractAll(archive, destinationFolder, PlatformFileSink());
}

void ExtractAll(const ZipArchive& archive, const std::u16string& destinationFolder, FileSink& sink) {
  for (const ZipEntry& entry : archive.Entries()) ParseEntryPath(entry.name);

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
    ExtractFile(archive, entry, folder + u'\\' + parts.fileName, sink, decoder);
  }
}

}  // namespace tvr::zip
