#pragma once
// Switches of the form "--name" and "--name value" read from the program's own command line.
// A leading "/" of any argument counts as "-"; the first occurrence of a switch wins.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvr {

// Splits a raw command line by the run-time library's rules (quotes group, no escape character).
// The first element is the program name as typed.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

// One parsed command line. Position 0 is the program's executable path; 1..Count() the arguments.
class TArguments {
 public:
  TArguments() = default;
  TArguments(std::u16string executablePath, std::u16string_view rawCommandLine);

  int Count() const { return static_cast<int>(args_.size()); }
  std::u16string GetParameterAt(int position) const;
  int FindParameter(std::u16string_view name) const;
  bool HasParameter(std::u16string_view name) const { return FindParameter(name) != -1; }
  std::u16string GetParameter(std::u16string_view name) const { return GetParameterAt(FindParameter(name) + 1); }
  std::u16string GetParametersLine() const;
  std::u16string GetRelaunchLine() const;

 private:
  std::u16string executable_;
  std::vector<std::u16string> args_;  // arguments 1..n, already normalised
};

// The process's arguments, read afresh on every call. Tests replace the source.
using ArgumentsSource = std::function<TArguments()>;
void SetArgumentsSource(ArgumentsSource source);
TArguments CurrentArguments();

std::u16string GetParameterAt(int position);
int FindParameter(std::u16string_view name);
bool HasParameter(std::u16string_view name);
std::u16string GetParameter(std::u16string_view name);
std::u16string GetParametersLine();

bool StringToBoolean(std::u16string_view text);
std::u16string BooleanToString(bool value);

// Quotes one argument for a command line so that both the splitting above and the system's
// CommandLineToArgvW rules give it back unchanged. Trailing backslashes stay outside the quotes,
// where neither set of rules gives them a meaning. Our splitting can produce neither an empty
// argument nor one that holds a double quote; such arguments are quoted for CommandLineToArgvW only.
std::u16string QuoteArgument(std::u16string_view argument);

// Arguments 1..count each quoted with QuoteArgument and joined by spaces: what a relaunch of
// this program (or the start of the uninstaller) passes so that the new process reads the same
// arguments. GetParametersLine quotes only at spaces and would split a value holding a tab.
std::u16string GetRelaunchLine();

}  // namespace tvr
