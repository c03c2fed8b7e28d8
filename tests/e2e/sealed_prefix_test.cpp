// The prefix these tests run in can reach no host file: no drive but C:, no link anywhere in the
// profile, and the programs run from a copy inside it.

#include <gtest/gtest.h>

#include <functional>

#include "Harness.h"

namespace e2e {
namespace {

TEST(SealedPrefix, OnlyDriveCAndNoLinkInTheProfile) {
  EXPECT_EQ(::GetLogicalDrives(), 1u << 2);
  EXPECT_EQ(::GetFileAttributesW(L"Z:\\"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(BinFolder().rfind(L"C:\\", 0), 0u) << "the programs run from inside the prefix";
  // Every folder below the profiles, at any depth, is a real folder.
  std::vector<std::wstring> links;
  std::function<void(const std::wstring&)> walk = [&](const std::wstring& folder) {
    for (const std::wstring& name : ListFolder(folder)) {
      const std::wstring path = folder + L"\\" + name;
      const DWORD attributes = ::GetFileAttributesW(path.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        links.push_back(path);
      } else {
        walk(path);
      }
    }
  };
  const std::wstring profiles = Env(L"USERPROFILE").substr(0, Env(L"USERPROFILE").find_last_of(L'\\'));
  walk(profiles);
  EXPECT_TRUE(links.empty()) << "a linked folder: " << std::string(links.front().begin(), links.front().end());
  EXPECT_TRUE(DirectoryExists(Env(L"USERPROFILE") + L"\\AppData\\Roaming\\Microsoft\\Windows\\Templates"));
}

}  // namespace
}  // namespace e2e
