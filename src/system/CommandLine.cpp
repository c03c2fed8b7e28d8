#include "system/CommandLine.h"

#include "system/Text.h"

namespace tvr {

#ifdef _WIN32
TArguments ReadProcessArguments();  // CommandLine_win.cpp
#endif

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> out;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    // Skip blanks and control characters, and any "" pairs that open an argument.
    for (;;) {
      while (i < n && line[i] >= 1 && line[i] <= 32) ++i;
      if (i + 1 < n && line[i] == u'"' && line[i + 1] == u'"') {
        i += 2;
        continue;
      }
      break;
    }
    std::u16string arg;
    while (i < n && line[i] > 32) {
      if (line[i] == u'"') {
        ++i;
        while (i < n && line[i] != u'"') arg.push_back(line[i++]);
        if (i < n) ++i;  // closing quote
      } else {
        arg.push_back(line[i++]);
      }
    }
    if (arg.empty()) return out;  // The first empty argument is the end of the text.
    out.push_back(std::move(arg));
  }
}

namespace {

std::u16string Normalise(std::u16string arg) {
  if (!arg.empty() && arg[0] == u'/') arg[0] = u'-';
  return arg;
}

ArgumentsSource& Source() {
  static ArgumentsSource source;
  return source;
}

}  // namespace

TArguments::TArguments(std::u16string executablePath, std::u16string_view rawCommandLine)
    : executable_(std::move(executablePath)) {
  auto parts = SplitCommandLine(rawCommandLine);
  for (size_t i = 1; i < parts.size(); ++i) args_.push_back(Normalise(std::move(parts[i])));
}

std::u16string TArguments::GetParameterAt(int position) const {
  if (position == 0) return executable_;
  if (position < 0 || position > Count()) return {};
  return args_[static_cast<size_t>(position - 1)];
}

int TArguments::FindParameter(std::u16string_view name) const {
  for (int i = 1; i <= Count(); ++i) {
    const std::u16string& arg = args_[static_cast<size_t>(i - 1)];
    if (arg.size() < 3 || arg[0] != u'-' || arg[1] != u'-') continue;
    if (LowerAscii(std::u16string_view(arg).substr(2)) == name) return i;
  }
  return -1;
}

std::u16string TArguments::GetParametersLine() const {
  std::u16string line;
  for (int i = 1; i <= Count(); ++i) {
    const std::u16string& arg = args_[static_cast<size_t>(i - 1)];
    if (arg.find(u' ') != std::u16string::npos) {
      line += u'"' + arg + u'"';
    } else {
      line += arg;
    }
    if (i < Count()) line += u' ';
  }
  return line;
}

void SetArgumentsSource(ArgumentsSource source) { Source() = std::move(source); }

TArguments CurrentArguments() {
  if (Source()) return Source()();
#ifdef _WIN32
  return ReadProcessArguments();
#else
  return {};
#endif
}

std::u16string GetParameterAt(int position) { return CurrentArguments().GetParameterAt(position); }
int FindParameter(std::u16string_view name) { return CurrentArguments().FindParameter(name); }
bool HasParameter(std::u16string_view name) { return CurrentArguments().HasParameter(name); }
std::u16string GetParameter(std::u16string_view name) { return CurrentArguments().GetParameter(name); }
std::u16string GetParametersLine() { return CurrentArguments().GetParametersLine(); }

bool StringToBoolean(std::u16string_view text) { return !(LowerAscii(text) == u"false" || text == u"0"); }

std::u16string BooleanToString(bool value) { return value ? u"true" : u"false"; }

std::u16string QuoteArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  return u"\"" + std::u16string(argument) + u"\"";
}

}  // namespace tvr
