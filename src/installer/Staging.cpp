#include "installer/Staging.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "installer/InstallRecord.h"
#include "installer/InstallSteps.h"
#include "installer/RunMarker.h"
#include "installer/TempFolder.h"
#include "installer/logic/InstallPipeline.h"
#include "installer/logic/StagedInstall.h"
#include "setup/Console.h"
#include "setup/InstallFolder.h"
#include "setup/RunLog.h"
#include "setup/logic/InstallPath.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/Handle_win.h"
#include "system/ProcessExit.h"
#include "system/Random_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

// What this run created, so that a failure (or the wizard's clean-up) removes that and nothing else.
struct TRunLedger {
  std::vector<std::u16string> createdParents;  // outermost first
  std::u16string createdInstallFolder;         // the switch put a folder where there was none
  std::u16string stagingToken;
  bool createdRecord = false;
};

TRunLedger& Ledger() {
  static TRunLedger ledger;
  return ledger;
}

// The install folder as it is compared and named: normal form, no trailing separator.
std::u16string FolderOf(const std::u16string& installFolder) {
  const setup::TInstallPath normal = setup::NormalizeInstallPath(installFolder);
  if (!normal.ok()) {
    throw std::runtime_error(tvr::Utf16ToUtf8(u"Cannot install into " + installFolder + u": it " +
                                              std::u16string(setup::PathProblemText(normal.problem))));
  }
  return tvr::ExcludeTrailingPathDelimiter(normal.path);
}

std::u16string SystemReason(DWORD error) { return tvr::Utf8ToUtf16(tvr::SystemErrorText(error)); }

// What the previous version's manifest does not list (what the application made at run time, the
// user's files) moves on into the new installation, where nothing has its name there; what cannot
// stays in the folder set aside, named on the console.
void CarryOver(const std::u16string& aside, const std::u16string& installFolder,
               const std::vector<std::u16string>& kept) {
  const std::u16string prefix = tvr::IncludeTrailingPathDelimiter(aside);
  for (const std::u16string& path : kept) {
    if (!tvr::StartsWith(tvr::FoldPathCase(path), tvr::FoldPathCase(prefix))) continue;
    const std::u16string relative = path.substr(prefix.size());
    // A link stays where it is: a move by name could move what it leads to instead (Wine does).
    const DWORD attributes = ::GetFileAttributesW(tvr::W(tvr::ExtendedPath(path)));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      setup::ConsoleLog(u"(!) Kept in " + aside + u": " + relative + u" (a link is not moved)");
      continue;
    }
    const std::u16string target = installFolder + u"\\" + relative;
    // Folders of the previous version that the new one lacks are made again for what they held.
    std::u16string parent = installFolder;
    for (const std::u16string& name : tvr::Split(tvr::ExtractFileDir(relative), u'\\')) {
      if (name.empty()) continue;
      parent += u"\\" + name;
      ::CreateDirectoryW(tvr::W(tvr::ExtendedPath(parent)), nullptr);
    }
    if (::MoveFileExW(tvr::W(tvr::ExtendedPath(path)), tvr::W(tvr::ExtendedPath(target)), 0)) {
      setup::Log(u"Kept from the previous version: " + target);
    } else {
      setup::ConsoleLog(u"(!) Kept in " + aside + u": " + relative + u" (" + SystemReason(::GetLastError()) + u")");
    }
  }
  tvr::RemoveEmptyFolders(aside);
}

// What the removal of a previous installation set aside left: carries what its manifest does not
// list over. The first path of ours that stayed, or empty.
std::u16string AfterRemoval(const tvr::TRemovalResult& removal, const std::u16string& aside,
                            const std::u16string& installFolder) {
  if (removal.refused) return removal.reason;
  if (!removal.failed.empty()) return removal.failed.front();
  if (!removal.kept.empty()) CarryOver(aside, installFolder, removal.kept);
  return {};
}

// Removes the previous installation set aside (made for installFolder) as an uninstall would,
// carrying what its manifest does not list over. The first path of ours that stayed, or empty.
std::u16string RemovePrevious(const std::u16string& aside, const std::u16string& installFolder) {
  return AfterRemoval(setup::RemoveInstallation(aside, installFolder), aside, installFolder);
}

// The previous installation that this run's switch set aside, deleted on threads of its own while
// the install goes on (shortcuts, record); finished, under the switch's lock, before the lock
// goes. A run that ends before leaves the folder to the next run's repair, as any leftover.
class AsideRemoval {
 public:
  void Start(const std::u16string& aside, const std::u16string& installFolder) {
    Finish();
    aside_ = aside;
    installFolder_ = installFolder;
    const unsigned threads = setup::RemovalThreads();
    try {
      worker_ = std::thread([this, threads] { Remove(threads); });
    } catch (const std::system_error&) {
      Remove(threads);  // no thread to be had: now, on this one
    }
  }

  // Waits for the deletion, then carries over what the manifest does not list and says what stayed.
  void Finish() {
    if (worker_.joinable()) worker_.join();
    if (aside_.empty()) return;
    const std::u16string aside = std::exchange(aside_, std::u16string());
    const std::u16string left = removal_ ? AfterRemoval(*removal_, aside, installFolder_) : aside;
    removal_.reset();
    if (left.empty()) {
      setup::Log(u"The previous version is removed: " + aside);
    } else {
      setup::ConsoleLog(AsideLeftLine(aside, left));
    }
  }

 private:
  // On the worker: no console, no log (the main thread writes them meanwhile).
  void Remove(unsigned threads) {
    try {
      removal_ = setup::RemoveInstallation(aside_, installFolder_, setup::TInstallSupport::Both, threads);
    } catch (...) {
      removal_.reset();
    }
  }

  std::u16string aside_, installFolder_;
  std::optional<tvr::TRemovalResult> removal_;
  std::thread worker_;
};

AsideRemoval& PreviousRemoval() {
  static AsideRemoval removal;
  return removal;
}

class WindowsSwitchOps final : public TSwitchOps {
 public:
  explicit WindowsSwitchOps(std::u16string installFolder = {}) : installFolder_(std::move(installFolder)) {}

  setup::TFolderVerdict Check(const std::u16string& folder) override { return setup::CheckInstallFolder(folder); }
  std::u16string WhyRefused(const std::u16string& folder) override { return setup::WhyFolderRefused(folder); }

  std::u16string FileInUse(const std::u16string& folder) override {
    return FirstHeld(tvr::ExtendedPath(tvr::ExcludeTrailingPathDelimiter(folder)), folder);
  }

  bool Rename(const std::u16string& from, const std::u16string& to, std::u16string& why) override {
    // No replacing: the target must not exist, whatever another run did meanwhile.
    if (::MoveFileExW(tvr::W(tvr::ExtendedPath(from)), tvr::W(tvr::ExtendedPath(to)), 0)) return true;
    why = SystemReason(::GetLastError());
    return false;
  }

  // The previous installation, set aside: see RemovePrevious.
  std::u16string Remove(const std::u16string& aside) override { return RemovePrevious(aside, installFolder_); }

  void Log(const std::u16string& line) override { setup::ConsoleLog(line); }

 private:
  // A file that another program holds open without letting it be deleted cannot go with its
  // folder: asking for delete access finds it without changing anything. Links are not entered.
  static std::u16string FirstHeld(const std::u16string& extended, const std::u16string& plain) {
    WIN32_FIND_DATAW data;
    tvr::UniqueFindHandle find(::FindFirstFileExW(tvr::W(extended + u"\\*"), FindExInfoBasic, &data,
                                                  FindExSearchNameMatch, nullptr, 0));
    if (!find) return {};
    do {
      const std::u16string name = tvr::FromW(data.cFileName);
      if (name == u"." || name == u"..") continue;
      const std::u16string path = extended + u"\\" + name;
      const std::u16string shown = tvr::ExcludeTrailingPathDelimiter(plain) + u"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        const std::u16string held = FirstHeld(path, shown);
        if (!held.empty()) return held;
        continue;
      }
      tvr::UniqueFileHandle probe(::CreateFileW(tvr::W(path), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (!probe) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return shown;
      }
    } while (::FindNextFileW(find.get(), &data));
    return {};
  }

  std::u16string installFolder_;
};

// Two runs on the same folder take turns for the switch and the record: a mutex named after the
// folder as the file system compares it.
class FolderLock {
 public:
  bool Acquire(const std::u16string& folder) {
    uint64_t hash = 1469598103934665603ull;
    for (const char16_t c : tvr::FoldPathCase(setup::FolderKeyAscii(folder))) {
      hash = (hash ^ c) * 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
    const std::u16string name = u"Global\\TavsInstallFolder-" + tvr::Utf8ToUtf16(hex);
    mutex_.reset(::CreateMutexW(nullptr, FALSE, tvr::W(name)));
    if (!mutex_) {
      setup::ConsoleLog(u"(!) Cannot lock the install folder: " + SystemReason(::GetLastError()));
      return false;
    }
    // A switch takes seconds; one still waited for after minutes belongs to a run that hangs.
    const DWORD waited = ::WaitForSingleObject(mutex_.get(), 5 * 60 * 1000);
    // Abandoned: the run that held it died mid-switch, and the repair under the lock puts that right.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
      owned_ = true;
      return true;
    }
    setup::ConsoleLog(u"(!) Another installer keeps the install folder locked: " + folder);
    mutex_.reset();
    return false;
  }
  void Release() {
    if (owned_) ::ReleaseMutex(mutex_.get());
    owned_ = false;
    mutex_.reset();
  }
  bool Held() const { return owned_; }
  ~FolderLock() { Release(); }

 private:
  tvr::UniqueHandle mutex_;
  bool owned_ = false;
};

FolderLock& SwitchLock() {
  static FolderLock lock;
  return lock;
}

// Creates folder and the missing folders above it, outermost first, and notes in the ledger
// each this run made.
}  // namespace

TInstalledFilesLook::TInstalledFilesLook(const std::u16string& installFolder)
    : taken_(!SwitchLock().Held() && SwitchLock().Acquire(FolderOf(installFolder))),
      held_(taken_ || SwitchLock().Held()) {}

TInstalledFilesLook::~TInstalledFilesLook() {
  if (taken_) SwitchLock().Release();
}

namespace {

void CreateMissing(const std::u16string& folder) {
  std::vector<std::u16string> missing;
  for (std::u16string parent = folder; !parent.empty() && parent.back() != u':' && parent.size() > 2 &&
                                       !tvr::DirectoryExists(parent);
       parent = tvr::ExtractFileDir(parent)) {
    missing.insert(missing.begin(), parent);
  }
  for (const std::u16string& parent : missing) {
    if (!::CreateDirectoryW(tvr::W(tvr::ExtendedPath(parent)), nullptr)) {
      if (::GetLastError() == ERROR_ALREADY_EXISTS) continue;  // made by another program meanwhile
      tvr::ThrowLastError("Cannot create the folder " + tvr::Utf16ToUtf8(parent));
    }
    Ledger().createdParents.push_back(parent);
  }
}

void RemoveCreatedParents() {
  std::vector<std::u16string>& parents = Ledger().createdParents;
  // Innermost first; a folder that is not empty (another run's staging, files put there since)
  // stays, and so do those above it.
  while (!parents.empty() && ::RemoveDirectoryW(tvr::W(tvr::ExtendedPath(parents.back())))) parents.pop_back();
}

bool StagedFilesComplete(const std::u16string& staging, const std::vector<setup::TManifestFile>& files) {
  for (const setup::TManifestFile& file : files) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const std::u16string path = tvr::ExtendedPath(staging + u"\\" + file.path);
    const bool present = ::GetFileAttributesExW(tvr::W(path), GetFileExInfoStandard, &data) &&
                         !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                         ((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) == file.size;
    if (!present) {
      setup::ConsoleLog(u"(!) The staged installation is incomplete: " + file.path);
      return false;
    }
  }
  return true;
}

// A staging folder: made by a run of ours, hidden, under a name of its own; everything in it is ours.
std::u16string DiscardWhole(const std::u16string& staging) {
  const tvr::TRemovalResult removal = tvr::RemoveFolderTree(staging, setup::RefusedFolders());
  if (removal.refused) return removal.reason;
  return removal.failed.empty() ? std::u16string() : removal.failed.front();
}

void ShowFolder(const std::u16string& folder, bool hidden) {
  const std::u16string path = tvr::ExtendedPath(folder);
  const DWORD attributes = ::GetFileAttributesW(tvr::W(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Best effort: some file systems keep no such attribute.
  ::SetFileAttributesW(tvr::W(path), hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace

bool InstallFolderReplaceable(const std::u16string& installFolder) {
  // The default folder and an update's recorded folder meet the 260-character rule as a folder
  // given on the command line or in the wizard does.
  const setup::TInstallPath fits = setup::NormalizeInstallPath(installFolder, LongestInstalledFile());
  if (fits.problem == setup::TPathProblem::TooLong) {
    setup::ConsoleLog(u"(!) The install path \"" + installFolder + u"\" " +
                      std::u16string(setup::PathProblemText(fits.problem)) + u".");
    return false;
  }
  const std::u16string folder = FolderOf(installFolder);
  const TInstalledFilesLook lock(folder);
  if (!lock.Held()) return false;
  // Every file is looked at, the unchanged ones an update takes over too: Windows does not move
  // a folder while any file in it is open, so one held there would only fail the switch later.
  WindowsSwitchOps ops;
  return CanReplaceInstallFolder(folder, ops);
}

bool RepairInterruptedRuns(const std::u16string& installFolder) {
  const std::u16string folder = FolderOf(installFolder);
  const TInstalledFilesLook lock(folder);
  if (!lock.Held()) return false;
  const std::u16string parent = tvr::ExtractFileDir(folder);
  const std::u16string name = tvr::ExtractFileName(folder);
  std::vector<TLeftover> leftovers;
  WIN32_FIND_DATAW data;
  tvr::UniqueFindHandle find(::FindFirstFileExW(tvr::W(tvr::ExtendedPath(parent) + u"\\*"), FindExInfoBasic, &data,
                                                FindExSearchNameMatch, nullptr, 0));
  if (find) {
    do {
      const std::optional<TLeftoverName> leftover = ParseLeftoverName(tvr::FromW(data.cFileName), name, tvr::FoldPathCase);
      if (!leftover) continue;
      TLeftover found;
      found.path = parent + u"\\" + tvr::FromW(data.cFileName);
      found.kind = leftover->kind;
      found.ownerAlive = RunMarkerHeld(leftover->token);
      found.holds = setup::CheckInstallFolderAs(found.path, folder).holds;
      found.stamp = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
      leftovers.push_back(found);
    } while (::FindNextFileW(find.get(), &data));
  }
  bool consistent = true;
  WindowsSwitchOps ops(folder);
  const auto kindOf = [&leftovers](const std::u16string& path) {
    for (const TLeftover& leftover : leftovers)
      if (leftover.path == path) return leftover.kind;
    return TLeftoverKind::Staging;
  };
  for (const TRecoveryStep& step : PlanRecovery(setup::CheckInstallFolder(folder).holds, leftovers)) {
    std::u16string why;
    switch (step.action) {
      case TRecoveryAction::RemoveEmptyInstallFolder:
        ::RemoveDirectoryW(tvr::W(tvr::ExtendedPath(folder)));
        break;
      case TRecoveryAction::RenameBack:
        if (ops.Rename(step.path, folder, why)) {
          ShowFolder(folder, false);
          setup::ConsoleLog(u"(!) The installed version is put back from " + step.path);
        } else {
          setup::ConsoleLog(u"(!) Cannot put the installed version back from " + step.path + u": " + why);
          consistent = false;
        }
        break;
      case TRecoveryAction::Remove: {
        // A staging folder is this program's own to the last file; a previous installation holds
        // what its manifest lists and perhaps more (an empty one, whose manifest went, just goes).
        const std::u16string left = tvr::RemoveEmptyFolder(step.path)               ? std::u16string()
                                    : kindOf(step.path) == TLeftoverKind::Aside ? ops.Remove(step.path)
                                                                                 : DiscardWhole(step.path);
        if (!left.empty()) setup::ConsoleLog(u"(!) Cannot remove " + step.path + u", left by an earlier run: " + left);
        break;
      }
      case TRecoveryAction::Keep:
        break;
    }
  }
  RemoveDeadTempFolders();
  return consistent;
}

std::u16string CreateStagingFolder(const std::u16string& installFolder, const setup::TInstallManifest& manifest) {
  const std::u16string folder = FolderOf(installFolder);
  TRunLedger& ledger = Ledger();
  if (ledger.stagingToken.empty()) {
    ledger.stagingToken = tvr::RandomString(static_cast<int>(kRunTokenLength), tvr::RandomLower | tvr::RandomDigits);
    // Marked before it exists, so that no other run takes it for a leftover.
    HoldRunMarker(ledger.stagingToken);
    // Every normal end of the process: a staging folder that was never switched in goes.
    tvr::AddFinaliser([] {
      if (!StagingFolder.empty()) DiscardStagingFolder(std::exchange(StagingFolder, std::u16string()));
      EndSwitch();
    });
  }
  const std::u16string staging = StagingFolderFor(folder, ledger.stagingToken);
  try {
    CreateMissing(tvr::ExtractFileDir(folder));
    if (!::CreateDirectoryW(tvr::W(tvr::ExtendedPath(staging)), nullptr)) {
      tvr::ThrowLastError("Cannot create the staging folder " + tvr::Utf16ToUtf8(staging));
    }
    ShowFolder(staging, true);
    setup::WriteInstallManifest(staging, manifest);
  } catch (...) {
    DiscardStagingFolder(staging);
    throw;
  }
  return staging;
}

bool CreateFoldersForInstall(const std::u16string& folder) {
  try {
    CreateMissing(tvr::ExcludeTrailingPathDelimiter(folder));
    return tvr::DirectoryExists(folder);
  } catch (const std::exception& e) {
    setup::Log(u"(!) " + tvr::Utf8ToUtf16(e.what()));
    return false;
  }
}

std::vector<std::u16string> ParentsThisInstallationMade(const std::u16string& installFolder,
                                                        const std::optional<setup::TInstallManifest>& previous) {
  const std::u16string folder = FolderOf(installFolder);
  std::vector<std::u16string> made;
  const auto add = [&](const std::u16string& path) {
    const setup::TInstallPath normal = setup::NormalizeInstallPath(path);
    if (!normal.ok() || !setup::LiesBelow(folder, normal.path)) return;
    for (const std::u16string& known : made)
      if (tvr::FoldPathCase(known) == tvr::FoldPathCase(normal.path)) return;
    made.push_back(normal.path);
  };
  for (const std::u16string& parent : Ledger().createdParents) add(parent);
  if (previous) {
    for (const std::u16string& parent : previous->parents) add(parent);
  }
  return made;
}

bool SwitchStagedIn(const std::u16string& installFolder, const std::u16string& staging,
                    const std::vector<setup::TManifestFile>& files) {
  const std::u16string folder = FolderOf(installFolder);
  FolderLock& lock = SwitchLock();
  if (!lock.Acquire(folder)) return false;
  // Another run may have died in its switch while this one was extracting.
  if (!RepairInterruptedRuns(folder) || !StagedFilesComplete(staging, files)) {
    lock.Release();
    return false;
  }
  ShowFolder(staging, false);
  WindowsSwitchOps ops(folder);
  const TSwitchResult result = SwitchIn(folder, staging, AsideFolderFor(folder, Ledger().stagingToken), ops);
  if (!result.switched) {
    ShowFolder(staging, true);
    lock.Release();
    return false;
  }
  if (result.createdFolder) Ledger().createdInstallFolder = folder;
  if (!result.aside.empty()) PreviousRemoval().Start(result.aside, folder);
  return true;
}

void EndSwitch() {
  // What is carried over from the previous version goes into the install folder under the lock.
  PreviousRemoval().Finish();
  SwitchLock().Release();
}

void DiscardStagingFolder(const std::u16string& staging) {
  DiscardWhole(staging);
  RemoveCreatedParents();
}

void NoteRecordCreated() { Ledger().createdRecord = true; }

void RemoveWhatThisRunCreated() {
  if (!StagingFolder.empty()) DiscardStagingFolder(std::exchange(StagingFolder, std::u16string()));
  TRunLedger& ledger = Ledger();
  if (!ledger.createdInstallFolder.empty() && setup::HoldsOurInstallation(ledger.createdInstallFolder)) {
    setup::RemoveInstallation(ledger.createdInstallFolder);
  }
  RemoveCreatedParents();
  if (ledger.createdRecord) {
    try {
      RemoveUninstallRecord();
      ledger.createdRecord = false;
    } catch (const std::exception&) {
    }
  }
}

}  // namespace installer
