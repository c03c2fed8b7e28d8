#pragma once
// The exit codes of both programs: what a caller (a deployment tool, winget, a script, the
// installer waiting for its uninstaller) learns of a run. docs/command-line.md has a table for
// each program; a host test holds both tables against this list.

namespace setup {

enum class TExitCode : int {
  Success = 0,            // done, or nothing to do: help shown, quit before the steps, a dry run that would go ahead
  Unexpected = 1,         // an error no step handled (its message on the console or in a dialog)
  Failed = 2,             // the steps ended with an error code; what was there before is kept
  RestartedElevated = 3,  // restarted itself with administrator rights (the restarted run's code is its own)
  Restarted = 4,          // restarted without elevation (language change), or an older version declined
  OtherInstaller = 5,     // another installer runs and --force is absent
  NothingInstalled = 10,  // the uninstaller found no installation of the application
  BadArgument = 11,       // --installpath names no folder to install into, or the --log file cannot be opened
  CannotStart = 12,       // the uninstaller (or its temporary copy) cannot be written, found or started
  Damaged = 13,           // the installer changed after its build: payload or signature
  InstallationDiffers = 14,  // --verify: a file of the installation is missing or differs from its manifest
  NotUpdateBase = 15,  // an update installer found not exactly the version it was made from; nothing changed
};

inline constexpr TExitCode kExitCodes[] = {
    TExitCode::Success,     TExitCode::Unexpected,       TExitCode::Failed,      TExitCode::RestartedElevated,
    TExitCode::Restarted,   TExitCode::OtherInstaller,   TExitCode::NothingInstalled, TExitCode::BadArgument,
    TExitCode::CannotStart, TExitCode::Damaged,          TExitCode::InstallationDiffers, TExitCode::NotUpdateBase,
};

constexpr int Code(TExitCode code) { return static_cast<int>(code); }

}  // namespace setup
