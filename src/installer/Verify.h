#pragma once
// --verify and --repair: the installation in the install folder read against its manifest. A
// repair is a staged install of the same version over it: what is missing or different is written
// from the payload, every other file is taken over as it is (installer/UnchangedFiles.h), so it
// keeps its modification time.

#include <string>
#include <vector>

#include "setup/logic/InstallManifest.h"

namespace installer {

enum class TFileState { Missing, Differs };

struct TFileProblem {
  std::u16string path;  // as the manifest lists it
  TFileState state = TFileState::Missing;
};

// The files the manifest lists that are missing below folder, or whose size or content (SHA-256;
// CRC-32 for a version 1 manifest) differs, in the manifest's order. Reads on up to eight threads.
std::vector<TFileProblem> FilesNotAsInstalled(const std::u16string& folder, const setup::TInstallManifest& manifest);

// "(!) Missing: <path>" or "(!) Differs: <path>".
std::u16string ProblemLine(const TFileProblem& problem);

// --verify: a line per file that is missing or differs, then a summary; ends with 0 when every
// file is as installed, InstallationDiffers otherwise, NothingInstalled without an installation,
// Failed when the install folder's lock cannot be had (raises TRunEnd). Reads under that lock.
[[noreturn]] void RunVerify();

// --repair, before the install steps: ends the run (NothingInstalled, or BadArgument for an
// installation of another version; Failed without the install folder's lock) unless this
// installer can repair the installation; logs what the repair restores.
void PrepareRepair();

}  // namespace installer
