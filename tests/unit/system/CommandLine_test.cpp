#include <gtest/gtest.h>

#include "system/CommandLine.h"
#include "system/Text.h"

using tvr::TArguments;

namespace {

const std::u16string kExe = u"C:\\Setup\\TavsInstaller.exe";

TArguments Args(std::u16string_view line) { return TArguments(kExe, line); }

}  // namespace

TEST(SplitCommandLine, QuotesGroupAndBackslashIsOrdinary) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {u"prog.exe a b", {u"prog.exe", u"a", u"b"}},
      {u"  prog.exe\t a  ", {u"prog.exe", u"a"}},
      {u"\"C:\\Program Files\\p.exe\" --x", {u"C:\\Program Files\\p.exe", u"--x"}},
      {u"p --installpath \"C:\\Program Files\\App\"", {u"p", u"--installpath", u"C:\\Program Files\\App"}},
      {u"p \"C:\\a b\\\" next", {u"p", u"C:\\a b\\", u"next"}},  // trailing backslash survives
      {u"p ab\"c d\"ef", {u"p", u"abc def"}},
      {u"p \"unterminated value", {u"p", u"unterminated value"}},
      {u"p \"\"x", {u"p", u"x"}},     // a "" pair before an argument is skipped
      {u"p \"\" y", {u"p", u"y"}},    // ... also when it stands alone
      {u"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tvr::SplitCommandLine(c.line), c.expected) << tvr::Utf16ToUtf8(c.line);
  }
}

TEST(CommandLine, SwitchLookup) {
  struct Case {
    std::u16string line;
    std::u16string name;
    int position;
    std::u16string value;
  };
  const Case cases[] = {
      {u"prog.exe --Language de", u"language", 1, u"de"},
      {u"prog.exe /-silent", u"silent", 1, u""},
      {u"prog.exe /silent", u"silent", -1, kExe},   // "/silent" becomes "-silent": not a switch
      {u"prog.exe -silent", u"silent", -1, kExe},
      {u"prog.exe -- --x", u"x", 2, u""},           // bare "--" is too short and ignored
      {u"prog.exe --language", u"language", 1, u""},  // missing value is empty
      {u"prog.exe --a --a", u"a", 1, u"--a"},        // first occurrence wins; value may look like a switch
      {u"prog.exe --HELP", u"help", 1, u""},
      {u"prog.exe --HELP", u"HELP", -1, kExe},      // names are given in lower case
      {u"prog.exe --installpath /x", u"installpath", 1, u"-x"},
      {u"prog.exe --ÄBC", u"Äbc", 1, u""},          // only A-Z are lowered
  };
  for (const auto& c : cases) {
    const TArguments a = Args(c.line);
    EXPECT_EQ(a.FindParameter(c.name), c.position) << tvr::Utf16ToUtf8(c.line);
    EXPECT_EQ(a.HasParameter(c.name), c.position != -1);
    EXPECT_EQ(a.GetParameter(c.name), c.value) << tvr::Utf16ToUtf8(c.line);
  }
}

TEST(CommandLine, PositionsAndParametersLine) {
  const TArguments a = Args(u"\"C:\\Setup Dir\\x.exe\" --installpath \"C:\\Program Files\\App\" /-force\ttab");
  EXPECT_EQ(a.GetParameterAt(0), kExe);
  EXPECT_EQ(a.Count(), 4);
  EXPECT_EQ(a.GetParameterAt(5), u"");
  EXPECT_EQ(a.GetParameterAt(-3), u"");
  EXPECT_EQ(a.GetParametersLine(), u"--installpath \"C:\\Program Files\\App\" --force tab");
  EXPECT_EQ(Args(u"x.exe").GetParametersLine(), u"");
}

TEST(CommandLine, GlobalFunctionsReadTheSource) {
  tvr::SetArgumentsSource([] { return Args(u"x.exe --silent --option-2 0"); });
  EXPECT_TRUE(tvr::HasParameter(u"silent"));
  EXPECT_EQ(tvr::GetParameter(u"option-2"), u"0");
  EXPECT_EQ(tvr::GetParameter(u"missing"), kExe);
  EXPECT_EQ(tvr::GetParametersLine(), u"--silent --option-2 0");
  tvr::SetArgumentsSource(nullptr);
}

TEST(StringToBoolean, OnlyFalseAndZeroAreFalse) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"FALSE", false}, {u"false", false}, {u"fAlSe", false}, {u"0", false}, {u"00", true},
      {u"", true},       {u"False ", true}, {u"no", true},      {u"off", true}, {u"yes", true},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(tvr::StringToBoolean(text), expected) << tvr::Utf16ToUtf8(text);
  EXPECT_EQ(tvr::BooleanToString(true), u"true");
  EXPECT_EQ(tvr::BooleanToString(false), u"false");
}

namespace {

// The documented CommandLineToArgvW rules for the arguments after the program name: backslashes
// count only before a quote (2n give n and a delimiting quote, 2n+1 give n and a literal quote);
// "" inside a quoted run is a literal quote.
std::vector<std::u16string> SplitLikeCommandLineToArgvW(std::u16string_view line) {
  std::vector<std::u16string> out;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i == n) return out;
    std::u16string arg;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
      size_t backslashes = 0;
      while (i < n && line[i] == u'\\') ++backslashes, ++i;
      if (i < n && line[i] == u'"') {
        arg.append(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
          arg += u'"';
        } else if (quoted && i + 1 < n && line[i + 1] == u'"') {
          arg += u'"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, u'\\');
        if (i < n && (quoted || (line[i] != u' ' && line[i] != u'\t'))) arg += line[i++];
      }
    }
    out.push_back(std::move(arg));
  }
}

}  // namespace

// A relaunch must hand every argument over unchanged, to our own splitting (which reads it in the
// new process) and to CommandLineToArgvW alike.
TEST(QuoteArgument, RoundTripsThroughBothSplittingRules) {
  struct Case {
    std::u16string argument;
    std::u16string quoted;
    bool ownSplitting;  // false: our splitting cannot carry it (it never produces such an argument)
  };
  const Case cases[] = {
      {u"--silent", u"--silent", true},
      {u"C:\\Program Files\\App", u"\"C:\\Program Files\\App\"", true},
      {u"C:\\a b\\", u"\"C:\\a b\"\\", true},               // trailing backslash kept outside the quotes
      {u"C:\\a b\\\\\\", u"\"C:\\a b\"\\\\\\", true},
      {u"\\\\server\\share x\\dir", u"\"\\\\server\\share x\\dir\"", true},
      {u"C:\\no\\spaces\\", u"C:\\no\\spaces\\", true},
      {u"tab\there", u"\"tab\there\"", true},                 // GetParametersLine would split this one
      {u"new\nline", u"\"new\nline\"", true},
      {u"x & y ^ (z) ! %PATH% 100%", u"\"x & y ^ (z) ! %PATH% 100%\"", true},
      {u"trailing space ", u"\"trailing space \"", true},
      {u" ", u"\" \"", true},
      {u"\\ \\", u"\"\\ \"\\", true},
      {u"日本 語\\", u"\"日本 語\"\\", true},
      {u"a\"b", u"\"a\\\"b\"", false},
      {u"a\\\"b \\", u"\"a\\\\\\\"b \\\\\"", false},
      {u"", u"\"\"", false},
  };
  for (const auto& c : cases) {
    const std::string label = tvr::Utf16ToUtf8(c.argument);
    const std::u16string quoted = tvr::QuoteArgument(c.argument);
    EXPECT_EQ(quoted, c.quoted) << label;
    const std::u16string line = u"p.exe " + quoted + u" next";
    EXPECT_EQ(SplitLikeCommandLineToArgvW(u"x " + quoted + u" next"),
              (std::vector<std::u16string>{u"x", c.argument, u"next"}))
        << label;
    if (c.ownSplitting) {
      EXPECT_EQ(tvr::SplitCommandLine(line), (std::vector<std::u16string>{u"p.exe", c.argument, u"next"})) << label;
    }
  }
}

TEST(CommandLine, RelaunchLineGivesTheSameArguments) {
  const std::u16string lines[] = {
      u"x.exe --installpath \"C:\\a b\\\" --language de /-silent",
      u"x.exe --installpath \"C:\\x & y\\p%TEMP%q\\\" \"tab\there\" ab\"c d\"ef",
      u"x.exe --option-1 \"\" --force",
      u"x.exe",
  };
  for (const auto& line : lines) {
    const TArguments first = Args(line);
    const TArguments relaunched = Args(u"\"C:\\Setup Dir\\x.exe\" " + first.GetRelaunchLine());
    ASSERT_EQ(relaunched.Count(), first.Count()) << tvr::Utf16ToUtf8(line);
    for (int i = 1; i <= first.Count(); ++i) {
      EXPECT_EQ(relaunched.GetParameterAt(i), first.GetParameterAt(i)) << tvr::Utf16ToUtf8(line) << " #" << i;
    }
  }
  // The documented line of the same arguments loses the tab.
  const TArguments tab = Args(u"x.exe --installpath \"a\tb\"");
  EXPECT_EQ(tab.GetParametersLine(), u"--installpath a\tb");
  EXPECT_EQ(tab.GetRelaunchLine(), u"--installpath \"a\tb\"");
}
