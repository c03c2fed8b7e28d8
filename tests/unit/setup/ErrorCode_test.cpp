// The error-code table that administrators and support read against the codes the steps leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <string>

#include "setup/logic/ErrorCode.h"
#include "system/Text.h"

namespace {

namespace fs = std::filesystem;
namespace errors = setup::errors;

// The codes of the "| Error code | Program | Meaning |" table, by program; "both" counts for each.
std::map<std::string, std::set<std::string>> DocumentedCodes(const fs::path& file) {
  std::ifstream in(file);
  std::map<std::string, std::set<std::string>> codes;
  bool inTable = false;
  const std::regex row(R"(^\| `([A-Z_]+)` \| (installer|uninstaller|both) \|)");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| Error code | Program | Meaning |", 0) == 0) inTable = true;
    if (line.empty() || line[0] != '|') inTable = false;
    std::smatch m;
    if (!inTable || line.rfind("| Error code", 0) == 0 || line.rfind("|---", 0) == 0) continue;
    EXPECT_TRUE(std::regex_search(line, m, row)) << "a row the test cannot read: " << line;
    if (m.empty()) continue;
    for (const std::string program : {"installer", "uninstaller"}) {
      if (m[2] == program || m[2] == "both") codes[program].insert(m[1]);
    }
  }
  return codes;
}

std::set<std::string> Named(std::span<const std::u16string_view> list) {
  std::set<std::string> names;
  for (std::u16string_view code : list) {
    EXPECT_TRUE(names.insert(tvr::Utf16ToUtf8(std::u16string(code))).second) << "listed twice";
  }
  return names;
}

TEST(ErrorCodes, TheTableNamesExactlyTheCodesEachProgramLeaves) {
  const fs::path doc = fs::path(TAVS_TEST_DATA_DIR).parent_path().parent_path() / "docs" / "command-line.md";
  const auto table = DocumentedCodes(doc);
  ASSERT_FALSE(table.empty()) << "no error-code table in " << doc;
  EXPECT_EQ(table.at("installer"), Named(errors::kInstallerCodes));
  EXPECT_EQ(table.at("uninstaller"), Named(errors::kUninstallerCodes));
}

}  // namespace
