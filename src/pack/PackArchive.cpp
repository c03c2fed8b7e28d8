#include "pack/PackArchive.h"

#include <unordered_set>

#include "pack/PackError.h"
#include "system/Text.h"
#include "zip/EntryName.h"
#include "zip/ZipError.h"

namespace tvr::pack {
namespace {

// The same rules as ZIP entry names, and "/" as the only separator: a name means one path.
zip::EntryPath CheckedPath(const std::u16string& name) {
  if (name.find(u'\\') != std::u16string::npos) throw PackError(PackErrorKind::UnsafeName, name);
  try {
    zip::EntryPath path = zip::ParseEntryPath(name);
    if (path.fileName.empty()) throw PackError(PackErrorKind::UnsafeName, name);
    return path;
  } catch (const zip::ZipError&) {
    throw PackError(PackErrorKind::UnsafeName, name);
  }
}

}  // namespace

void ValidateNames(const PackTable& table, const FoldCaseFn& foldCase) {
  const auto fold = [&](std::u16string_view text) { return foldCase ? foldCase(text) : LowerAscii(text); };
  std::unordered_set<std::u16string> files, folders;
  const auto addFolders = [&](const zip::EntryPath& path, size_t count) {
    std::u16string prefix;
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) prefix += u'/';
      prefix += fold(path.folders[i]);
      folders.insert(prefix);
    }
  };
  for (const FileInfo& file : table.files) {
    const zip::EntryPath path = CheckedPath(file.name);
    addFolders(path, path.folders.size());
    if (!files.insert(fold(file.name)).second) throw PackError(PackErrorKind::DuplicateName, file.name);
  }
  for (const FolderInfo& folder : table.folders) {
    zip::EntryPath path = CheckedPath(folder.name);
    path.folders.push_back(path.fileName);
    const size_t before = folders.size();
    addFolders(path, path.folders.size());
    // A folder entry stands for an empty folder: one that no other entry names or fills.
    if (folders.size() == before) throw PackError(PackErrorKind::DuplicateName, folder.name);
  }
  for (const FileInfo& file : table.files) {
    if (folders.count(fold(file.name))) throw PackError(PackErrorKind::DuplicateName, file.name);
  }
}

namespace {

std::span<const uint8_t> ReadRange(const zip::ZipSource& source, uint64_t offset, uint64_t length) {
  if (offset > source.Size() || length > source.Size() - offset) throw PackError(PackErrorKind::Truncated);
  try {
    return source.Read(offset, size_t(length));
  } catch (const zip::ZipError&) {
    throw PackError(PackErrorKind::Truncated);
  }
}

}  // namespace

PackArchive PackArchive::Open(std::unique_ptr<zip::ZipSource> source, const FoldCaseFn& foldCase) {
  PackArchive archive;
  const PackHeader header = DecodeHeader(ReadRange(*source, 0, std::min<uint64_t>(kHeaderSize, source->Size())));
  if (header.tableSize > kMaxTableSize) throw PackError(PackErrorKind::TooLarge);
  const auto tableBytes = ReadRange(*source, kHeaderSize, header.tableSize);
  if (Sha256::Of(tableBytes) != header.tableSha256) throw PackError(PackErrorKind::Corrupt);
  archive.blocksOffset_ = kHeaderSize + header.tableSize;
  archive.table_ = DecodeTable(tableBytes, source->Size() - archive.blocksOffset_);
  ValidateNames(archive.table_, foldCase);
  for (const BlockInfo& block : archive.table_.blocks) archive.totalFileBytes_ += block.decodedSize;
  archive.source_ = std::move(source);
  return archive;
}

PackArchive OpenPackFile(const std::u16string& path, const FoldCaseFn& foldCase) {
  std::unique_ptr<zip::ZipSource> source;
  try {
    source = zip::OpenFileSource(path);
  } catch (const zip::ZipError&) {
    throw PackError(PackErrorKind::OpenFailed, path);
  }
  return PackArchive::Open(std::move(source), foldCase);
}

}  // namespace tvr::pack
