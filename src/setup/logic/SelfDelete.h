#pragma once
// The hidden command that deletes a program's own file about three seconds after it has ended.

#include <optional>
#include <string>
#include <string_view>

namespace installer {

struct SelfDeleteCommand {
  std::u16string program;     // the command interpreter, by full path
  std::u16string parameters;
  std::u16string directory;   // its working folder
};

// The command interpreter starts in the file's folder and deletes the file by its name, so the
// folder's name (spaces, & ^ ( ) ! %) never passes its parser; delayed expansion is off, and the
// waiting program is named by full path because the interpreter looks in its working folder
// first. A name holding "%" has no safe spelling on that command line (the interpreter expands
// %NAME% even inside quotes): no command then (StartSelfDelete renames such a file first). A UNC
// folder cannot be the interpreter's working folder: the full path is given instead, from the
// system folder.
// interpreterSwitch is "/k" (the interpreter stays afterwards) or "/c".
std::optional<SelfDeleteCommand> SelfDeleteFor(std::u16string_view file, std::u16string_view systemFolder,
                                               std::u16string_view windowsFolder,
                                               std::u16string_view interpreterSwitch);

}  // namespace installer
