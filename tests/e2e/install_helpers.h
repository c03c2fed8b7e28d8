#pragma once
// What the installer's whole-program tests read back: the payload inside the installer, the
// install folders, the uninstall record, shell links and the application's processes.

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Harness.h"
#include "wizard_gui.h"
#include "setup/logic/InstallManifest.h"

namespace e2e::install {

inline const std::wstring kRecordKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelinor";
inline const std::wstring kModelKey = L"Software\\Classes\\AppUserModelId\\com.tavrinsoft.pelinordesktop";
inline const std::wstring kModelId = L"com.tavrinsoft.pelinordesktop";

std::wstring UserInstallDir();  // with trailing separator
std::wstring AllUsersInstallDir();
// A known folder as the system resolves it; empty when it has none.
std::wstring KnownFolder(const KNOWNFOLDERID& id);
std::wstring UserDesktop();  // the folders, without trailing separator
std::wstring CommonDesktop();
std::wstring UserDesktopLink();
std::wstring CommonDesktopLink();
std::wstring StartMenuLink(bool allUsers);

// Entry names ("\" separated) and uncompressed sizes of the payload ZIP carried by an installer.
std::map<std::wstring, uint64_t> PayloadEntries(const std::wstring& installer);
uint64_t FileSize(const std::wstring& path);
uint64_t FolderSize(const std::wstring& folder);

// The install manifest at the root of dir, read by the programs' own reader; nothing when it is
// missing or damaged.
std::optional<setup::TInstallManifest> ReadManifest(const std::wstring& dir);
// Checks that the manifest in dir was made for dir and lists exactly the files on disk below it
// (itself and the unlisted ones excepted), each with its real size and CRC-32.
void ExpectManifestDescribes(const std::wstring& dir, bool allUsers, const std::vector<std::wstring>& unlisted = {});

struct LinkInfo {
  bool loaded = false;
  std::wstring target, workingDirectory, description, appUserModelId;
  // Wine's shell link takes properties but cannot give them back (GetValue is not implemented).
  bool propertiesReadable = false;
};
LinkInfo ReadLink(const std::wstring& linkFile);

// Writes an uninstall record of our own (64-bit view); an empty value text leaves it out.
void WriteRecord(HKEY root, const std::wstring& installLocation, const std::wstring& displayVersion);

// Processes by executable file name; ending them is test clean-up only.
std::vector<DWORD> ProcessesNamed(const std::wstring& name);
void EndProcessesNamed(const std::wstring& name);
inline std::vector<DWORD> AppProcesses() { return ProcessesNamed(L"PelinorDesktop.exe"); }
inline void EndAppProcesses() { EndProcessesNamed(L"PelinorDesktop.exe"); }

// The button with that caption in an open message dialog ("FXDialogForm"), or null.
HWND FindDialogButton(const std::wstring& caption);
// The English error page of either program: the sentence of what failed and what to do, the
// code, and the log file that holds logLine, which "Open log" opens (in Notepad, ended here).
void ExpectErrorPage(HWND form, const std::wstring& advice, const std::wstring& code, const std::string& logLine);
// A watched progress page (English): each step marked in order; each step's work shown with its
// count ("Step 2 of 5", or countOf's text for a step that counts otherwise), in order; and the
// bar full with "100%  ·  Step N of N" in the last view before the result page.
void ExpectProgressShown(const gui::ProgressWatch& watch, const std::vector<std::wstring>& steps,
                         const std::vector<std::wstring>& work, const std::map<size_t, std::wstring>& countOf = {});

// Entries of the installers' temporary root (<TEMP>\tavrinsoft\installer), and the private
// folders "<Windows>\Temp\tavs-installer-<guid>" of runs with administrator rights.
std::vector<std::wstring> InstallerTempEntries();

// Every file below dir (relative paths) with its bytes.
std::map<std::wstring, std::string> FilesWithBytes(const std::wstring& dir);
// Every value of the uninstall record (64-bit view) with its type and bytes.
std::map<std::wstring, std::pair<DWORD, std::string>> RecordValues(HKEY root);
// Entries beside the install folder dir (with its trailing separator) whose names start with the
// folder's name and a dot: the staging and set-aside folders of a staged install.
std::vector<std::wstring> StagedLeftovers(const std::wstring& dir);
// Starts dir's PelinorDesktop.exe, waits until it runs and closes it again; false when it never ran.
bool InstalledApplicationStarts(const std::wstring& dir);

// What a previous installation in dir was, to compare it with after a run that must not change it:
// its files byte for byte, its record, the desktop shortcut, what lies beside the folder.
struct InstallationSnapshot {
  std::map<std::wstring, std::string> files;
  std::map<std::wstring, std::pair<DWORD, std::string>> record;
  std::string desktopLink;
  std::vector<std::wstring> beside;
};
InstallationSnapshot SnapshotOf(const std::wstring& dir, HKEY root);
// Checks that dir and its record are as the snapshot says and that nothing was left beside it.
void ExpectUnchanged(const std::wstring& dir, HKEY root, const InstallationSnapshot& before);

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line);

// A file's identity on its volume: the same for two names of one file (hard links).
struct FileId {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileId&) const = default;
};
std::optional<FileId> FileIdOf(const std::wstring& path);

}  // namespace e2e::install
