#pragma once
// One spelling of an install folder. Every install path, from the command line, the wizard or
// the uninstall record, goes through NormalizeInstallPath before it is used, recorded or
// compared, so that "C:/x/App", "\\?\C:\x\App\" and "C:\x\.\App. " all mean "C:\x\App\".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace setup {

enum class TPathProblem : uint8_t {
  None,
  Empty,          // no text at all
  NotAbsolute,    // relative, "C:" alone, "\x" (the current drive), or ".." above the root
  BadCharacters,  // < > : " | ? * or a control character in a name, or a name of dots only
  ReservedName,   // a device name such as CON, NUL, COM1 (with or without an extension)
  DevicePath,     // "\\.\" or "\\?\" names that are no folder of a drive or share
  TooLong,        // the installation's longest file would not fit below MAX_PATH
};

struct TInstallPath {
  std::u16string path;  // the normal form, ending with "\"; empty unless problem is None
  TPathProblem problem = TPathProblem::None;
  bool ok() const { return problem == TPathProblem::None; }
};

// The longest path Windows programs can open without the "\\?\" form (MAX_PATH less its NUL).
inline constexpr size_t kMaxPlainPath = 259;

// The normal form: "X:\a\b\" (drive letter upper case) or "\\server\share\a\"; "/" read as "\",
// "\\?\" and "\\.\" before a drive or "UNC\" dropped, doubled separators merged, "." and ".."
// resolved, trailing dots and spaces of every name dropped (Windows drops them too), the whole
// text trimmed of surrounding spaces. The letter case of names is kept. With longestFile > 0,
// a folder whose path plus longestFile characters passes kMaxPlainPath is TooLong.
TInstallPath NormalizeInstallPath(std::u16string_view text, size_t longestFile = 0);

// A short English phrase for a console line: "is not a full path (it must start with a drive
// letter, such as C:\, or \\server\share)".
std::u16string_view PathProblemText(TPathProblem problem);

// The key on the installer's "DIALOGS" page that the wizard shows for the problem.
std::u16string_view PathProblemKey(TPathProblem problem);

// The comparable form of a normal path: ASCII letters upper case, no trailing separator.
// Callers on Windows fold the other letters too (see setup/InstallFolder.h).
std::u16string FolderKeyAscii(std::u16string_view normalPath);

}  // namespace setup
