#pragma once
// The text of the package information sheet: what the installer knows about the package it
// carries, as labelled lines in the user-interface language.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/logic/AppInfo.h"
#include "installer/logic/PreviousInstallLogic.h"

namespace installer {

// The last line of the sheet.
inline constexpr std::u16string_view InstallerCopyright = u"Copyright (c) 2026 Tavrin Software. All rights reserved.";

struct TPackageSheetInput {
  const TAppInfo& app;
  const setup::TPreviousInstall& previous;
  std::u16string runUri;  // AppInfo.Calculate_RunURI()
};

// Label text of a key on page "pack".
using TPackLabelFn = std::function<std::u16string(std::u16string_view key)>;
// Translate(key, "pack") through the process-wide language manager.
std::u16string PackLabel(std::u16string_view key);

std::vector<std::u16string> PackageSheetLines(const TPackageSheetInput& input, const TPackLabelFn& label = PackLabel);
// The lines joined by CR LF, without a line break after the last one.
std::u16string PackageSheetText(const TPackageSheetInput& input, const TPackLabelFn& label = PackLabel);

}  // namespace installer
