#include "setup/InstallFolder.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/FolderHandle_win.h"
#include "system/Handle_win.h"
#include "system/PathTemplates.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace setup {
namespace {

// A manifest lists one line per file; anything this large is not one of ours.
constexpr DWORD kManifestLimit = 64u << 20;

std::optional<std::string> ReadWhole(HANDLE file) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size) || size.QuadPart > kManifestLimit) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!bytes.empty() &&
      (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())) {
    return std::nullopt;
  }
  return bytes;
}

// A plain file of that name in the folder (no folder, no link).
bool HasFile(const tvr::TFolderHandle& folder, std::u16string_view name) {
  const std::optional<tvr::TFolderEntry> entry = folder.Find(name);
  return entry && !entry->IsFolder() && !entry->IsLink();
}

// What the folder holds, read through its handle: a judgement made on the very folder that a
// removal then deletes from.
TFolderLook LookThrough(const tvr::TFolderHandle& folder) {
  TFolderLook look;
  look.exists = true;
  look.empty = folder.List().empty();
  if (const std::optional<tvr::TFolderEntry> manifest = folder.Find(kInstallManifestName)) {
    const tvr::UniqueFileHandle file = folder.OpenFileForReading(*manifest);
    look.manifest = file ? ReadWhole(file.get()) : std::nullopt;
    look.manifestUnreadable = !look.manifest;
  }
  look.hasUninstaller = HasFile(folder, kUninstallExe);
  look.hasExecutable = HasFile(folder, ConfiguredExecutable());
  return look;
}

// The folder opened for a judgement, or the verdict when it cannot be.
std::optional<TFolderVerdict> OpenForJudgement(const std::u16string& folder, const std::u16string& madeFor,
                                               tvr::TFolderHandle& opened) {
  const TInstallPath normal = NormalizeInstallPath(folder);
  if (!normal.ok()) return JudgeInstallFolder(folder, {});
  tvr::TFolderHandle::TOpen result;
  opened = tvr::TFolderHandle::Open(tvr::ExcludeTrailingPathDelimiter(normal.path), result);
  switch (result) {
    case tvr::TFolderHandle::TOpen::Opened: return std::nullopt;
    case tvr::TFolderHandle::TOpen::Missing: return JudgeInstallFolder(madeFor, {});
    case tvr::TFolderHandle::TOpen::NotAFolder: return TFolderVerdict{TFolderHolds::SomethingElse, u"it is a file, not a folder"};
    // Removing a link removes the link alone: the installation it leads to would stay.
    case tvr::TFolderHandle::TOpen::Link:
      return TFolderVerdict{TFolderHolds::SomethingElse, u"it is a link to another folder"};
    case tvr::TFolderHandle::TOpen::Redirected:
      return TFolderVerdict{TFolderHolds::SomethingElse, u"a link above it leads there from elsewhere"};
    case tvr::TFolderHandle::TOpen::Failed: break;
  }
  return TFolderVerdict{TFolderHolds::SomethingElse, u"it cannot be read"};
}

// Deletes below folder what rule says is ours; relative is folder's path below the install
// folder ("" at its root), shown the path the result names.
void RemoveListed(const tvr::TFolderHandle& folder, const std::u16string& relative, const std::u16string& shown,
                  const TManifestRemoval& rule, tvr::TRemovalResult& result) {
  const std::u16string manifest = tvr::FoldPathCase(kInstallManifestName);
  for (const tvr::TFolderEntry& entry : folder.List()) {
    if (relative.empty() && tvr::FoldPathCase(entry.name) == manifest) continue;  // the caller's, last
    const std::u16string path = shown + u"\\" + entry.name;
    const std::u16string below = relative.empty() ? entry.name : relative + u"\\" + entry.name;
    switch (rule.ForEntry(below, entry.IsFolder(), entry.IsLink())) {
      case TManifestRemoval::TAction::Keep: result.kept.push_back(path); break;
      case TManifestRemoval::TAction::Delete:
        if (folder.Delete(entry)) {
          ++result.removedFiles;
        } else if (!folder.Gone(entry)) {
          result.failed.push_back(path);
        }
        break;
      case TManifestRemoval::TAction::Enter: {
        const size_t left = result.kept.size() + result.failed.size();
        bool marked = false;
        if (const tvr::TFolderHandle child = folder.OpenFolder(entry)) {
          RemoveListed(child, below, path, rule, result);
          // A folder of ours goes once it became empty; one that holds what stayed stays.
          marked = result.kept.size() + result.failed.size() == left && child.MarkForDeletion();
        } else {
          result.failed.push_back(path);  // no longer the folder the listing showed
        }
        if (marked && !folder.Gone(entry)) result.failed.push_back(path);
        break;
      }
    }
  }
}

// The plain files below folder that rule says are ours (the manifest at the root excepted), each
// with its folder held open; folders entered as RemoveListed enters them.
void CollectListedFiles(const std::shared_ptr<const tvr::TFolderHandle>& folder, const std::u16string& relative,
                        const TManifestRemoval& rule, std::vector<tvr::TFileInFolder>& files) {
  const std::u16string manifest = tvr::FoldPathCase(kInstallManifestName);
  for (const tvr::TFolderEntry& entry : folder->List()) {
    if (relative.empty() && tvr::FoldPathCase(entry.name) == manifest) continue;
    const std::u16string below = relative.empty() ? entry.name : relative + u"\\" + entry.name;
    switch (rule.ForEntry(below, entry.IsFolder(), entry.IsLink())) {
      case TManifestRemoval::TAction::Keep: break;
      case TManifestRemoval::TAction::Delete:
        if (!entry.IsFolder() && !entry.IsLink()) files.push_back({folder, entry});
        break;
      case TManifestRemoval::TAction::Enter:
        if (tvr::TFolderHandle child = folder->OpenFolder(entry)) {
          CollectListedFiles(std::make_shared<const tvr::TFolderHandle>(std::move(child)), below, rule, files);
        }
        break;
    }
  }
}

std::u16string PublisherFolderOf(std::u16string_view templ) {
  return tvr::ExtractFileDir(tvr::ExcludeTrailingPathDelimiter(tvr::ExpandPathVariables(templ)));
}

}  // namespace

TFolderVerdict CheckInstallFolder(const std::u16string& folder, TInstallSupport kind) {
  return CheckInstallFolderAs(folder, folder, kind);
}

TFolderVerdict CheckInstallFolderAs(const std::u16string& folder, const std::u16string& madeFor, TInstallSupport kind) {
  tvr::TFolderHandle opened;
  if (const std::optional<TFolderVerdict> verdict = OpenForJudgement(folder, madeFor, opened)) return *verdict;
  return JudgeInstallFolder(madeFor, LookThrough(opened), tvr::FoldPathCase, kind);
}

std::optional<TInstallManifest> ReadInstallManifest(const std::u16string& folder, TInstallSupport kind) {
  tvr::TFolderHandle opened;
  if (OpenForJudgement(folder, folder, opened)) return std::nullopt;
  const TFolderLook look = LookThrough(opened);
  if (!look.manifest || JudgeInstallFolder(folder, look, tvr::FoldPathCase, kind).holds != TFolderHolds::OurInstallation) {
    return std::nullopt;
  }
  return ParseManifest(*look.manifest);
}

bool HoldsOurInstallation(const std::u16string& folder) {
  return CheckInstallFolder(folder).holds == TFolderHolds::OurInstallation;
}

void WriteInstallManifest(const std::u16string& folder, const TInstallManifest& manifest) {
  const std::string text = FormatManifest(manifest);
  const std::u16string target =
      tvr::ExtendedPath(tvr::IncludeTrailingPathDelimiter(folder) + std::u16string(kInstallManifestName));
  // Written beside it first and then put in its place: a manifest is either whole or the old one.
  const std::u16string partial = target + u".partial";
  {
    tvr::UniqueFileHandle file(
        ::CreateFileW(tvr::W(partial), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) tvr::ThrowLastError("Cannot write the install manifest " + tvr::Utf16ToUtf8(partial));
    DWORD written = 0;
    if (!::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !::FlushFileBuffers(file.get())) {
      const DWORD error = ::GetLastError();
      file.reset();
      ::DeleteFileW(tvr::W(partial));
      tvr::ThrowSystemError("Cannot write the install manifest " + tvr::Utf16ToUtf8(partial), error);
    }
  }
  if (!::MoveFileExW(tvr::W(partial), tvr::W(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(tvr::W(partial));
    tvr::ThrowSystemError("Cannot write the install manifest " + tvr::Utf16ToUtf8(target), error);
  }
}

std::vector<std::u16string> RefusedFolders() {
  std::vector<std::u16string> folders = tvr::ProtectedFolders();
  for (std::u16string_view templ : {config::InstallRootAll, config::InstallRootUser, config::AppDataTemplate}) {
    const std::u16string publisher = PublisherFolderOf(templ);
    if (!publisher.empty()) folders.push_back(publisher);
  }
  return folders;
}

std::u16string WhyFolderRefused(const std::u16string& folder) {
  return tvr::WhyFolderRemovalRefused(folder, RefusedFolders());
}

unsigned RemovalThreads() { return std::clamp(std::thread::hardware_concurrency(), 2u, 8u); }

tvr::TRemovalResult RemoveInstallation(const std::u16string& folder, const std::u16string& madeFor, TInstallSupport kind,
                                       unsigned threads) {
  tvr::TRemovalResult result;
  result.reason = WhyFolderRefused(folder);
  if (!result.reason.empty()) {
    result.refused = true;
    return result;
  }
  tvr::TFolderHandle root;
  if (const std::optional<TFolderVerdict> verdict = OpenForJudgement(folder, madeFor, root)) {
    if (verdict->holds == TFolderHolds::Nothing) return result;  // already gone
    result.refused = true;
    result.reason = verdict->why;
    return result;
  }
  // Judged again on the folder as it is opened now: what step 1 looked at may have been swapped.
  const TFolderLook look = LookThrough(root);
  const TFolderVerdict verdict = JudgeInstallFolder(madeFor, look, tvr::FoldPathCase, kind);
  if (verdict.holds == TFolderHolds::SomethingElse) {
    result.refused = true;
    result.reason = verdict.why;
    return result;
  }
  const std::optional<TInstallManifest> manifest = look.manifest ? ParseManifest(*look.manifest) : std::nullopt;
  const TManifestRemoval rule =
      manifest ? TManifestRemoval(*manifest, tvr::FoldPathCase) : TManifestRemoval::BeforeManifests(tvr::FoldPathCase);
  const std::u16string shown = tvr::ExcludeTrailingPathDelimiter(NormalizeInstallPath(folder).path);
  if (threads > 1) {
    // The files first, several at once; the pass below then finds only what stayed, and names it.
    std::vector<tvr::TFileInFolder> files;
    // The root stays this function's: the list borrows it and is gone before it is.
    CollectListedFiles(std::shared_ptr<const tvr::TFolderHandle>(&root, [](const tvr::TFolderHandle*) {}), {}, rule,
                       files);
    result.removedFiles += tvr::DeleteFilesAtOnce(files, threads);
  }
  RemoveListed(root, {}, shown, rule, result);
  // The manifest goes last: while a file of ours stays, the folder stays known as ours.
  if (!result.failed.empty()) return result;
  if (const std::optional<tvr::TFolderEntry> entry = root.Find(kInstallManifestName)) {
    if (!root.Delete(*entry)) {
      result.failed.push_back(shown + u"\\" + entry->name);
      return result;
    }
    ++result.removedFiles;
  }
  if (!result.kept.empty()) return result;
  const uint64_t id = tvr::FileIdOf(root.get());
  const bool marked = root.MarkForDeletion();
  const bool empty = root.List().empty();
  root = tvr::TFolderHandle();
  if (marked && tvr::FolderGone(shown, id)) return result;
  if (empty) {
    result.heldEmpty = shown;
  } else {
    result.failed.push_back(shown);
  }
  return result;
}

}  // namespace setup
