#pragma once
// Shell link (.lnk) files. The calling thread must have COM initialised.

#include <cstdint>
#include <string>

#include <shobjidl.h>

#include "system/ComPtr_win.h"

namespace tvr {

// The system's shell-link object; raises when it cannot be created.
ComPtr<IShellLinkW> CreateShellLink();

// Sets target, arguments and description, the working folder when given and the icon location
// when an icon path is given.
void FillShellLink(IShellLinkW& link, const std::u16string& target, const std::u16string& workingDirectory,
                   const std::u16string& description, const std::u16string& arguments,
                   const std::u16string& iconPath, int32_t iconIndex);

// Writes linkFile (overwriting it). Only a failure to create the shell-link object raises;
// a link that cannot be saved is not reported.
void CreateShortcut(const std::u16string& target, const std::u16string& linkFile,
                    const std::u16string& workingDirectory, const std::u16string& description,
                    const std::u16string& arguments, const std::u16string& iconPath, int32_t iconIndex);

}  // namespace tvr
