#pragma once
// A run of the installer marks the folders it works in (its temporary folder, its staging folder)
// with a named kernel object that lives exactly as long as the process: a later run that finds
// such a folder without its marker knows the run that made it has died.

#include <string>

namespace installer {

// Holds a marker for token (letters, digits and hyphens) until the process ends. Raises when it
// cannot be created.
void HoldRunMarker(const std::u16string& token);

// Whether some process still holds the marker for token.
bool RunMarkerHeld(const std::u16string& token);

}  // namespace installer
