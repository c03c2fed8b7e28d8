#pragma once
// Types and routines the installer shares with the uninstaller.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/Version.h"

namespace setup {

enum class TInstallSupport : uint8_t { Both = 0, AllUser = 1, ThisUser = 2 };

inline const tvr::TVersion InstallerVersion = tvr::TVersion::Create(1, 14, 0, 0);
inline constexpr std::u16string_view InstallerName = u"Tavrin Software Installer";
inline constexpr std::u16string_view InstallerSupportLink = u"https://www.tavrinsoft.com/installer/docs";
// The uninstaller's name in the install folder.
inline constexpr std::u16string_view kUninstallExe = u"Uninstall.exe";

// Below the temporary folder: the root of the installers' private folders (the installer's own
// identity, the same for every product).
inline constexpr std::u16string_view InstallerTempRoot = u"tavrinsoft\\installer\\";

// The install directory that ExpandInstallPath substitutes for "%installdir%"; follows later
// changes of the referenced text. Null until start-up sets it.
void SetInstallDirectoryRef(const std::u16string* installDirectory);

// Replaces the first "%installdir%\" and then the first "%installdir%" (any case) by the install
// directory with a trailing separator, then expands environment and shell names.
std::u16string ExpandInstallPath(std::u16string_view templ);

// text with its first "%s" or "%S" replaced by value (the translated formats take one value).
std::u16string FormatOne(std::u16string_view text, std::u16string_view value);
// What "Terminate All" closes, for its question: the product and its running programs,
// "Pelinor Desktop (PelinorDesktop.exe, Helper.exe)"; the product alone when none runs.
std::u16string ProgramsToClose(std::u16string_view product, const std::vector<std::u16string>& running);

}  // namespace setup
