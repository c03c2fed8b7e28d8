#pragma once

namespace installer {

// Creates this run's private folder <TEMP>\tavrinsoft\installer\<guid>\ into TempFolder and
// registers its removal for every normal end of the process. Raises when it cannot be created.
void CreateTempFolder();

}  // namespace installer
