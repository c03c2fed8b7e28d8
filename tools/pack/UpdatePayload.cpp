#include "UpdatePayload.h"

#include <zlib.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>

#include "pack/PackArchive.h"
#include "pack/PackExtract.h"
#include "pack/UpdateBase.h"
#include "system/Text.h"
#include "zip/AppendedPayload.h"
#include "zip/FileSink.h"
#include "zip/ZipSource.h"

namespace tvr::pack {
namespace {

namespace fs = std::filesystem;

struct Base {
  std::vector<VersionFile> files;
  std::u16string version;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An installation's manifest: its file lines, but for the uninstaller, which every installer
// writes anew. Sealed by its "end" line's CRC-32, as the installer writes it.
Base FromManifest(const fs::path& path, const std::string& text) {
  const size_t endLine = text.rfind("end\t");
  if (!text.starts_with("TavsInstallManifest\t2\n") || endLine == std::string::npos ||
      (endLine > 0 && text[endLine - 1] != '\n')) {
    throw std::runtime_error(path.string() + ": not an installation's manifest of version 2 (with SHA-256s)");
  }
  char seal[9];
  std::snprintf(seal, sizeof seal, "%08x",
                unsigned(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(endLine))));
  if (text.substr(endLine + 4, 8) != seal) throw std::runtime_error(path.string() + ": the manifest is damaged");
  Base base;
  size_t at = 0;
  while (at < endLine) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("version\t")) base.version = Utf8ToUtf16(line.substr(8));
    if (!line.starts_with("file\t")) continue;
    const size_t a = line.find('\t', 5), b = a == std::string::npos ? a : line.find('\t', a + 1);
    const std::optional<Sha256Digest> digest = b == std::string::npos ? std::nullopt : DigestFromHex(line.substr(a + 1, b - a - 1));
    if (!digest) throw std::runtime_error(path.string() + ": a file line without a SHA-256: " + line);
    const std::u16string name = Utf8ToUtf16(line.substr(b + 1));
    // What the installer placed beside the payload: the uninstaller and the kept installer.
    const std::u16string placed = ReplaceAll(name, u"/", u"\\");
    if (placed == u"Uninstall.exe" || placed == u"Repair.exe") continue;
    base.files.push_back({ReplaceAll(name, u"\\", u"/"), std::stoull(line.substr(5, a - 5)), *digest});
  }
  return base;
}

// A previous installer: the table of its appended block payload (or that payload alone).
Base FromInstaller(const fs::path& path) {
  std::unique_ptr<zip::ZipSource> payload = zip::OpenFileSource(Utf8ToUtf16(path.string()));
  if (payload->Size() < kMagicSize || !StartsAsPack(payload->Read(0, kMagicSize))) {
    const zip::AppendedPayload where = zip::FindAppendedPayload(*payload);
    payload = zip::SliceOf(std::move(payload), where.offset, where.size);
  }
  if (payload->Size() < kMagicSize || !StartsAsPack(payload->Read(0, kMagicSize))) {
    throw std::runtime_error(path.string() +
                             ": its payload is a ZIP archive, which names no SHA-256: give the manifest of an "
                             "installation of it (TavsInstall.manifest)");
  }
  const PackArchive archive = PackArchive::Open(std::move(payload));
  Base base;
  for (const FileInfo& f : archive.Table().files) base.files.push_back({f.name, f.size, f.sha256});
  return base;
}

Base ReadBase(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[19] = {};
  if (!in.read(head, sizeof head)) throw std::runtime_error(path.string() + ": neither an installer nor a manifest");
  if (std::string_view(head, sizeof head) == "TavsInstallManifest") return FromManifest(path, ReadAll(path));
  return FromInstaller(path);
}

void Append(std::ofstream& out, std::span<const uint8_t> bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

UpdateStats WriteUpdatePayload(const fs::path& full, const fs::path& basePath, const PackSettings& settings,
                               const fs::path& output) {
  const Base base = ReadBase(basePath);
  const PackArchive archive = OpenPackFile(Utf8ToUtf16(full.string()));
  const PackTable& table = archive.Table();
  if (IsUpdateTable(table)) throw std::runtime_error(full.string() + ": already an update payload");

  std::map<std::u16string, const VersionFile*> old;
  for (const VersionFile& f : base.files) old[f.name] = &f;
  // Empty files cost nothing to carry and could fill no Installed block.
  std::vector<uint8_t> unchanged(table.files.size(), 0);
  uint64_t fromBaseBytes = 0;
  UpdateStats stats;
  for (size_t i = 0; i < table.files.size(); ++i) {
    const FileInfo& f = table.files[i];
    const auto found = old.find(f.name);
    if (f.size > 0 && found != old.end() && found->second->size == f.size && found->second->sha256 == f.sha256) {
      unchanged[i] = 1;
      fromBaseBytes += f.size;
      ++stats.fromBase;
    }
  }
  if (fromBaseBytes == 0) throw std::runtime_error("no file of the new version is unchanged: ship the full installer");
  UpdateBase update;
  update.identity = VersionIdentity(base.files);
  update.version = base.version;
  std::map<std::u16string, bool> kept;
  for (const FileInfo& f : table.files) kept[f.name] = true;
  for (const VersionFile& f : base.files) {
    if (!kept.count(f.name)) update.removed.push_back(f.name);
  }
  stats.removed = update.removed.size();

  // The carried files, extracted from the new payload and packed anew.
  const fs::path work = output.string() + ".work";
  fs::remove_all(work);
  fs::create_directories(work);
  // Nothing half made stays, whichever way this ends.
  struct RemoveOnExit {
    fs::path work, partial;
    ~RemoveOnExit() {
      std::error_code ignored;
      fs::remove_all(work, ignored);
      fs::remove(partial, ignored);
    }
  } cleanup{work, output.string() + ".new"};
  ExtractAll(archive, Utf8ToUtf16(fs::absolute(work / "files").string()), zip::PlatformFileSink(), {}, settings.threads,
             [&](size_t file) { return unchanged[file] != 0; });
  std::map<std::u16string, SourceFile> extracted;
  if (fs::exists(work / "files")) {
    for (SourceFile& f : CollectFolder(work / "files").files) extracted[f.name] = std::move(f);
  }
  SourceTree carried;
  for (size_t i = 0; i < table.files.size(); ++i) {
    if (unchanged[i]) continue;
    const FileInfo& f = table.files[i];
    const auto found = extracted.find(f.name);
    if (found == extracted.end()) throw std::runtime_error("the extracted file is missing: " + Utf16ToUtf8(f.name));
    SourceFile file = found->second;
    file.modified = f.modified;
    file.attributes = f.attributes;
    carried.files.push_back(std::move(file));
  }
  carried.emptyFolders = table.folders;
  stats.carried = carried.files.size();
  OrderForPacking(carried.files);
  const fs::path part = work / "carried.pack";
  WritePackFile(carried, settings, part);
  const PackArchive carriedArchive = OpenPackFile(Utf8ToUtf16(part.string()));

  // The carried blocks, then Installed blocks holding the rest in table order.
  PackTable result = carriedArchive.Table();
  const std::vector<uint8_t> named = EncodeUpdateBase(update);
  const uint32_t namedCrc = uint32_t(crc32(0, named.data(), uInt(named.size())));
  size_t installedBlocks = 0;
  for (uint64_t left = fromBaseBytes; left > 0; ++installedBlocks) {
    BlockInfo block;
    block.codec = Codec::Installed;
    block.decodedSize = std::min(left, kMaxBlockDecodedSize);
    block.packedSize = named.size();
    block.packedCrc32 = namedCrc;
    result.blocks.push_back(block);
    left -= block.decodedSize;
  }
  for (size_t i = 0; i < table.files.size(); ++i) {
    if (unchanged[i]) result.files.push_back(table.files[i]);
  }
  PlaceFiles(result);

  const std::vector<uint8_t> encoded = EncodeTable(result);
  PackHeader header;
  header.tableSize = encoded.size();
  header.tableSha256 = Sha256::Of(encoded);
  const fs::path partial = output.string() + ".new";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    Append(out, EncodeHeader(header));
    Append(out, encoded);
    const zip::ZipSource& source = carriedArchive.Source();
    for (uint64_t at = carriedArchive.BlocksOffset(); at < source.Size();) {
      const size_t piece = size_t(std::min<uint64_t>(source.Size() - at, 1 << 20));
      Append(out, source.Read(at, piece));
      at += piece;
    }
    for (size_t i = 0; i < installedBlocks; ++i) Append(out, named);
    if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
  }
  // What the installer will read: checked as it will open it.
  const PackArchive written = OpenPackFile(Utf8ToUtf16(partial.string()));
  stats.payloadBytes = written.Source().Size();
  fs::rename(partial, output);
  return stats;
}

}  // namespace tvr::pack
