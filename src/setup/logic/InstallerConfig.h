#pragma once
// Everything the installer knows about the one application it installs. The values come from the
// product file (app/product.json for the sample): the build turns it into their definitions with
// tools/product, so another product is another build with another product file, and everything
// compiled against these declarations serves every product.

#include <span>
#include <string_view>
#include <utility>

#include "system/Version.h"

namespace setup::config {

extern const std::u16string_view ProgramName;
extern const std::u16string_view CompleteName;
extern const std::u16string_view ProgramDescription;
extern const std::u16string_view PublisherName;
extern const tvr::TVersion AppVersion;

extern const std::u16string_view HelpLink;
extern const std::u16string_view SupportLink;
extern const std::u16string_view UpdateLink;

extern const std::u16string_view ModelID;
extern const std::u16string_view ModelIcon;
extern const std::u16string_view IconReference;
extern const bool AppShowInSettings;
extern const bool UnregisterOnUninstall;

extern const std::u16string_view ExecutableTemplate;
extern const std::u16string_view AppDataTemplate;
extern const std::u16string_view InstallRootAll;
extern const std::u16string_view InstallRootUser;

extern const std::span<const std::u16string_view> AppProcessNames;

// Extra resources: (resource name, destination template).
extern const std::span<const std::pair<std::u16string_view, std::u16string_view>> ResourceMap;

// The installer's own resource names, the same for every product (its payload travels after its
// image: installer/Payload.h).
inline constexpr std::u16string_view UninstallerResource = u"R4b292986746d4dbd838679042a140494";
inline constexpr std::u16string_view LicenceResource = u"R4238969912014ae684db7cc96decbe9a";

extern const bool HasLicence;
extern const bool CustomPathAllowed;
extern const bool AppModelIdPresent;

}  // namespace setup::config
