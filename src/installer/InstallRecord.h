#pragma once
// The uninstall record of this run's installation, from AppInfo.

namespace installer {

// Writes the record of AppInfo's installation under the root of its install type, rewriting an
// earlier record's values. Raises on any failure, and then leaves the record as it was.
void WriteUninstallRecord();

// Deletes the record of AppInfo's install type (AppInfo.InstallPick) when it exists.
void RemoveUninstallRecord();

}  // namespace installer
