#pragma once

namespace installer {

// Creates this run's private folder <TEMP>\tavrinsoft\installer\<guid>\ into TempFolder, marks it
// as in use for as long as the process runs, and registers its removal for every normal end of
// the process. Raises when it cannot be created.
void CreateTempFolder();

// Removes the temporary folders of installer runs that ended without removing theirs (killed,
// power lost): those whose run marker is gone.
void RemoveDeadTempFolders();

}  // namespace installer
