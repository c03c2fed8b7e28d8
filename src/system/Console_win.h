#pragma once
// Console output for a windowed program: lines go to the console of the command prompt that
// started it ("cmd.exe" or "powershell.exe"), and nowhere otherwise.

#include <string>

namespace tvr {

class sysconsole {
 public:
  sysconsole() = delete;

  static bool ConsoleCalled();
  static std::u16string GetParentProcessName();
  static bool Connect(bool force);
  static void Disconnect();
  // Writes the text and CR LF when attached or attachable; raises when the write fails.
  static void QuickOutput(const std::u16string& text);
};

}  // namespace tvr
