#pragma once
// The install manifest, and the one rule about which folders are ours to remove.
//
// The installer writes the manifest "TavsInstall.manifest" at the root of every install folder:
// which product it holds, which version and install kind, the folder it was made for, and every
// file it placed with its size and SHA-256, and every folder it made that may hold no file. A folder is removed, emptied or replaced only when
// JudgeInstallFolder says it holds our installation of this product, made for this very folder.
// An installation made before manifests existed counts as ours when the folder holds both
// "Uninstall.exe" and the configured executable.
//
// Portable: the caller reads the folder (setup/InstallFolder.h does it on Windows).
//
// The text is UTF-8, one record per line, fields separated by a tab (names never hold tabs or
// line breaks), lines ending with LF:
//   TavsInstallManifest<TAB>2          (1: older installations, whose file lines carry CRC-32s)
//   product<TAB>com.tavrinsoft.pelinordesktop
//   version<TAB>1.0.4.0
//   kind<TAB>user                      ("user" or "allusers")
//   folder<TAB>C:\Users\Ann\AppData\Local\Tavrin Software\Pelinor Desktop\   (with its "\")
//   file<TAB><size><TAB><SHA-256, 64 hex digits><TAB><path relative to the folder, "\" separated>
//                                      (in version 1: the CRC-32, 8 hex digits)
//   ...
//   dir<TAB><path relative to the folder>   (optional: a folder the installation made that may hold no file)
//   ...
//   parent<TAB>C:\Users\Ann\AppData\Local\Tavrin Software\   (optional: a folder above the install folder that
//   ...                                 the installation created; normal form, with its "\")
//   dataparent<TAB>C:\Users\Ann\AppData\Roaming\Tavrin Software\   (optional: a folder above the data folder
//   ...                                 that was missing when the installation was made)
//   end<TAB><crc32 of every byte before this line, 8 hex digits>
// A manifest that does not end with a matching "end" line is damaged, and a damaged manifest
// makes its folder not ours. A path that could leave the folder (absolute, a drive, "..", a
// stream, an empty or dotted name, a device name) damages it too, and so does a "parent" line
// that is not in normal form or does not lie above the folder.
//
// A removal takes away a folder above the install folder or the data folder only when a
// "parent" or "dataparent" line names it, and only once it is empty: a manifest without such
// lines (one from before them) proves no such folder was made, and none is removed.
//
// A removal of the installation deletes only what the manifest lists (TManifestRemoval below):
// what the application made at run time, or the user put there, stays.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/logic/InstallerShared.h"
#include "system/Sha256.h"

namespace setup {

inline constexpr std::u16string_view kInstallManifestName = u"TavsInstall.manifest";

struct TManifestFile {
  std::u16string path;  // relative to the install folder, "\" separated
  uint64_t size = 0;
  tvr::Sha256Digest sha256{};
  uint32_t crc32 = 0;    // read from a version 1 manifest only, which has no SHA-256
  bool hasSha256 = true; // false for a version 1 manifest's files
};

struct TInstallManifest {
  std::u16string product;  // ProductIdentity() of the installer that wrote it
  std::u16string version;  // "1.0.4.0"
  TInstallSupport kind = TInstallSupport::ThisUser;  // ThisUser or AllUser
  std::u16string folder;   // the install folder it was made for, in its normal form
  std::vector<TManifestFile> files;
  std::vector<std::u16string> folders;  // "dir" lines: relative, "\" separated
  std::vector<std::u16string> parents;  // "parent" lines: above folder, created by this installation
  std::vector<std::u16string> dataParents;  // "dataparent" lines: above the data folder, missing at install time
};

// This build's product: its app user model id, or its program name when it has none.
std::u16string ProductIdentity();

// The file name of the configured executable inside the install folder ("PelinorDesktop.exe").
std::u16string ConfiguredExecutable();

// The CRC-32 of ZIP archives and of the manifest's seal (and of version 1's files).
uint32_t Crc32Of(std::string_view bytes);

std::string FormatManifest(const TInstallManifest& manifest);
// Nothing when the text is not a whole, undamaged manifest; why (when asked) says what is wrong.
std::optional<TInstallManifest> ParseManifest(std::string_view text, std::u16string* why = nullptr);

// What a folder holds, as far as removing or replacing it goes.
enum class TFolderHolds : uint8_t {
  Nothing,          // the folder does not exist
  NoEntries,        // it exists and is empty
  OurInstallation,  // ours: it may be removed, emptied or replaced
  SomethingElse,    // not ours, or not a folder path at all: hands off
};

// What the platform found in the folder.
struct TFolderLook {
  bool exists = false;
  bool empty = false;
  std::optional<std::string> manifest;  // the manifest's bytes, when the file exists
  bool manifestUnreadable = false;      // the file exists but could not be read
  bool hasUninstaller = false;          // "Uninstall.exe"
  bool hasExecutable = false;           // ConfiguredExecutable()
};

struct TFolderVerdict {
  TFolderHolds holds = TFolderHolds::SomethingElse;
  std::u16string why;  // for SomethingElse: what the folder holds instead, for a console line
};

// Folds the letter case of a normal path for comparison; ASCII only when not given.
using TFoldCaseFn = std::function<std::u16string(std::u16string_view)>;

// Judges folder (any spelling; it is normalised first) from what look found in it. With kind
// AllUser or ThisUser, a manifest of the other kind makes it not ours (Both: either kind).
TFolderVerdict JudgeInstallFolder(std::u16string_view folder, const TFolderLook& look, const TFoldCaseFn& foldCase = {},
                                  TInstallSupport kind = TInstallSupport::Both);

// Which entries below an install folder its removal deletes: the files the manifest lists, the
// folders on their way and those its "dir" lines name (entered, and removed once they are empty),
// nothing else. An installation from before manifests is known by two files only: "Uninstall.exe"
// and the configured executable. A link is never ours. The manifest itself is the caller's, last.
class TManifestRemoval {
 public:
  enum class TAction : uint8_t { Delete, Enter, Keep };

  explicit TManifestRemoval(const TInstallManifest& manifest, TFoldCaseFn foldCase = {});
  static TManifestRemoval BeforeManifests(TFoldCaseFn foldCase = {});

  // For the entry at relativePath ("\" separated) below the install folder.
  TAction ForEntry(std::u16string_view relativePath, bool isFolder, bool isLink) const;

 private:
  TManifestRemoval(const std::vector<std::u16string>& files, const std::vector<std::u16string>& folders,
                   TFoldCaseFn foldCase);
  std::u16string Key(std::u16string_view path) const;
  std::vector<std::u16string> files_, folders_;  // folded, sorted
  TFoldCaseFn fold_;
};

// Whether the folder (a normal path) lies strictly below above (a normal path), ASCII letter case
// ignored. Another drive, the folder itself or a sibling are not.
bool LiesBelow(std::u16string_view folder, std::u16string_view above);

// The folders above the install folder and the data folder that a removal of the installation
// takes away once they are empty, innermost first: the manifest's "parent" lines and those of its
// "dataparent" lines that lie above dataFolder (any spelling; none when it is no folder path).
std::vector<std::u16string> MadeParentsToRemove(const TInstallManifest& manifest, std::u16string_view dataFolder);

// Whether two spellings name the same folder (both normalised, letter case folded). False when
// either is not a valid folder path.
bool SameInstallFolder(std::u16string_view a, std::u16string_view b, const TFoldCaseFn& foldCase = {});

}  // namespace setup
