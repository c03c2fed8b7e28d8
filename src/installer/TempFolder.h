#pragma once

namespace installer {

// Creates this run's private folder into TempFolder, marks it as in use for as long as the
// process runs, and registers its removal for every normal end of the process: with
// administrator rights a folder only administrators can change ("<Windows>\Temp\tavs-installer-
// <guid>", system/PrivateFolder_win.h), otherwise <TEMP>\tavrinsoft\installer\<guid>\. Raises when
// it cannot be created.
void CreateTempFolder();

// Removes the temporary folders of installer runs that ended without removing theirs (killed,
// power lost): those whose run marker is gone, of the same kind as this run's (a run with
// administrator rights never touches the user's temporary folder). Never through a link.
void RemoveDeadTempFolders();

}  // namespace installer
