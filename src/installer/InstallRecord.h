#pragma once
// The uninstall record of this run's installation, from AppInfo.

namespace installer {

// Writes the record of AppInfo's installation under the root of its install type, replacing an
// earlier record. Raises on any failure, and then leaves no record behind.
void WriteUninstallRecord();

// Deletes the record of AppInfo's install type (AppInfo.InstallPick) when it exists.
void RemoveUninstallRecord();

}  // namespace installer
