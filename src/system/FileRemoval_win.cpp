#include "system/FileRemoval_win.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "system/FileRemoval.h"
#include "system/FolderHandle_win.h"
#include "system/Handle_win.h"
#include "system/ShellFolders_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

// Where the system cannot name a known folder (Wine names no FOLDERID_UserProgramFiles), the
// place Windows gives it: the folder is protected all the same.
std::u16string KnownFolderOrDefault(const KNOWNFOLDERID& id) {
  const std::u16string named = KnownFolderPath(id, KF_FLAG_DONT_VERIFY);
  if (!named.empty()) return named;
  const std::u16string local = KnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY);
  if (local.empty()) return {};
  if (id == FOLDERID_UserProgramFiles) return local + u"\\Programs";
  if (id == FOLDERID_UserProgramFilesCommon) return local + u"\\Programs\\Common";
  return {};
}

std::u16string EnvironmentValue(const wchar_t* name) {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = ::GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
  // When the buffer is too small the call returns the size it needs, so a length at or above the
  // limit means no usable text. Such a value is treated as unset.
  return length > 0 && length < MAX_PATH * 2 ? FromW(buffer, length) : std::u16string();
}

// Expands 8.3 short names ("C:\PROGRA~1") of an existing path.
std::u16string LongPath(const std::u16string& path) {
  // Extended paths run to about 32,767 characters, so this size leaves room for the terminator.
  std::u16string buffer(32768, u'\0');
  const DWORD length = ::GetLongPathNameW(W(path), W(buffer.data()), static_cast<DWORD>(buffer.size()));
  // The call fails for a path that does not exist; the caller then goes on with the spelling it
  // passed.
  if (length == 0 || length >= buffer.size()) return path;
  buffer.resize(length);
  return buffer;
}

// The real location of the folder's parent (links in parent components resolved) joined with
// the folder's own name, which is not followed; empty when the parent cannot be opened.
std::u16string ResolvedLocation(const std::u16string& folder) {
  // With the trailing separator left on, the last component would be empty and the folder would
  // have no name to join back.
  const std::u16string trimmed = ExcludeTrailingPathDelimiter(folder);
  const std::u16string parent = ExtractFileDir(trimmed);
  const std::u16string name = ExtractFileName(trimmed);
  if (parent.empty() || name.empty() || parent == trimmed) return {};
  // FILE_FLAG_BACKUP_SEMANTICS is required to open a directory. FILE_FLAG_OPEN_REPARSE_POINT is
  // left out on purpose here: the open has to follow links so that the handle refers to the real
  // parent.
  UniqueFileHandle handle(::CreateFileW(W(IncludeTrailingPathDelimiter(parent)), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return {};
  std::u16string buffer(32768, u'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(handle.get(), W(buffer.data()), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= buffer.size()) return {};
  buffer.resize(length);
  // If C:\link is a junction to D:\Data, then C:\link\App comes out as \\?\D:\Data\App. The name
  // is only appended as text, so a folder that is itself a link keeps its own location.
  return IncludeTrailingPathDelimiter(buffer) + name;
}

// Canonical spelling: "\" separators, no doubled ones, no trailing dots or spaces.
std::u16string FullPath(const std::u16string& path) {
  std::u16string buffer(32768, u'\0');
  const DWORD length = ::GetFullPathNameW(W(path), static_cast<DWORD>(buffer.size()), W(buffer.data()), nullptr);
  if (length == 0 || length >= buffer.size()) return path;
  buffer.resize(length);
  return buffer;
}

// Undoes ExtendedPath for paths that are reported back: \\?\UNC\srv\data\x becomes \\srv\data\x
// and \\?\C:\x becomes C:\x.
std::u16string Plain(const std::u16string& extended) {
  if (StartsWith(extended, u"\\\\?\\UNC\\")) return u"\\\\" + extended.substr(8);
  if (StartsWith(extended, u"\\\\?\\")) return extended.substr(4);
  return extended;
}

// Removes what folder holds (shown is its path for the report), except an entry named skip
// (letter case ignored). Everything is opened relative to the folder's handle: a folder swapped
// for a link meanwhile is never entered, a link is deleted as a link.
void RemoveContents(const TFolderHandle& folder, const std::u16string& shown, TRemovalResult& result,
                    std::u16string_view skip = {}) {
  const std::u16string skipped = FoldPathCase(skip);
  for (const TFolderEntry& entry : folder.List()) {
    if (!skip.empty() && FoldPathCase(entry.name) == skipped) continue;
    const std::u16string path = shown + u"\\" + entry.name;
    bool removed = false;
    if (entry.IsFolder()) {
      bool marked = false;
      if (const TFolderHandle child = folder.OpenFolder(entry)) {
        RemoveContents(child, path, result);
        marked = child.MarkForDeletion();
      }
      removed = marked && folder.Gone(entry);
    } else {
      removed = folder.Delete(entry);
    }
    if (removed && !(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) ++result.removedFiles;
    // What is gone by now (another program removed it) is not left behind.
    if (!removed && folder.Find(entry.name)) result.failed.push_back(path);
  }
}

void RemoveEmptyBelow(const TFolderHandle& folder) {
  for (const TFolderEntry& entry : folder.List()) {
    if (!entry.IsFolder()) continue;
    bool marked = false;
    if (const TFolderHandle child = folder.OpenFolder(entry)) {
      RemoveEmptyBelow(child);
      marked = child.List().empty() && child.MarkForDeletion();
    }
    if (marked) folder.Gone(entry);
  }
}

}  // namespace

std::u16string ExtendedPath(const std::u16string& path) {
  // This test must precede the next one, because an extended path also begins with two backslashes
  // and would be prefixed twice.
  if (StartsWith(path, u"\\\\?\\")) return path;
  if (StartsWith(path, u"\\\\")) return u"\\\\?\\UNC\\" + path.substr(2);
  // The prefix switches off path parsing in Windows, so the input must already be absolute, with
  // backslashes and without "." or ".." segments.
  return u"\\\\?\\" + path;
}

std::u16string FoldPathCase(std::u16string_view text) {
  // LCMapStringEx rejects a source length of zero, so empty text is answered here.
  if (text.empty()) return {};
  // The spare room allows for a mapping that returns more characters than it was given.
  std::u16string folded(text.size() * 2 + 2, u'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, W(std::u16string(text)),
                                     static_cast<int>(text.size()), W(folded.data()), static_cast<int>(folded.size()),
                                     nullptr, nullptr, 0);
  // If the system mapping fails, at least the ASCII letters are folded.
  if (length <= 0) return UpperAscii(text);
  folded.resize(static_cast<size_t>(length));
  return folded;
}

std::vector<std::u16string> ProtectedFolders() {
  std::vector<std::u16string> folders;
  auto add = [&folders](const std::u16string& folder) {
    if (!folder.empty()) folders.push_back(folder);
  };
  wchar_t windows[MAX_PATH + 1];
  const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
  if (length > 0 && length <= MAX_PATH) add(FromW(windows, length));
  // Every known folder of the system and of the user: an uninstall record or an install path
  // that names one (or a folder above one) must never cost the user its contents.
  static const KNOWNFOLDERID* const kKnown[] = {
      &FOLDERID_Windows, &FOLDERID_System, &FOLDERID_SystemX86, &FOLDERID_Fonts, &FOLDERID_ResourceDir,
      &FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX64, &FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesCommon,
      &FOLDERID_ProgramFilesCommonX64, &FOLDERID_ProgramFilesCommonX86, &FOLDERID_ProgramData, &FOLDERID_UserProfiles,
      &FOLDERID_Profile, &FOLDERID_Desktop, &FOLDERID_Documents, &FOLDERID_Downloads, &FOLDERID_Music,
      &FOLDERID_Pictures, &FOLDERID_Videos, &FOLDERID_Favorites, &FOLDERID_Links, &FOLDERID_SavedGames,
      &FOLDERID_Contacts, &FOLDERID_SavedSearches, &FOLDERID_Objects3D, &FOLDERID_SkyDrive, &FOLDERID_RoamingAppData,
      &FOLDERID_LocalAppData, &FOLDERID_LocalAppDataLow, &FOLDERID_UserProgramFiles, &FOLDERID_UserProgramFilesCommon,
      &FOLDERID_InternetCache, &FOLDERID_Cookies, &FOLDERID_History, &FOLDERID_Recent, &FOLDERID_SendTo,
      &FOLDERID_Templates, &FOLDERID_NetHood, &FOLDERID_PrintHood, &FOLDERID_CDBurning, &FOLDERID_StartMenu,
      &FOLDERID_Programs, &FOLDERID_Startup, &FOLDERID_AdminTools, &FOLDERID_QuickLaunch, &FOLDERID_Public,
      &FOLDERID_PublicDesktop, &FOLDERID_PublicDocuments, &FOLDERID_PublicDownloads, &FOLDERID_PublicMusic,
      &FOLDERID_PublicPictures, &FOLDERID_PublicVideos, &FOLDERID_CommonStartMenu, &FOLDERID_CommonPrograms,
      &FOLDERID_CommonStartup, &FOLDERID_CommonAdminTools, &FOLDERID_CommonTemplates, &FOLDERID_CommonOEMLinks,
  };
  for (const KNOWNFOLDERID* id : kKnown) add(KnownFolderOrDefault(*id));
  wchar_t temp[MAX_PATH + 1];
  const DWORD tempLength = ::GetTempPathW(MAX_PATH + 1, temp);
  if (tempLength > 0 && tempLength <= MAX_PATH) add(FromW(temp, tempLength));
  // The environment can only add folders to protect, never take one away.
  for (const wchar_t* name : {L"SystemRoot", L"windir", L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432",
                              L"CommonProgramFiles", L"CommonProgramFiles(x86)", L"CommonProgramW6432",
                              L"ProgramData", L"ALLUSERSPROFILE", L"PUBLIC", L"USERPROFILE", L"APPDATA",
                              L"LOCALAPPDATA", L"TEMP", L"TMP", L"OneDrive"}) {
    add(EnvironmentValue(name));
  }
  return folders;
}

std::vector<std::u16string> UserFolders() {
  std::vector<std::u16string> folders;
  for (const KNOWNFOLDERID* id :
       {&FOLDERID_UserProfiles, &FOLDERID_Profile, &FOLDERID_LocalAppData, &FOLDERID_RoamingAppData,
        &FOLDERID_LocalAppDataLow, &FOLDERID_Desktop, &FOLDERID_Documents, &FOLDERID_Downloads, &FOLDERID_Music,
        &FOLDERID_Pictures, &FOLDERID_Videos, &FOLDERID_UserProgramFiles, &FOLDERID_SavedGames, &FOLDERID_SkyDrive}) {
    const std::u16string folder = KnownFolderOrDefault(*id);
    if (!folder.empty()) folders.push_back(folder);
  }
  wchar_t temp[MAX_PATH + 1];
  const DWORD tempLength = ::GetTempPathW(MAX_PATH + 1, temp);
  if (tempLength > 0 && tempLength <= MAX_PATH) folders.push_back(FromW(temp, tempLength));
  for (const wchar_t* name : {L"USERPROFILE", L"APPDATA", L"LOCALAPPDATA", L"TEMP", L"TMP", L"OneDrive"}) {
    const std::u16string folder = EnvironmentValue(name);
    if (!folder.empty()) folders.push_back(folder);
  }
  return folders;
}

std::u16string WhyFolderRemovalRefused(const std::u16string& folder) {
  return WhyFolderRemovalRefused(folder, ProtectedFolders());
}

std::u16string WhyFolderRemovalRefused(const std::u16string& folder, const std::vector<std::u16string>& protectedFolders) {
  // A text that names no folder as it is ("C:", " C:", "\\.\C:") is refused as it is: resolving
  // it first would turn it into some folder (the drive's current one, or its root).
  if (!NormalizeFolderPath(folder)) return *WhyRemovalRefused(folder, {});
  std::vector<std::u16string> guarded;
  for (const std::u16string& entry : protectedFolders) guarded.push_back(FoldPathCase(LongPath(entry)));
  if (const auto why = WhyRemovalRefused(FoldPathCase(LongPath(folder)), guarded)) return *why;
  const std::u16string resolved = ResolvedLocation(folder);
  if (!resolved.empty()) {
    if (const auto why = WhyRemovalRefused(FoldPathCase(LongPath(resolved)), guarded)) return *why;
  }
  return {};
}

TRemovalResult RemoveFolderTree(const std::u16string& folder) { return RemoveFolderTree(folder, ProtectedFolders()); }

TRemovalResult RemoveFolderTree(const std::u16string& folder, const std::vector<std::u16string>& protectedFolders,
                                std::u16string_view lastFile) {
  TRemovalResult result;
  result.reason = WhyFolderRemovalRefused(folder, protectedFolders);
  if (!result.reason.empty()) {
    result.refused = true;
    return result;
  }
  const std::u16string full = FullPath(folder);
  TFolderHandle::TOpen opened;
  TFolderHandle root = TFolderHandle::Open(full, opened);
  switch (opened) {
    case TFolderHandle::TOpen::Missing: return result;  // already gone
    case TFolderHandle::TOpen::Link:
      result.refused = true;
      result.reason = u"a link to another folder: " + folder;
      return result;
    case TFolderHandle::TOpen::Redirected:
      result.refused = true;
      result.reason = u"reached through a link from elsewhere: " + folder;
      return result;
    case TFolderHandle::TOpen::NotAFolder:
      result.refused = true;
      result.reason = u"not a folder: " + folder;
      return result;
    case TFolderHandle::TOpen::Failed:
      result.failed.push_back(Plain(ExcludeTrailingPathDelimiter(folder)));
      return result;
    case TFolderHandle::TOpen::Opened: break;
  }
  const std::u16string shown = Plain(ExcludeTrailingPathDelimiter(full));
  const uint64_t id = FileIdOf(root.get());
  RemoveFolderTree(root, shown, result, lastFile);
  root = TFolderHandle();
  // The folder goes as its handle closes: asked again, not assumed.
  if (result.failed.empty() && !FolderGone(full, id)) result.failed.push_back(shown);
  return result;
}

size_t DeleteFilesAtOnce(const std::vector<TFileInFolder>& files, unsigned threads) {
  std::atomic<size_t> next{0};
  std::atomic<size_t> deleted{0};
  const auto work = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      if (files[i].folder->Delete(files[i].entry)) ++deleted;
    }
  };
  std::vector<std::thread> workers;
  const size_t count = std::min<size_t>(threads, files.size() / 16 + 1);
  for (size_t i = 1; i < count; ++i) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those that started, and this one, do it all
    }
  }
  work();
  for (std::thread& worker : workers) worker.join();
  return deleted;
}

bool FolderGone(const std::u16string& folder, uint64_t id) {
  TFolderHandle::TOpen opened;
  const TFolderHandle again = TFolderHandle::Open(folder, opened);
  return !again || (id != 0 && FileIdOf(again.get()) != id);
}

void RemoveFolderTree(const TFolderHandle& folder, const std::u16string& shown, TRemovalResult& result,
                      std::u16string_view lastFile) {
  RemoveContents(folder, shown, result, lastFile);
  if (!lastFile.empty()) {
    if (const std::optional<TFolderEntry> last = folder.Find(lastFile)) {
      if (!result.failed.empty()) return;  // kept: it still describes what is left
      if (!folder.Delete(*last)) {
        result.failed.push_back(shown + u"\\" + last->name);
        return;
      }
      ++result.removedFiles;
    }
  }
  if (!folder.MarkForDeletion() && result.failed.empty()) result.failed.push_back(shown);
}

bool RemoveEmptyFolder(const std::u16string& folder) {
  if (!WhyFolderRemovalRefused(folder).empty()) return false;
  const std::u16string full = FullPath(folder);
  uint64_t id = 0;
  {
    TFolderHandle::TOpen opened;
    const TFolderHandle handle = TFolderHandle::Open(full, opened);
    if (!handle || !handle.List().empty() || !handle.MarkForDeletion()) return false;
    id = FileIdOf(handle.get());
  }
  return FolderGone(full, id);
}

void RemoveEmptyFolders(const std::u16string& folder) {
  if (!WhyFolderRemovalRefused(folder).empty()) return;
  {
    TFolderHandle::TOpen opened;
    const TFolderHandle root = TFolderHandle::Open(FullPath(folder), opened);
    if (!root) return;
    RemoveEmptyBelow(root);
  }
  RemoveEmptyFolder(folder);
}

std::vector<std::u16string> RemoveChosenFolders(
    const std::u16string& root, const std::function<bool(const TFolderEntry&, const TFolderHandle&)>& chosen) {
  std::vector<std::u16string> left;
  if (!WhyFolderRemovalRefused(root).empty()) return left;
  TFolderHandle::TOpen opened;
  const TFolderHandle folder = TFolderHandle::Open(FullPath(root), opened);
  if (!folder) return left;
  const std::u16string shown = Plain(ExcludeTrailingPathDelimiter(FullPath(root)));
  for (const TFolderEntry& entry : folder.List()) {
    if (!entry.IsFolder()) continue;
    TRemovalResult result;
    bool marked = false;
    if (const TFolderHandle child = folder.OpenFolder(entry); child && chosen(entry, child)) {
      RemoveFolderTree(child, shown + u"\\" + entry.name, result);
      marked = result.failed.empty();
    } else {
      continue;
    }
    if (!marked || !folder.Gone(entry)) left.push_back(shown + u"\\" + entry.name);
  }
  return left;
}

}  // namespace tvr
