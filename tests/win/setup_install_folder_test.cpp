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

using setup::CheckInstallFolder;
using setup::TFolderHolds;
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
  static void WriteManifestIn(const std::u16string& folder, const std::u16string& madeFor,
                              std::vector<setup::TManifestFile> files = {{u"PelinorDesktop.exe", 4, 0}},
                              std::vector<std::u16string> folders = {}) {
    setup::TInstallManifest manifest;
    manifest.product = setup::ProductIdentity();
    manifest.version = u"1.0.4.0";
    manifest.folder = setup::NormalizeInstallPath(madeFor).path;
    manifest.files = std::move(files);
    manifest.folders = std::move(folders);
    setup::WriteInstallManifest(folder, manifest);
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
  EXPECT_EQ(CheckInstallFolder(deep).holds, TFolderHolds::OurInstallation) << U8(CheckInstallFolder(deep).why);

  // The publisher folders are never an install folder; their product folders are.
  for (const char16_t* publisher : {u"%LOCALAPPDATA%\\Tavrin Software", u"%APPDATA%\\Tavrin Software",
                                    u"%ProgramFiles%\\Tavrin Software"}) {
    const std::u16string folder = tvr::ExpandEnvironmentNames(publisher, true);
    EXPECT_FALSE(setup::WhyFolderRefused(folder).empty()) << U8(folder);
    EXPECT_TRUE(setup::WhyFolderRefused(folder + u"\\Pelinor Desktop").empty()) << U8(folder);
  }
}

// The manifest goes last: while a file of ours stays, so does the manifest that makes the folder
// ours. What it does not list stays, named; the folders of ours that became empty go.
TEST_F(InstallFolderTest, RemovingAnInstallationDeletesWhatItsManifestListsAndTheManifestLast) {
  ASSERT_TRUE(WriteFileText(folder_ + u"\\PelinorDesktop.exe", "p"));
  ASSERT_TRUE(::CreateDirectoryW(W(folder_ + u"\\docs"), nullptr));
  ASSERT_TRUE(WriteFileText(folder_ + u"\\docs\\a.txt", "a"));
  ASSERT_TRUE(::CreateDirectoryW(W(folder_ + u"\\plugins"), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(W(folder_ + u"\\cache"), nullptr));
  ASSERT_TRUE(WriteFileText(folder_ + u"\\cache\\made-by-the-app.bin", "c"));
  ASSERT_TRUE(::SetFileAttributesW(W(folder_ + u"\\docs\\a.txt"), FILE_ATTRIBUTE_READONLY));
  WriteManifestIn(folder_, folder_, {{u"PelinorDesktop.exe", 1, 0}, {u"docs\\a.txt", 1, 0}, {u"gone.dll", 1, 0}},
                  {u"plugins"});
  tvr::UniqueFileHandle held(
      ::CreateFileW(W(folder_ + u"\\PelinorDesktop.exe"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  tvr::TRemovalResult result = setup::RemoveInstallation(folder_);
  EXPECT_FALSE(result.Succeeded());
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed.front(), folder_ + u"\\PelinorDesktop.exe");
  EXPECT_FALSE(Exists(folder_ + u"\\docs")) << "ours, and empty once its file went";
  EXPECT_FALSE(Exists(folder_ + u"\\plugins")) << "a dir line's folder, empty";
  EXPECT_EQ(CheckInstallFolder(folder_).holds, TFolderHolds::OurInstallation);
  held.reset();
  result = setup::RemoveInstallation(folder_);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.kept, std::vector<std::u16string>{folder_ + u"\\cache"});
  EXPECT_EQ(systest::ReadFileText(folder_ + u"\\cache\\made-by-the-app.bin"), "c");
  EXPECT_FALSE(Exists(folder_ + u"\\PelinorDesktop.exe"));
  EXPECT_FALSE(Exists(folder_ + u"\\TavsInstall.manifest")) << "no file of ours is left for it to describe";
  ASSERT_TRUE(::DeleteFileW(W(folder_ + u"\\cache\\made-by-the-app.bin")));
  ASSERT_TRUE(::RemoveDirectoryW(W(folder_ + u"\\cache")));

  // Everything listed: the folder goes with its manifest.
  ASSERT_TRUE(WriteFileText(folder_ + u"\\PelinorDesktop.exe", "p"));
  WriteManifestIn(folder_, folder_);
  EXPECT_TRUE(setup::RemoveInstallation(folder_).Succeeded());
  EXPECT_FALSE(Exists(folder_));
}

// Before manifests, an installation is known by two files: those go, the rest stays.
TEST_F(InstallFolderTest, AnInstallationFromBeforeManifestsLosesOnlyTheTwoFilesItIsKnownBy) {
  ASSERT_TRUE(WriteFileText(folder_ + u"\\PelinorDesktop.exe", "p"));
  ASSERT_TRUE(WriteFileText(folder_ + u"\\Uninstall.exe", "u"));
  ASSERT_TRUE(WriteFileText(folder_ + u"\\README.txt", "r"));
  const tvr::TRemovalResult result = setup::RemoveInstallation(folder_);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.removedFiles, 2u);
  EXPECT_EQ(result.kept, std::vector<std::u16string>{folder_ + u"\\README.txt"});
  EXPECT_EQ(systest::ListNames(folder_), std::vector<std::u16string>{u"README.txt"});
}

// An installation judged for a record of the other kind is not removed: nothing is touched.
TEST_F(InstallFolderTest, AManifestOfTheOtherKindIsNotRemoved) {
  ASSERT_TRUE(WriteFileText(folder_ + u"\\PelinorDesktop.exe", "p"));
  WriteManifestIn(folder_, folder_);  // a per-user manifest
  const tvr::TRemovalResult result = setup::RemoveInstallation(folder_, folder_, setup::TInstallSupport::AllUser);
  EXPECT_TRUE(result.refused);
  EXPECT_NE(result.reason.find(u"one user"), std::u16string::npos) << U8(result.reason);
  EXPECT_TRUE(Exists(folder_ + u"\\PelinorDesktop.exe"));
  EXPECT_EQ(CheckInstallFolder(folder_, setup::TInstallSupport::AllUser).holds, TFolderHolds::SomethingElse);
  EXPECT_EQ(CheckInstallFolder(folder_, setup::TInstallSupport::ThisUser).holds, TFolderHolds::OurInstallation);
}

}  // namespace
