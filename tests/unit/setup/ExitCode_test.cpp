// The exit-code tables that administrators read against the codes the programs end with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "setup/logic/ExitCode.h"

namespace {

namespace fs = std::filesystem;

// The codes of each "| Code | Meaning |" table, by the section ("## ...") it stands in.
std::map<std::string, std::set<int>> DocumentedCodes(const fs::path& file) {
  std::ifstream in(file);
  std::map<std::string, std::set<int>> codes;
  std::string section;
  bool inTable = false;
  const std::regex row(R"(^\| (\d+) \|)");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    if (line.rfind("| Code | Meaning |", 0) == 0) inTable = true;
    if (line.empty() || line[0] != '|') inTable = false;
    std::smatch m;
    if (inTable && std::regex_search(line, m, row)) codes[section].insert(std::stoi(m[1]));
  }
  return codes;
}

TEST(ExitCodes, BothProgramsTablesNameExactlyTheCodesTheProgramsHave) {
  const fs::path doc = fs::path(TAVS_TEST_DATA_DIR).parent_path().parent_path() / "docs" / "command-line.md";
  const auto tables = DocumentedCodes(doc);
  ASSERT_TRUE(tables.count("Installer command line")) << doc;
  ASSERT_TRUE(tables.count("Uninstaller command line")) << doc;

  std::set<int> named;
  for (setup::TExitCode code : setup::kExitCodes) named.insert(setup::Code(code));
  std::set<int> documented;
  for (const auto& [section, codes] : tables) {
    for (int code : codes) {
      EXPECT_TRUE(named.count(code)) << section << " documents " << code << ", which TExitCode does not name";
      documented.insert(code);
    }
  }
  for (int code : named) EXPECT_TRUE(documented.count(code)) << "TExitCode " << code << " is in no table";
  // What every run of either program can end with.
  for (const auto& [section, codes] : tables) {
    for (setup::TExitCode code : {setup::TExitCode::Success, setup::TExitCode::Unexpected, setup::TExitCode::Failed}) {
      EXPECT_TRUE(codes.count(setup::Code(code))) << section << " lacks " << setup::Code(code);
    }
  }
}

}  // namespace
