// Which folders are ours, read from real folders: the manifest the installer writes, the rule
// for installations from before manifests, and what is never ours.

#include <windows.h>

#include <gtest/gtest.h>

#include "setup/InstallFolder.h"
#include "setup/logic/InstallPath.h"
#include "sys_support.h"
#include "system/FileRemoval_win.h"
#include "system/PathTemplates.h"

namespace {

using installer::CheckInstallFolder;
using installer::TFolderHolds;
using systest::Exists;
using systest::WriteFileText;

std::string U8(const std::u16string& s) { return tvr::Utf16ToUtf8(s); }

class InstallFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = systest::NewTempFolder(u"ours");
    folder_ = base_ + u"\\Pelinor \u00c9t\u00e9";
    ASSERT_TRUE(::CreateDirectoryW(W(folder_), nullptr));
  }
  void TearDown() override { tvr::RemoveFolderTree(tvr::ExtendedPath(base_), {}); }

  // The manifest of an installation made for `madeFor`, written into folder.
  static void WriteManifestIn(const std::u16string& folder, const std::u16string& madeFor) {
    installer::TInstallManifest manifest;
    manifest.product = installer::ProductIdentity();
    manifest.version = u"1.0.4.0";
    manifest.folder = installer::NormalizeInstallPath(madeFor).path;
    manifest.files = {{u"PelinorDesktop.exe", 4, 0}};
    installer::WriteInstallManifest(folder, manifest);
  }

  std::u16string base_, folder_;
};

// One test for the judgements on real folders: each Wine start costs seconds.
TEST_F(InstallFolderTest, JudgesWhatRealFoldersHold) {
  // Missing, empty, and installations from before manifests.
  EXPECT_EQ(CheckInstallFolder(base_ + u"\\not-there").holds, TFolderHolds::Nothing);
  EXPECT_EQ(CheckInstallFolder(folder_).holds, TFolderHolds::NoEntries);
  ASSERT_TRUE(WriteFileText(folder_ + u"\\Uninstall.exe", "u"));
  EXPECT_EQ(CheckInstallFolder(folder_).holds, TFolderHolds::SomethingElse);
  ASSERT_TRUE(WriteFileText(folder_ + u"\\PelinorDesktop.exe", "exe!"));
  EXPECT_EQ(CheckInstallFolder(folder_).holds, TFolderHolds::OurInstallation);

  // A folder with its own manifest is ours in every spelling of it.
  WriteManifestIn(folder_, folder_);
  for (const std::u16string& spelling :
       {folder_, folder_ + u"\\", u"\\\\?\\" + folder_, tvr::ReplaceAll(folder_, u"\\", u"/"),
        base_ + u"\\PELINOR \u00c9T\u00c9", base_ + u"\\pelinor \u00e9t\u00e9. "}) {
    const auto verdict = CheckInstallFolder(spelling);
    EXPECT_EQ(verdict.holds, TFolderHolds::OurInstallation) << U8(spelling) << ": " << U8(verdict.why);
  }

  // A copy of an installation made for another folder.
  WriteManifestIn(folder_, base_ + u"\\elsewhere");
  auto verdict = CheckInstallFolder(folder_);
  EXPECT_EQ(verdict.holds, TFolderHolds::SomethingElse);
  EXPECT_NE(verdict.why.find(u"another folder"), std::u16string::npos) << U8(verdict.why);

  // A manifest that is cut short.
  ASSERT_TRUE(WriteFileText(folder_ + u"\\TavsInstall.manifest", "TavsInstallManifest\t1\nproduct\t"));
  verdict = CheckInstallFolder(folder_);
  EXPECT_EQ(verdict.holds, TFolderHolds::SomethingElse);
  EXPECT_NE(verdict.why.find(u"damaged"), std::u16string::npos) << U8(verdict.why);

  // A folder of the user's, a file, a folder named like the manifest.
  const std::u16string documents = base_ + u"\\docs";
  ASSERT_TRUE(::CreateDirectoryW(W(documents), nullptr));
  ASSERT_TRUE(WriteFileText(documents + u"\\letter.txt", "dear"));
  EXPECT_EQ(CheckInstallFolder(documents).holds, TFolderHolds::SomethingElse);
  EXPECT_EQ(CheckInstallFolder(documents + u"\\letter.txt").holds, TFolderHolds::SomethingElse);
  ASSERT_TRUE(::CreateDirectoryW(W(documents + u"\\TavsInstall.manifest"), nullptr));
  EXPECT_EQ(CheckInstallFolder(documents).holds, TFolderHolds::SomethingElse);
  EXPECT_EQ(CheckInstallFolder(u"docs").holds, TFolderHolds::SomethingElse) << "a relative path is no folder of ours";

  // A folder past MAX_PATH is read through its long form.
  std::u16string deep = base_;
  for (char16_t c : {u'a', u'b', u'c', u'd', u'e'}) {
    deep += u"\\" + std::u16string(60, c);
    ASSERT_TRUE(::CreateDirectoryW(W(tvr::ExtendedPath(deep)), nullptr));
  }
  ASSERT_GT(deep.size(), 260u);
  WriteManifestIn(deep, deep);
  EXPECT_EQ(CheckInstallFolder(deep).holds, TFolderHolds::OurInstallation);

  // The publisher folders are never an install folder; their product folders are.
  for (const char16_t* publisher : {u"%LOCALAPPDATA%\\Tavrin Software", u"%APPDATA%\\Tavrin Software",
                                    u"%ProgramFiles%\\Tavrin Software"}) {
    const std::u16string folder = tvr::ExpandEnvironmentNames(publisher, true);
    EXPECT_FALSE(installer::WhyFolderRefused(folder).empty()) << U8(folder);
    EXPECT_TRUE(installer::WhyFolderRefused(folder + u"\\Pelinor Desktop").empty()) << U8(folder);
  }
}

// The manifest goes last: while a file stays, so does the manifest that makes the folder ours.
TEST_F(InstallFolderTest, RemovingAnInstallationKeepsItsManifestUntilNothingElseIsLeft) {
  ASSERT_TRUE(WriteFileText(folder_ + u"\\PelinorDesktop.exe", "p"));
  ASSERT_TRUE(::CreateDirectoryW(W(folder_ + u"\\docs"), nullptr));
  ASSERT_TRUE(WriteFileText(folder_ + u"\\docs\\a.txt", "a"));
  WriteManifestIn(folder_, folder_);
  tvr::UniqueFileHandle held(
      ::CreateFileW(W(folder_ + u"\\PelinorDesktop.exe"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  tvr::TRemovalResult result = installer::RemoveInstallation(folder_);
  EXPECT_FALSE(result.Succeeded());
  EXPECT_FALSE(Exists(folder_ + u"\\docs"));
  EXPECT_EQ(CheckInstallFolder(folder_).holds, TFolderHolds::OurInstallation);
  held.reset();
  result = installer::RemoveInstallation(folder_);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_FALSE(Exists(folder_));
}

}  // namespace
