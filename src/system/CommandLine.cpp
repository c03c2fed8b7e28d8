/*
 * Splits a raw command line into arguments, looks switches up by name, and quotes arguments back
 * into text for a new process. A TArguments object parses once in its constructor; the free
 * functions build a fresh one per call through CurrentArguments. That function prefers the source
 * set with SetArgumentsSource and otherwise reads the process on Windows, or gives an empty object
 * elsewhere. The source is shared static state, so replacing it changes what later calls see.
 */
#include "system/CommandLine.h"

#include <algorithm>

#include "system/Text.h"

namespace tvr {

#ifdef _WIN32
TArguments ReadProcessArguments();  // CommandLine_win.cpp
#endif

// Quotes may open in the middle of a word: --dir="C:\My Files" gives the one argument --dir=C:\My
// Files.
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
    // A NUL is neither skipped above nor accepted here, so it leaves arg empty and ends the parse
    // like the end of the text.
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
  // Part 0 is the program name as typed; position 0 is answered from executable_ instead.
  for (size_t i = 1; i < parts.size(); ++i) args_.push_back(Normalise(std::move(parts[i])));
}

std::u16string TArguments::GetParameterAt(int position) const {
  if (position == 0) return executable_;
  // Asking for the value of a switch that stands last lands on Count() + 1 and gets empty text.
  if (position < 0 || position > Count()) return {};
  return args_[static_cast<size_t>(position - 1)];
}

int TArguments::FindParameter(std::u16string_view name) const {
  for (int i = 1; i <= Count(); ++i) {
    const std::u16string& arg = args_[static_cast<size_t>(i - 1)];
    if (arg.size() < 3 || arg[0] != u'-' || arg[1] != u'-') continue;
    // Only the argument is lowered, so name must be passed in lower case. "/-Silent" was
    // normalised to "--Silent" and matches "silent"; "/silent" became "-silent" and does not.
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
  // An empty function counts as no source, so SetArgumentsSource({}) goes back to the real
  // process.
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

// Anything but "false" in any case or "0" is true, empty text included.
bool StringToBoolean(std::u16string_view text) { return !(LowerAscii(text) == u"false" || text == u"0"); }

std::u16string BooleanToString(bool value) { return value ? u"true" : u"false"; }

std::u16string QuoteArgument(std::u16string_view argument) {
  const bool needsQuotes = argument.empty() || std::any_of(argument.begin(), argument.end(), [](char16_t c) {
    return c <= 32 || c == u'"';
  });
  if (!needsQuotes) return std::u16string(argument);

  std::u16string out = u"\"";
  if (argument.find(u'"') == std::u16string_view::npos) {
    // Backslashes mean something to CommandLineToArgvW only right before a quote, so keep the
    // trailing ones after the closing quote instead of doubling them.
    const size_t bodyEnd = argument.find_last_not_of(u'\\');
    const size_t cut = bodyEnd == std::u16string_view::npos ? 0 : bodyEnd + 1;
    out.append(argument.substr(0, cut));
    out += u'"';
    out.append(argument.substr(cut));
    return out;
  }
  // A quote inside: the CommandLineToArgvW escapes (2n+1 backslashes before a literal quote,
  // 2n before the closing one).
  size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      // One backslash before a quote is written as three: two stand for the backslash, the third
      // escapes the quote.
      out.append(backslashes * 2 + 1, u'\\');
    } else {
      out.append(backslashes, u'\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

std::u16string TArguments::GetRelaunchLine() const {
  std::u16string line;
  for (size_t i = 0; i < args_.size(); ++i) {
    if (i > 0) line += u' ';
    line += QuoteArgument(args_[i]);
  }
  return line;
}

std::u16string GetRelaunchLine() { return CurrentArguments().GetRelaunchLine(); }

}  // namespace tvr
