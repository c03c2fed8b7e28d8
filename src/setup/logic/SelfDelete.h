#pragma once
// The hidden command that deletes a program's own file about three seconds after it has ended.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

struct SelfDeleteCommand {
  std::u16string program;     // the command interpreter, by full path
  std::u16string parameters;
  std::u16string directory;   // its working folder
};

// The command interpreter starts in the system folder, outside every folder a user may want to
// remove, so it holds none of them open, and ends once the file is gone ("/c"). It is given the
// file's full path in quotes, where spaces and & ^ ( ) ! are plain text (delayed expansion is
// off), and names the waiting program by full path (it would look in its working folder first).
// It expands %NAME% even inside quotes and cannot take a path past MAX_PATH: for such a path
// there is no command, and the caller first moves the file to a path it can take.
// With folder, the command then removes that folder too when it is empty by then ("rd", which
// removes nothing else); no command when the interpreter cannot take it either.
std::optional<SelfDeleteCommand> SelfDeleteFor(std::u16string_view file, std::u16string_view systemFolder,
                                               std::u16string_view folder = {});

// The interpreter can be given this path: no "%" and within MAX_PATH.
bool InterpreterCanTake(std::u16string_view path);

// Where such a file may be moved first: its own folder and every folder above it, nearest first,
// that the interpreter can take with a file name of nameLength characters in it.
std::vector<std::u16string> FoldersTheInterpreterCanTake(std::u16string_view file, size_t nameLength);

}  // namespace setup
