/*
 * Checks the expansion of %NAME% references and of paths that start with "shell:". Both lookups go
 * through a PathSources object, which the tests fill from fixed tables, so no result depends on
 * the real environment. A reference that cannot be resolved stays in the text as written.
 */
#include <gtest/gtest.h>

#include <map>

#include "system/PathTemplates.h"
#include "system/Text.h"

namespace {

// A fixed environment and shell-folder table; names are looked up without regard to case,
// as the platform does.
tvr::PathSources Fake(std::map<std::u16string, std::u16string> env,
                      std::vector<std::pair<std::u16string, std::u16string>> machine = {},
                      std::vector<std::pair<std::u16string, std::u16string>> user = {}) {
  tvr::PathSources s;
  // The tables are captured by copy, because the returned sources are used after the arguments of
  // Fake are gone.
  s.environment = [env](std::u16string_view name) -> std::optional<std::u16string> {
    for (const auto& [k, v] : env) {
      if (tvr::EqualsNoCaseAscii(k, name)) return v;
    }
    return std::nullopt;
  };
  s.shellFolders = [machine, user](bool m) { return m ? machine : user; };
  return s;
}

}  // namespace

TEST(ExpandPathVariables, EnvironmentReferences) {
  struct Case {
    std::u16string path;
    std::u16string temp;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"%TEMP%\\x", u"C:\\T\\", u"C:\\T\\x"},  // trailing "\" of the value dropped before "\"
      {u"%TEMP%\\x", u"C:\\T", u"C:\\T\\x"},
      {u"%TEMP%x", u"C:\\T\\", u"C:\\T\\x"},    // kept when no "\" follows
      {u"%UNDEFINED%\\x", u"C:\\T", u"%UNDEFINED%\\x"},
      {u"%temp%;%TEMP%", u"C:\\T", u"C:\\T;C:\\T"},
      {u"a%%b", u"C:\\T", u"a%%b"},
      {u"%EMPTY%\\x", u"C:\\T", u"%EMPTY%\\x"},  // an empty variable leaves its reference
      {u"100% sure %TEMP%", u"C:\\T", u"100% sure %TEMP%"},  // "% sure %" is the name scanned
      {u"%TEMP%", u"C:\\T\\", u"C:\\T\\"},
      {u"no references", u"C:\\T", u"no references"},
  };
  for (const auto& c : cases) {
    // EMPTY is defined with an empty value and UNDEFINED is not defined at all, so the two cases
    // reach the unchanged reference by different ways.
    const auto sources = Fake({{u"TEMP", c.temp}, {u"EMPTY", u""}});
    EXPECT_EQ(tvr::ExpandPathVariables(c.path, sources), c.expected) << tvr::Utf16ToUtf8(c.path);
  }
}

TEST(ExpandPathVariables, EnvironmentWithoutTrim) {
  const auto sources = Fake({{u"TEMP", u"C:\\T\\"}});
  // With trimming off, the backslash that ends the value and the one that follows the reference
  // both remain.
  EXPECT_EQ(tvr::ExpandEnvironmentNames(u"%TEMP%\\x", false, sources), u"C:\\T\\\\x");
}

TEST(ExpandPathVariables, ShellNamesMachineFirstAnyCase) {
  // The Start Menu value ends in a backslash, which must not be doubled when the path goes on with
  // one. The Programs value holds a reference itself, so "shell:Programs" first gives
  // "%USERPROFILE%\P" and then "C:\Users\ann\P".
  const auto sources = Fake({{u"USERPROFILE", u"C:\\Users\\ann"}},
                            {{u"Common Programs", u"C:\\ProgramData\\Start Menu\\Programs"}},
                            {{u"Start Menu", u"C:\\Users\\ann\\Start Menu\\"}, {u"Programs", u"%USERPROFILE%\\P"}});
  struct Case {
    std::u16string path, expected;
  };
  const Case cases[] = {
      {u"SHELL:start menu\\Programs", u"C:\\Users\\ann\\Start Menu\\Programs"},
      {u"shell:Common Programs\\Pelinor.lnk", u"C:\\ProgramData\\Start Menu\\Programs\\Pelinor.lnk"},
      {u"shell:Programs", u"C:\\Users\\ann\\P"},  // environment expanded inside the shell value
      {u"shell:Nowhere\\x", u"shell:Nowhere\\x"},
      {u"C:\\plain", u"C:\\plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(tvr::ExpandPathVariables(c.path, sources), c.expected) << tvr::Utf16ToUtf8(c.path);
}
