#pragma once
// Which folders are ours to remove, empty or replace, on the real system; the rule itself and
// the manifest's format are in setup/logic/InstallManifest.h.
//
// Before anything removes, empties or switches an install folder it asks HoldsOurInstallation
// (or CheckInstallFolder, which also says why not). The installer writes the manifest with
// WriteInstallManifest; a staged installation writes it into its staging folder, made for the
// final folder, so that the folder it is switched to holds a manifest made for it.

#include <optional>
#include <string>
#include <vector>

#include "setup/logic/InstallManifest.h"
#include "system/FileRemoval_win.h"

namespace setup {

// What folder (any spelling) holds: reads its manifest, "Uninstall.exe" and the configured
// executable through the folder's handle, and judges them with JudgeInstallFolder (letter case
// folded as the file system does; kind as there). A link given as the folder is SomethingElse.
TFolderVerdict CheckInstallFolder(const std::u16string& folder, TInstallSupport kind = TInstallSupport::Both);
// The same for a folder that stands in for madeFor (a staging folder, or the previous
// installation moved aside during a switch): ours when its manifest was made for madeFor.
TFolderVerdict CheckInstallFolderAs(const std::u16string& folder, const std::u16string& madeFor,
                                    TInstallSupport kind = TInstallSupport::Both);

// The manifest of the installation in folder, when CheckInstallFolder(folder, kind) finds ours
// and it has one (an installation from before manifests has none).
std::optional<TInstallManifest> ReadInstallManifest(const std::u16string& folder,
                                                    TInstallSupport kind = TInstallSupport::Both);

// True only when folder holds our installation of this product, made for this very folder.
bool HoldsOurInstallation(const std::u16string& folder);

// Writes the manifest to kInstallManifestName at the root of folder, replacing one. Raises
// (std::runtime_error with the system's reason) when it cannot be written whole.
void WriteInstallManifest(const std::u16string& folder, const TInstallManifest& manifest);

// The folders that neither an install path nor a removal may be, nor lie above: the system's
// known folders (tvr::ProtectedFolders) and this product's publisher folders ("...\Tavrin
// Software" in the all-users, per-user and data locations).
std::vector<std::u16string> RefusedFolders();

// Why folder must never be installed into or removed as a whole, or empty text.
std::u16string WhyFolderRefused(const std::u16string& folder);

// Removes the installation in folder: judged again through the folder's handle (as
// CheckInstallFolderAs(folder, madeFor, kind)), then the files its manifest lists, the folders
// that became empty, the manifest last (so a removal that leaves a file of ours behind keeps the
// manifest that makes the folder ours for the next try), and the folder when nothing is left.
// What the manifest does not list stays and is named in kept; a folder emptied whole that
// another program keeps (its current folder) is named in heldEmpty, not as a failure. Refuses (nothing touched) what
// WhyFolderRefused refuses and what is not ours. With more than one thread the listed files are
// deleted that many at once before the pass that removes the rest.
tvr::TRemovalResult RemoveInstallation(const std::u16string& folder, const std::u16string& madeFor,
                                       TInstallSupport kind = TInstallSupport::Both, unsigned threads = 1);
inline tvr::TRemovalResult RemoveInstallation(const std::u16string& folder) { return RemoveInstallation(folder, folder); }

// The threads RemoveInstallation is given to remove a whole installation (an uninstall, the
// previous version after an update): one per processor, at least 2 and at most 8.
unsigned RemovalThreads();

}  // namespace setup
