#include "setup/logic/InstallManifest.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/Text.h"
#include "zip/EntryName.h"

namespace setup {
namespace {

constexpr std::string_view kHeader = "TavsInstallManifest\t2";
// Older installations' manifests: the same but for a CRC-32 where a file's SHA-256 is now.
constexpr std::string_view kHeaderCrc32 = "TavsInstallManifest\t1";

}  // namespace

uint32_t Crc32Of(std::string_view bytes) {
  uLong crc = crc32(0, nullptr, 0);
  // zlib takes the length as a 32-bit count: feed it in pieces.
  for (size_t at = 0; at < bytes.size();) {
    const size_t n = std::min<size_t>(bytes.size() - at, 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
    at += n;
  }
  return static_cast<uint32_t>(crc);
}

namespace {

std::string Hex8(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof(text), "%08x", static_cast<unsigned>(value));
  return text;
}

std::optional<uint64_t> ParseNumber(std::string_view text, int base) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    const uint64_t next = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (next / static_cast<uint64_t>(base) != value) return std::nullopt;  // overflow
    value = next;
  }
  return value;
}

bool ParseCrc32(std::string_view text, TManifestFile& file) {
  const auto crc = ParseNumber(text, 16);
  if (!crc || text.size() != 8) return false;
  file.crc32 = static_cast<uint32_t>(*crc);
  file.hasSha256 = false;
  return true;
}

bool ParseSha256(std::string_view text, TManifestFile& file) {
  if (text.size() != 2 * file.sha256.size()) return false;
  for (size_t i = 0; i < file.sha256.size(); ++i) {
    const auto byte = ParseNumber(text.substr(2 * i, 2), 16);
    if (!byte) return false;
    file.sha256[i] = static_cast<uint8_t>(*byte);
  }
  return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::optional<TInstallManifest> Damaged(std::u16string* why, std::u16string_view what) {
  if (why) *why = std::u16string(what);
  return std::nullopt;
}

// A path below the folder that stays below it: relative, "\" separated, every name one a file
// system can hold (the payload's names pass the same check).
bool InsideFolder(std::u16string_view path) {
  return path.find(u'/') == std::u16string_view::npos && !tvr::EndsWith(path, u"\\") && tvr::zip::IsSafeEntryName(path);
}

std::vector<std::u16string> PathsOf(const std::vector<TManifestFile>& files) {
  std::vector<std::u16string> paths;
  for (const TManifestFile& file : files) paths.push_back(file.path);
  return paths;
}

std::u16string FoldedKey(std::u16string_view normal, const TFoldCaseFn& foldCase) {
  const std::u16string key = FolderKeyAscii(normal);
  return foldCase ? foldCase(key) : key;
}

// A full folder path exactly as NormalizeInstallPath writes it: no "..", ".", "/" or doubled
// separator, a drive or share, the trailing "\".
bool InNormalForm(std::u16string_view path) {
  const TInstallPath normal = NormalizeInstallPath(path);
  return normal.ok() && normal.path == path;
}

}  // namespace

std::u16string ProductIdentity() {
  return std::u16string(config::ModelID.empty() ? config::ProgramName : config::ModelID);
}

std::u16string ConfiguredExecutable() {
  std::u16string name(config::ExecutableTemplate);
  const size_t at = tvr::FindNoCaseAscii(name, u"%installdir%");
  if (at != std::u16string::npos) name.erase(0, at + std::u16string_view(u"%installdir%").size());
  while (!name.empty() && name.front() == u'\\') name.erase(0, 1);
  return name;
}

std::string FormatManifest(const TInstallManifest& m) {
  std::string text(kHeader);
  text += "\nproduct\t" + tvr::Utf16ToUtf8(m.product);
  text += "\nversion\t" + tvr::Utf16ToUtf8(m.version);
  text += std::string("\nkind\t") + (m.kind == TInstallSupport::AllUser ? "allusers" : "user");
  text += "\nfolder\t" + tvr::Utf16ToUtf8(m.folder);
  for (const TManifestFile& f : m.files) {
    text += "\nfile\t" + std::to_string(f.size) + "\t" + tvr::Sha256Hex(f.sha256) + "\t" + tvr::Utf16ToUtf8(f.path);
  }
  for (const std::u16string& folder : m.folders) text += "\ndir\t" + tvr::Utf16ToUtf8(folder);
  for (const std::u16string& parent : m.parents) text += "\nparent\t" + tvr::Utf16ToUtf8(parent);
  for (const std::u16string& parent : m.dataParents) text += "\ndataparent\t" + tvr::Utf16ToUtf8(parent);
  text += "\n";
  text += "end\t" + Hex8(Crc32Of(text)) + "\n";
  return text;
}

std::optional<TInstallManifest> ParseManifest(std::string_view text, std::u16string* why) {
  // The last line seals everything before it.
  if (text.size() < 2 || text.back() != '\n') return Damaged(why, u"it is cut short");
  const size_t endLine = text.rfind('\n', text.size() - 2);
  if (endLine == std::string_view::npos) return Damaged(why, u"it is cut short");
  const std::string_view body = text.substr(0, endLine + 1);
  const std::vector<std::string_view> end = Fields(text.substr(endLine + 1, text.size() - endLine - 2));
  const auto sealed = end.size() == 2 && end[0] == "end" ? ParseNumber(end[1], 16) : std::nullopt;
  if (!sealed || end[1].size() != 8) return Damaged(why, u"it is cut short");
  if (*sealed != Crc32Of(body)) return Damaged(why, u"its checksum does not match its text");

  TInstallManifest m;
  bool header = false, crc32Files = false, product = false, version = false, kind = false, folder = false;
  size_t start = 0;
  while (start < body.size()) {
    const size_t stop = body.find('\n', start);
    const std::string_view line = body.substr(start, stop - start);
    start = stop + 1;
    const std::vector<std::string_view> f = Fields(line);
    if (!header) {
      if (line != kHeader && line != kHeaderCrc32) {
        return Damaged(why, u"it is not an install manifest of a version this program reads");
      }
      header = true;
      crc32Files = line == kHeaderCrc32;
    } else if (f.size() == 2 && f[0] == "product") {
      m.product = tvr::Utf8ToUtf16(f[1]);
      product = true;
    } else if (f.size() == 2 && f[0] == "version") {
      m.version = tvr::Utf8ToUtf16(f[1]);
      version = true;
    } else if (f.size() == 2 && f[0] == "kind" && (f[1] == "user" || f[1] == "allusers")) {
      m.kind = f[1] == "user" ? TInstallSupport::ThisUser : TInstallSupport::AllUser;
      kind = true;
    } else if (f.size() == 2 && f[0] == "folder") {
      m.folder = tvr::Utf8ToUtf16(f[1]);
      folder = true;
    } else if (f.size() == 4 && f[0] == "file") {
      const auto size = ParseNumber(f[1], 10);
      const std::u16string path = tvr::Utf8ToUtf16(f[3]);
      TManifestFile file{path, size.value_or(0)};
      const bool checksum = crc32Files ? ParseCrc32(f[2], file) : ParseSha256(f[2], file);
      if (!size || !checksum || !InsideFolder(path)) return Damaged(why, u"a file line cannot be read");
      m.files.push_back(file);
    } else if (f.size() == 2 && f[0] == "dir") {
      const std::u16string path = tvr::Utf8ToUtf16(f[1]);
      if (!InsideFolder(path)) return Damaged(why, u"a dir line cannot be read");
      m.folders.push_back(path);
    } else if (f.size() == 2 && (f[0] == "parent" || f[0] == "dataparent")) {
      const std::u16string path = tvr::Utf8ToUtf16(f[1]);
      if (!InNormalForm(path)) return Damaged(why, u"a parent line cannot be read");
      (f[0] == "parent" ? m.parents : m.dataParents).push_back(path);
    } else {
      return Damaged(why, u"a line cannot be read");
    }
  }
  if (!product || !version || !kind || !folder) return Damaged(why, u"a field is missing");
  const TInstallPath made = NormalizeInstallPath(m.folder);
  for (const std::u16string& parent : m.parents) {
    if (!made.ok() || !LiesBelow(made.path, parent)) return Damaged(why, u"a parent line names no folder above the install folder");
  }
  return m;
}

TFolderVerdict JudgeInstallFolder(std::u16string_view folder, const TFolderLook& look, const TFoldCaseFn& foldCase,
                                  TInstallSupport kind) {
  const TInstallPath normal = NormalizeInstallPath(folder);
  if (!normal.ok()) return {TFolderHolds::SomethingElse, u"it is not a folder path: " + std::u16string(folder)};
  if (!look.exists) return {TFolderHolds::Nothing, {}};
  if (look.empty) return {TFolderHolds::NoEntries, {}};
  if (look.manifestUnreadable) return {TFolderHolds::SomethingElse, u"its install manifest cannot be read"};
  if (look.manifest) {
    std::u16string why;
    const std::optional<TInstallManifest> manifest = ParseManifest(*look.manifest, &why);
    if (!manifest) return {TFolderHolds::SomethingElse, u"its install manifest is damaged: " + why};
    if (manifest->product != ProductIdentity()) {
      return {TFolderHolds::SomethingElse, u"it holds another product (" + manifest->product + u")"};
    }
    if (!SameInstallFolder(manifest->folder, normal.path, foldCase)) {
      return {TFolderHolds::SomethingElse, u"its installation was made for another folder (" + manifest->folder + u")"};
    }
    if (kind != TInstallSupport::Both && manifest->kind != kind) {
      return {TFolderHolds::SomethingElse, manifest->kind == TInstallSupport::AllUser
                                               ? u"its installation was made for all users, the record is this user's"
                                               : u"its installation was made for one user, the record is the all-users one"};
    }
    return {TFolderHolds::OurInstallation, {}};
  }
  // Installed before manifests existed.
  if (look.hasUninstaller && look.hasExecutable) return {TFolderHolds::OurInstallation, {}};
  return {TFolderHolds::SomethingElse, u"it holds no installation of " + std::u16string(config::CompleteName)};
}

TManifestRemoval::TManifestRemoval(const TInstallManifest& manifest, TFoldCaseFn foldCase)
    : TManifestRemoval(PathsOf(manifest.files), manifest.folders, std::move(foldCase)) {}

TManifestRemoval TManifestRemoval::BeforeManifests(TFoldCaseFn foldCase) {
  return TManifestRemoval({std::u16string(kUninstallExe), ConfiguredExecutable()}, {}, std::move(foldCase));
}

TManifestRemoval::TManifestRemoval(const std::vector<std::u16string>& files, const std::vector<std::u16string>& folders,
                                   TFoldCaseFn foldCase)
    : fold_(std::move(foldCase)) {
  const auto addFoldersOf = [this](std::u16string_view path, bool itself) {
    std::u16string key = Key(path);
    if (!itself) key = tvr::ExtractFileDir(key);
    for (; !key.empty(); key = tvr::ExtractFileDir(key)) folders_.push_back(key);
  };
  for (const std::u16string& file : files) {
    files_.push_back(Key(file));
    addFoldersOf(file, false);
  }
  for (const std::u16string& folder : folders) addFoldersOf(folder, true);
  for (auto* list : {&files_, &folders_}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
}

std::u16string TManifestRemoval::Key(std::u16string_view path) const {
  std::u16string key = tvr::ExcludeTrailingPathDelimiter(path);
  return fold_ ? fold_(key) : tvr::UpperAscii(key);
}

TManifestRemoval::TAction TManifestRemoval::ForEntry(std::u16string_view relativePath, bool isFolder, bool isLink) const {
  if (isLink) return TAction::Keep;
  const std::vector<std::u16string>& list = isFolder ? folders_ : files_;
  if (!std::binary_search(list.begin(), list.end(), Key(relativePath))) return TAction::Keep;
  return isFolder ? TAction::Enter : TAction::Delete;
}

bool LiesBelow(std::u16string_view folder, std::u16string_view above) {
  const std::u16string inner = FolderKeyAscii(folder), outer = FolderKeyAscii(above);
  return !outer.empty() && inner.size() > outer.size() + 1 && tvr::StartsWith(inner, outer) && inner[outer.size()] == u'\\';
}

std::vector<std::u16string> MadeParentsToRemove(const TInstallManifest& manifest, std::u16string_view dataFolder) {
  std::vector<std::u16string> folders = manifest.parents;
  const TInstallPath data = NormalizeInstallPath(dataFolder);
  for (const std::u16string& parent : manifest.dataParents) {
    if (data.ok() && LiesBelow(data.path, parent)) folders.push_back(parent);
  }
  std::vector<std::u16string> unique;
  for (const std::u16string& folder : folders) {
    const auto same = [&](const std::u16string& other) { return FolderKeyAscii(other) == FolderKeyAscii(folder); };
    if (std::none_of(unique.begin(), unique.end(), same)) unique.push_back(folder);
  }
  // Innermost first: a folder goes before the one that holds it.
  std::stable_sort(unique.begin(), unique.end(),
                   [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
  return unique;
}

bool SameInstallFolder(std::u16string_view a, std::u16string_view b, const TFoldCaseFn& foldCase) {
  const TInstallPath left = NormalizeInstallPath(a), right = NormalizeInstallPath(b);
  return left.ok() && right.ok() && FoldedKey(left.path, foldCase) == FoldedKey(right.path, foldCase);
}

}  // namespace setup
