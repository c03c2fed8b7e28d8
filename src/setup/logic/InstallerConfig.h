#pragma once
// Everything the installer knows about the one application it installs. Another product is
// another build with other constants.

#include <array>
#include <string_view>
#include <utility>

#include "system/Version.h"

namespace installer::config {

inline constexpr std::u16string_view ProgramName = u"Pelinor";
inline constexpr std::u16string_view CompleteName = u"Pelinor Desktop";
inline constexpr std::u16string_view ProgramDescription = u"Peli Chat for Desktop";
inline constexpr std::u16string_view PublisherName = u"Tavrin Software";
inline const tvr::TVersion AppVersion = tvr::TVersion::Create(1, 0, 4, 0);

inline constexpr std::u16string_view HelpLink = u"https://www.tavrinsoft.com/pelinor";
inline constexpr std::u16string_view SupportLink = u"https://www.tavrinsoft.com/contact";
inline constexpr std::u16string_view UpdateLink = HelpLink;

inline constexpr std::u16string_view ModelID = u"com.tavrinsoft.pelinordesktop";
inline constexpr std::u16string_view ModelIcon = u"%installdir%\\icon.ico";
inline constexpr std::u16string_view IconReference = u"";
inline constexpr bool AppShowInSettings = true;
inline constexpr bool UnregisterOnUninstall = true;

inline constexpr std::u16string_view ExecutableTemplate = u"%INSTALLDIR%\\PelinorDesktop.exe";
inline constexpr std::u16string_view AppDataTemplate = u"%APPDATA%\\Tavrin Software\\Pelinor Desktop";
inline constexpr std::u16string_view InstallRootAll = u"%PROGRAMFILES%\\Tavrin Software\\Pelinor Desktop";
inline constexpr std::u16string_view InstallRootUser = u"%LOCALAPPDATA%\\Tavrin Software\\Pelinor Desktop";

inline constexpr std::array<std::u16string_view, 1> AppProcessNames = {u"PelinorDesktop.exe"};

// Extra resources: (resource name, destination template). None in this configuration.
inline constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 0> ResourceMap = {};

inline constexpr std::u16string_view PayloadResource = u"R7933dfa03b67439bb12448cd66650d52";
inline constexpr std::u16string_view UninstallerResource = u"R4b292986746d4dbd838679042a140494";
inline constexpr std::u16string_view LicenceResource = u"R4238969912014ae684db7cc96decbe9a";

inline constexpr bool HasLicence = true;
inline constexpr bool CustomPathAllowed = true;
inline constexpr bool AppModelIdPresent = true;

}  // namespace installer::config
