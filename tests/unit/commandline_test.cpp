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
