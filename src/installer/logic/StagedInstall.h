#pragma once
// An installation is extracted into a staging folder beside the install folder and switched in
// only when it is complete: the old folder renamed aside, the staged one renamed into place; the
// old one is removed after that, while the rest of the install goes on. These are the decisions
// around that switch (portable); InstallSteps.cpp runs them over the real file system.
//
// Names, beside "C:\Apps\Pelinor Desktop" with the run's token "k3j9x2qa7m":
//   "C:\Apps\Pelinor Desktop.new-k3j9x2qa7m"   the staging folder (hidden)
//   "C:\Apps\Pelinor Desktop.old-k3j9x2qa7m"   the previous installation during the switch
// A run keeps a marker alive while it runs, so that a later run tells the leftovers of a dead run
// (killed, power lost) from the folders of one that is still working.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/logic/InstallManifest.h"

namespace installer {

inline constexpr size_t kRunTokenLength = 10;

enum class TLeftoverKind : uint8_t { Staging, Aside };

// The folder beside installFolder (with or without its trailing separator) for the run's token.
std::u16string StagingFolderFor(std::u16string_view installFolder, std::u16string_view token);
std::u16string AsideFolderFor(std::u16string_view installFolder, std::u16string_view token);

struct TLeftoverName {
  TLeftoverKind kind = TLeftoverKind::Staging;
  std::u16string token;
};

// Whether name, an entry beside the install folder named installName, is a staging or aside folder
// of one of our runs; letter case compared after foldCase (ASCII when none is given).
std::optional<TLeftoverName> ParseLeftoverName(std::u16string_view name, std::u16string_view installName,
                                               const setup::TFoldCaseFn& foldCase = {});

// A staging or aside folder found beside the install folder.
struct TLeftover {
  std::u16string path;
  TLeftoverKind kind = TLeftoverKind::Staging;
  bool ownerAlive = false;                       // the run that made it still runs
  setup::TFolderHolds holds = setup::TFolderHolds::Nothing;  // judged as if it were the install folder
  uint64_t stamp = 0;                            // last change; the newest previous installation wins
};

enum class TRecoveryAction : uint8_t {
  RemoveEmptyInstallFolder,  // an empty install folder gives way to the previous installation
  RenameBack,                // the previous installation goes back into the install folder
  Remove,                    // a leftover of a dead run of ours
  Keep,                      // not ours, or still in use: hands off
};

struct TRecoveryStep {
  TRecoveryAction action = TRecoveryAction::Keep;
  std::u16string path;
  std::u16string why;  // for Keep
};

// What restores a consistent state, in order: an install folder that is missing (or empty) while a
// previous installation of ours stands aside gets it back; every other leftover of a dead run of
// ours goes. A previous installation is kept when the install folder holds something else.
std::vector<TRecoveryStep> PlanRecovery(setup::TFolderHolds installFolder, const std::vector<TLeftover>& leftovers);

// The file system as the switch sees it.
class TSwitchOps {
 public:
  virtual ~TSwitchOps() = default;
  // What folder holds, judged for itself.
  virtual setup::TFolderVerdict Check(const std::u16string& folder) = 0;
  // Why folder must never be replaced as a whole (a system or user folder), or empty text.
  virtual std::u16string WhyRefused(const std::u16string& folder) = 0;
  // The first file below folder that cannot be moved or deleted now (held open), or empty text.
  // It opens every file: the switch asks it only to name the file that made a rename fail.
  virtual std::u16string FileInUse(const std::u16string& folder) = 0;
  // Renames a folder; false with the system's reason when it cannot.
  virtual bool Rename(const std::u16string& from, const std::u16string& to, std::u16string& why) = 0;
  // Removes a folder tree of ours; the first path that stayed, or empty text.
  virtual std::u16string Remove(const std::u16string& folder) = 0;
  virtual void Log(const std::u16string& line) = 0;
};

// Whether the install folder may be replaced by a new installation: new, empty or ours, not a
// refused folder, no file held open. Says why not through ops.Log.
bool CanReplaceInstallFolder(const std::u16string& installFolder, TSwitchOps& ops);

struct TSwitchResult {
  bool switched = false;
  bool createdFolder = false;  // there was no install folder before
  std::u16string aside;        // the previous installation, moved aside: the caller removes it
};

// Puts the complete staged installation in place of installFolder. Before the staged folder is in
// place nothing of the previous installation has changed, or it is put back; after it, the previous
// installation's folder is only removed (by the caller, from result.aside). All three paths without
// trailing separators. No file is opened to look for one held open (step 1 did that): a folder
// cannot be renamed on Windows while a file in it is open, so one opened since makes the move
// aside fail as a whole, and only then is the file looked for, to be named.
TSwitchResult SwitchIn(const std::u16string& installFolder, const std::u16string& staging, const std::u16string& aside,
                       TSwitchOps& ops);

// The console line when the previous installation's folder, set aside by the switch, keeps left
// (the first path that stayed) after its removal.
std::u16string AsideLeftLine(const std::u16string& aside, const std::u16string& left);

// Where a file meant for target lands while the installation is staged: below staging when target
// lies below installFolder (letter case compared after foldCase), unchanged otherwise.
std::u16string StagedTarget(const std::u16string& target, const std::u16string& installFolder,
                            const std::u16string& staging, const setup::TFoldCaseFn& foldCase = {});

// Bytes an installation needs on its volume: every file rounded up to whole clusters, a cluster
// per folder, the manifest, and a margin for what the file system keeps besides.
uint64_t RequiredInstallBytes(const std::vector<uint64_t>& fileSizes, size_t folderCount, uint64_t clusterSize);

// "(!) Not enough disk space: 152 MB needed, 18 MB free" (needed rounded up, free rounded down).
std::u16string DiskSpaceLine(uint64_t needed, uint64_t available);

}  // namespace installer
