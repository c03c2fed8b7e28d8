#pragma once
// The install pipeline of this installer: the five steps over the real system.

#include <string>

namespace installer {

// Runs install step 1 to 5; stores an error code in InstallError instead of raising. Any other
// number does nothing.
void DoInstallStep(int step);

// Writes the RCDATA resource of this program to file, replacing it; true when written.
bool SaveResourceToFile(const std::u16string& name, const std::u16string& file);

// Extracts every entry of the archive below destination after checking the whole archive
// (structure, names, methods); each entry's CRC is checked while it is written. The archive file
// is deleted afterwards, whatever the outcome. True on success; otherwise why (when asked) says
// what went wrong.
bool ExtractZipFile(const std::u16string& zip, const std::u16string& destination, std::u16string* why = nullptr);

// Writes "<folder>\Pelinor.lnk" to the application's executable, with the install folder as
// working folder.
void CreateShortcutIn(const std::u16string& folder);

// The length of the longest path of a file below the install folder (payload entries,
// "Uninstall.exe", the manifest): an install folder must leave room for it below MAX_PATH.
size_t LongestInstalledFile();

}  // namespace installer
