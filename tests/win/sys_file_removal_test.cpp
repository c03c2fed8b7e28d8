#include <windows.h>
#include <shlobj.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sys_support.h"
#include "system/FileRemoval.h"
#include "system/FileRemoval_win.h"
#include "system/FolderHandle_win.h"
#include "system/PathTemplates_win.h"
#include "system/ShellFolders.h"
#include "system/ShellFolders_win.h"
#include "system/Shell_win.h"

namespace {

using systest::Exists;
using systest::WriteFileText;

// Mount-point reparse data (the documented layout; the struct lives in the driver kit headers).
struct MountPointBuffer {
  DWORD ReparseTag;
  WORD ReparseDataLength;
  WORD Reserved;
  WORD SubstituteNameOffset;
  WORD SubstituteNameLength;
  WORD PrintNameOffset;
  WORD PrintNameLength;
  WCHAR PathBuffer[1];
};

// A junction at link pointing to the existing folder target.
bool MakeJunction(const std::u16string& link, const std::u16string& target) {
  if (!::CreateDirectoryW(W(link), nullptr)) return false;
  const std::u16string substitute = u"\\??\\" + target;
  const size_t pathBytes = (substitute.size() + 1 + target.size() + 1) * sizeof(WCHAR);
  std::vector<uint8_t> buffer(offsetof(MountPointBuffer, PathBuffer) + pathBytes, 0);
  auto* data = reinterpret_cast<MountPointBuffer*>(buffer.data());
  data->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
  data->ReparseDataLength = static_cast<WORD>(buffer.size() - 8);
  data->SubstituteNameOffset = 0;
  data->SubstituteNameLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  data->PrintNameOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(WCHAR));
  data->PrintNameLength = static_cast<WORD>(target.size() * sizeof(WCHAR));
  std::memcpy(data->PathBuffer, substitute.c_str(), substitute.size() * sizeof(WCHAR));
  std::memcpy(data->PathBuffer + substitute.size() + 1, target.c_str(), target.size() * sizeof(WCHAR));
  tvr::UniqueFileHandle handle(::CreateFileW(W(link), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  DWORD returned = 0;
  const bool made = handle && ::DeviceIoControl(handle.get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                                                static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
  handle.reset();
  if (!made) ::RemoveDirectoryW(W(link));
  return made;
}

bool IsLink(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(W(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Starts a host program under Wine. Wine fills PROCESS_INFORMATION with junk for a host
// program (no process handle, a stray thread "handle"), so nothing from it is used or closed:
// closing the stray value once closed a registry root handle of this process.
void RunHostProgram(const std::u16string& program, const std::string& arguments) {
  std::u16string commandLine = tvr::Utf8ToUtf16(tvr::Utf16ToUtf8(tvr::ExtractFileName(program)) + " " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION ignored{};
  ::CreateProcessW(W(program), W(commandLine.data()), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                   &ignored);
}

// Under Wine 8 neither CreateSymbolicLinkW (reports success, makes nothing) nor
// FSCTL_SET_REPARSE_POINT works; a symbolic link of the host file system shows as a linked
// folder there, so it is made with the host's ln, which Wine can start.
bool MakeHostLink(const std::u16string& link, const std::u16string& target) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName =
      reinterpret_cast<UnixName>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!unixName || !systest::Exists(u"Z:\\bin\\ln")) return false;
  auto unix = [&](const std::u16string& path) {
    char* name = unixName(W(path));
    std::string text = name ? name : "";
    if (name) ::HeapFree(::GetProcessHeap(), 0, name);
    return text;
  };
  const std::string parent = unix(tvr::ExtractFileDir(link));
  const std::string to = unix(target);
  if (parent.empty() || to.empty()) return false;
  RunHostProgram(u"Z:\\bin\\ln",
                 "-s \"" + to + "\" \"" + parent + "/" + tvr::Utf16ToUtf8(tvr::ExtractFileName(link)) + "\"");
  return systest::WaitFor([&] { return IsLink(link); }, 5000);
}

// Wine 8 cannot remove a host link through any Win32 call: the tests remove it with rm.
void RemoveHostLink(const std::u16string& link) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  char* name = unixName ? unixName(W(link)) : nullptr;
  if (!name) return;
  RunHostProgram(u"Z:\\bin\\rm", std::string("\"") + name + "\"");
  ::HeapFree(::GetProcessHeap(), 0, name);
  systest::WaitFor([&] { return !Exists(link); }, 5000);
}

// Checks a removal of a tree that holds the linked folder link: on Windows all is gone; a host
// link under Wine cannot be removed, so there it must be reported first, with everything else
// that could go gone.
void ExpectRemovedOrLinkReported(const tvr::TRemovalResult& result, const std::string& kind,
                                 const std::u16string& link, const std::u16string& tree) {
  EXPECT_FALSE(result.refused);
  if (kind != "host symbolic link") {
    EXPECT_TRUE(result.Succeeded());
    EXPECT_FALSE(Exists(tree));
    return;
  }
  ASSERT_FALSE(result.failed.empty());
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(result.failed.front(), link)) << tvr::Utf16ToUtf8(result.failed.front());
  RemoveHostLink(link);
  EXPECT_TRUE(tvr::RemoveFolderTree(tree).Succeeded());
  EXPECT_FALSE(Exists(tree));
}

// Some kind of linked folder at link, pointing to target; names the kind made, or empty.
std::string MakeLinkedFolder(const std::u16string& link, const std::u16string& target) {
  if (::CreateSymbolicLinkW(W(link), W(target), SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      IsLink(link))
    return "symbolic link";
  if (MakeJunction(link, target) && IsLink(link)) return "junction";
  if (MakeHostLink(link, target)) return "host symbolic link";
  return {};
}

class RemoveFolderTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = systest::NewTempFolder(u"removal");
    sentinel_ = base_ + u"\\sentinel";
    ASSERT_TRUE(::CreateDirectoryW(W(sentinel_), nullptr));
    ASSERT_TRUE(WriteFileText(sentinel_ + u"\\keep.txt", "keep"));
    tree_ = base_ + u"\\tree";
    ASSERT_TRUE(::CreateDirectoryW(W(tree_), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(W(tree_ + u"\\sub"), nullptr));
    ASSERT_TRUE(WriteFileText(tree_ + u"\\a.txt", "a"));
    ASSERT_TRUE(WriteFileText(tree_ + u"\\sub\\b.txt", "b"));
  }
  void TearDown() override {
    // Plain clean-up of what a failing test left; the sentinel is checked, not assumed.
    tvr::RemoveFolderTree(base_);
  }
  std::u16string base_, sentinel_, tree_;
};

TEST_F(RemoveFolderTreeTest, RemovesReadOnlyFilesAndFolders) {
  ASSERT_TRUE(::SetFileAttributesW(W(tree_ + u"\\a.txt"), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::SetFileAttributesW(W(tree_ + u"\\sub\\b.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesW(W(tree_ + u"\\sub"), FILE_ATTRIBUTE_READONLY));
  const tvr::TRemovalResult result = tvr::RemoveFolderTree(tree_ + u"\\");
  EXPECT_TRUE(result.Succeeded()) << tvr::Utf16ToUtf8(result.reason);
  EXPECT_EQ(result.removedFiles, 2u);
  EXPECT_FALSE(Exists(tree_));
  // Removing what is gone succeeds.
  EXPECT_TRUE(tvr::RemoveFolderTree(tree_).Succeeded());
}

TEST_F(RemoveFolderTreeTest, KeepsGoingPastAFileInUseAndReportsIt) {
  const std::u16string busy = tree_ + u"\\sub\\b.txt";
  tvr::UniqueFileHandle held(::CreateFileW(W(busy), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  const tvr::TRemovalResult result = tvr::RemoveFolderTree(tree_);
  EXPECT_FALSE(result.refused);
  EXPECT_FALSE(result.Succeeded());
  ASSERT_FALSE(result.failed.empty());
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(result.failed.front(), busy)) << tvr::Utf16ToUtf8(result.failed.front());
  EXPECT_FALSE(Exists(tree_ + u"\\a.txt")) << "the rest was removed";
  EXPECT_EQ(result.removedFiles, 1u);
  held.reset();
  EXPECT_TRUE(tvr::RemoveFolderTree(tree_).Succeeded());
}

// A file named last at the root goes only once everything else went: a removal that leaves
// something behind leaves it too.
TEST_F(RemoveFolderTreeTest, TheLastFileStaysWhileAnythingElseIsLeft) {
  ASSERT_TRUE(WriteFileText(tree_ + u"\\last.txt", "last"));
  const std::u16string busy = tree_ + u"\\sub\\b.txt";
  tvr::UniqueFileHandle held(::CreateFileW(W(busy), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  tvr::TRemovalResult result = tvr::RemoveFolderTree(tree_, {}, u"LAST.TXT");
  EXPECT_FALSE(result.Succeeded());
  EXPECT_TRUE(Exists(tree_ + u"\\last.txt"));
  EXPECT_FALSE(Exists(tree_ + u"\\a.txt"));
  held.reset();
  result = tvr::RemoveFolderTree(tree_, {}, u"last.txt");
  EXPECT_TRUE(result.Succeeded());
  EXPECT_FALSE(Exists(tree_));
}

TEST_F(RemoveFolderTreeTest, NeverFollowsAJunction) {
  if (!MakeJunction(tree_ + u"\\junction", sentinel_)) GTEST_SKIP() << "junctions cannot be made here";
  ASSERT_TRUE(IsLink(tree_ + u"\\junction"));
  ASSERT_TRUE(Exists(tree_ + u"\\junction\\keep.txt")) << "the junction leads to the sentinel";
  EXPECT_TRUE(tvr::RemoveFolderTree(tree_).Succeeded());
  EXPECT_FALSE(Exists(tree_));
  EXPECT_TRUE(Exists(sentinel_ + u"\\keep.txt"));
}

TEST_F(RemoveFolderTreeTest, NeverFollowsALinkedFolder) {
  const std::string kind = MakeLinkedFolder(tree_ + u"\\sub\\link", sentinel_);
  if (kind.empty()) GTEST_SKIP() << "no linked folder can be made here";
  std::cout << "[   NOTE   ] linked folder made as a " << kind << "\n";
  ASSERT_TRUE(Exists(tree_ + u"\\sub\\link\\keep.txt")) << "the link leads to the sentinel";
  const tvr::TRemovalResult result = tvr::RemoveFolderTree(tree_);
  EXPECT_TRUE(Exists(sentinel_ + u"\\keep.txt"));
  EXPECT_FALSE(Exists(tree_ + u"\\a.txt"));
  EXPECT_FALSE(Exists(tree_ + u"\\sub\\b.txt"));
  ExpectRemovedOrLinkReported(result, kind, tree_ + u"\\sub\\link", tree_);
  EXPECT_TRUE(Exists(sentinel_ + u"\\keep.txt"));
}

// Removes a linked folder made by MakeLinkedFolder as a link (test clean-up).
void RemoveLinkItself(const std::u16string& link, const std::string& kind) {
  if (kind == "host symbolic link") {
    RemoveHostLink(link);
  } else {
    ::RemoveDirectoryW(W(link));
  }
}

// A folder given that is itself a link is no folder of ours to empty: refused, nothing touched.
TEST_F(RemoveFolderTreeTest, ALinkGivenAsTheFolderIsRefused) {
  const std::u16string link = base_ + u"\\link";
  const std::string kind = MakeLinkedFolder(link, sentinel_);
  if (kind.empty()) GTEST_SKIP() << "no linked folder can be made here";
  const tvr::TRemovalResult result = tvr::RemoveFolderTree(link);
  EXPECT_TRUE(result.refused);
  EXPECT_NE(result.reason.find(u"link"), std::u16string::npos) << tvr::Utf16ToUtf8(result.reason);
  EXPECT_TRUE(IsLink(link));
  EXPECT_TRUE(Exists(sentinel_ + u"\\keep.txt"));
  EXPECT_FALSE(tvr::RemoveEmptyFolder(link));
  RemoveLinkItself(link, kind);
}

// The clean-up of dead runs' folders: only the folders chosen go, and a root that is a link (the
// temporary root planted as a link to another program's folder) is never entered.
TEST_F(RemoveFolderTreeTest, ChosenFoldersGoAndALinkedRootIsNotEntered) {
  const std::u16string guid = u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
  for (const std::u16string& folder : {tree_, sentinel_}) {
    ASSERT_TRUE(::CreateDirectoryW(W(folder + u"\\" + guid), nullptr));
    ASSERT_TRUE(WriteFileText(folder + u"\\" + guid + u"\\x.txt", "x"));
  }
  const std::u16string link = base_ + u"\\root-link";
  const std::string kind = MakeLinkedFolder(link, sentinel_);
  const auto dead = [&](const tvr::TFolderEntry& entry, const tvr::TFolderHandle&) { return entry.name == guid; };
  if (!kind.empty()) {
    EXPECT_TRUE(tvr::RemoveChosenFolders(link, dead).empty());
    EXPECT_TRUE(Exists(sentinel_ + u"\\" + guid + u"\\x.txt")) << kind << ": the link's target was entered";
    EXPECT_TRUE(Exists(sentinel_ + u"\\keep.txt"));
    RemoveLinkItself(link, kind);
  }
  EXPECT_TRUE(tvr::RemoveChosenFolders(tree_, dead).empty());
  EXPECT_FALSE(Exists(tree_ + u"\\" + guid));
  EXPECT_TRUE(Exists(tree_ + u"\\sub\\b.txt")) << "a folder not chosen stays";
  EXPECT_TRUE(Exists(tree_ + u"\\a.txt"));
  if (kind.empty()) GTEST_SKIP() << "no linked folder can be made here: only the real root was shown";
}

// Moves folder aside and puts a link to target in its place, as another program racing a removal
// would; empty text when no link can be made here. Returns where the real folder went.
std::u16string SwapForLink(const std::u16string& folder, const std::u16string& target, std::string& kind) {
  const std::u16string away = folder + u".away";
  if (!::MoveFileW(W(folder), W(away))) return {};
  kind = MakeLinkedFolder(folder, target);
  return kind.empty() ? std::u16string() : away;
}

// Once the removal holds the folder, renaming it and putting a link in its place changes nothing
// of what it reaches: what it removes is the real folder's contents, wherever that went.
TEST_F(RemoveFolderTreeTest, AFolderSwappedForALinkAfterItWasOpenedIsNeverEntered) {
  tvr::TFolderHandle::TOpen opened;
  const tvr::TFolderHandle held = tvr::TFolderHandle::Open(tree_, opened);
  ASSERT_EQ(opened, tvr::TFolderHandle::TOpen::Opened);
  std::string kind;
  const std::u16string away = SwapForLink(tree_, sentinel_, kind);
  if (away.empty()) GTEST_SKIP() << "no linked folder can be made here";
  ASSERT_TRUE(Exists(tree_ + u"\\keep.txt")) << "the name now leads to the sentinel";
  tvr::TRemovalResult result;
  tvr::RemoveFolderTree(held, tree_, result);
  EXPECT_TRUE(Exists(sentinel_ + u"\\keep.txt"));
  EXPECT_TRUE(Exists(tree_ + u"\\keep.txt"));
  // Windows deletes through the handle. Wine deletes by the name the file was opened by and, when
  // that name leads elsewhere now, keeps the file: then the result must say so.
  for (const std::u16string name : {u"\\a.txt", u"\\sub\\b.txt"}) {
    const bool reported = std::find(result.failed.begin(), result.failed.end(), tree_ + name) != result.failed.end();
    EXPECT_EQ(Exists(away + name), reported) << tvr::Utf16ToUtf8(name);
  }
  RemoveLinkItself(tree_, kind);
}

// A listed subfolder swapped for a link before it is opened: the open is refused (on Windows the
// link is opened as a link; where the open follows it, the object is not the listed one).
TEST_F(RemoveFolderTreeTest, AnEntrySwappedForALinkAfterTheListingIsNotOpened) {
  tvr::TFolderHandle::TOpen opened;
  const tvr::TFolderHandle tree = tvr::TFolderHandle::Open(tree_, opened);
  ASSERT_EQ(opened, tvr::TFolderHandle::TOpen::Opened);
  const std::optional<tvr::TFolderEntry> sub = tree.Find(u"SUB");
  ASSERT_TRUE(sub && sub->IsFolder());
  std::string kind;
  const std::u16string away = SwapForLink(tree_ + u"\\sub", sentinel_, kind);
  if (away.empty()) GTEST_SKIP() << "no linked folder can be made here";
  EXPECT_FALSE(tree.OpenFolder(*sub)) << "the link is not taken for the listed folder";
  EXPECT_FALSE(tree.Delete(*sub));
  const std::optional<tvr::TFolderEntry> a = tree.Find(u"a.txt");
  ASSERT_TRUE(a);
  ASSERT_TRUE(::MoveFileW(W(tree_ + u"\\a.txt"), W(tree_ + u"\\a.old")));
  ASSERT_TRUE(WriteFileText(tree_ + u"\\a.txt", "another file"));
  EXPECT_FALSE(tree.Delete(*a)) << "another file under the listed name is not the listed file";
  EXPECT_TRUE(Exists(tree_ + u"\\a.txt"));
  EXPECT_TRUE(Exists(sentinel_ + u"\\keep.txt"));
  RemoveLinkItself(tree_ + u"\\sub", kind);
}

// With administrator rights a link above the folder is not followed either: the data folder of a
// user, say, whose parent another program made a link to a folder of the system's.
TEST_F(RemoveFolderTreeTest, WithAdministratorRightsALinkAboveTheFolderIsNotFollowed) {
  if (!tvr::IsAdministrator()) GTEST_SKIP() << "followed without administrator rights, as the system resolves it";
  const std::u16string alias = base_ + u"\\alias";
  const std::string kind = MakeLinkedFolder(alias, tree_);
  if (kind.empty()) GTEST_SKIP() << "no linked folder can be made here";
  ASSERT_TRUE(Exists(alias + u"\\sub\\b.txt"));
  const tvr::TRemovalResult result = tvr::RemoveFolderTree(alias + u"\\sub");
  EXPECT_TRUE(result.refused);
  EXPECT_NE(result.reason.find(u"through a link"), std::u16string::npos) << tvr::Utf16ToUtf8(result.reason);
  EXPECT_TRUE(Exists(tree_ + u"\\sub\\b.txt"));
  EXPECT_FALSE(tvr::DeleteFileSafely(alias + u"\\a.txt"));
  EXPECT_TRUE(Exists(tree_ + u"\\a.txt"));
  EXPECT_TRUE(tvr::DeleteFileSafely(tree_ + u"\\a.txt"));
  EXPECT_FALSE(Exists(tree_ + u"\\a.txt"));
  RemoveLinkItself(alias, kind);
}

// New files are written only under new names: never over an existing file, never through a link.
TEST_F(RemoveFolderTreeTest, NewFilesAreNeverWrittenThroughAnExistingName) {
  tvr::TFolderHandle::TOpen opened;
  const tvr::TFolderHandle tree = tvr::TFolderHandle::Open(tree_, opened);
  ASSERT_EQ(opened, tvr::TFolderHandle::TOpen::Opened);
  const std::string bytes = "written";
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  DWORD error = 0;
  EXPECT_TRUE(tree.WriteNewFile(u"new.txt", data, error));
  EXPECT_EQ(systest::ReadFileText(tree_ + u"\\new.txt"), "written");
  EXPECT_FALSE(tree.WriteNewFile(u"a.txt", data, error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(systest::ReadFileText(tree_ + u"\\a.txt"), "a");
  const std::string kind = MakeLinkedFolder(tree_ + u"\\linked", sentinel_);
  if (!kind.empty()) {
    EXPECT_FALSE(tree.WriteNewFile(u"linked", data, error));
    EXPECT_EQ(systest::ReadFileText(sentinel_ + u"\\keep.txt"), "keep");
    RemoveLinkItself(tree_ + u"\\linked", kind);
  }
  EXPECT_FALSE(tree.WriteNewFile(u"..\\escape.txt", data, error));
  EXPECT_FALSE(Exists(base_ + u"\\escape.txt"));
}

// The system folders are only asked about: a fault must never cost the test machine its
// Windows folder. Refusal by RemoveFolderTree itself is shown on folders of the test's own.
TEST(RemoveFolderTree, SystemFoldersAreRefused) {
  const std::u16string windows = tvr::ExpandEnvironmentNames(u"%SystemRoot%", true);
  const std::u16string profile = tvr::ExpandEnvironmentNames(u"%USERPROFILE%", true);
  const std::u16string programs = tvr::ExpandEnvironmentNames(u"%ProgramFiles%", true);
  const std::u16string desktop = tvr::GetUserShellFolder(tvr::kUserDesktop);
  const std::u16string publicDesktop = tvr::GetCommonShellFolder(tvr::kCommonDesktop);
  ASSERT_FALSE(desktop.empty());
  ASSERT_FALSE(publicDesktop.empty());
  for (const std::u16string& folder :
       {windows, windows + u"\\", profile, tvr::ExtractFileDir(profile), programs, programs.substr(0, 3),
        tvr::LowerAscii(programs) + u"\\.", desktop, desktop + u"\\", publicDesktop}) {
    EXPECT_FALSE(tvr::WhyFolderRemovalRefused(folder).empty()) << tvr::Utf16ToUtf8(folder);
  }
  EXPECT_TRUE(tvr::WhyFolderRemovalRefused(windows + u"\\Temp\\tavs-not-there").empty());
  // A bare drive is refused as written, never first turned into the drive's current folder or root.
  const std::u16string drive = windows.substr(0, 2);
  for (const std::u16string& bare : {drive, u" " + drive, u"\\\\.\\" + drive}) {
    EXPECT_FALSE(tvr::WhyFolderRemovalRefused(bare).empty()) << tvr::Utf16ToUtf8(bare);
  }
}

// The known folders of the user and of the system, as the environment and the shell name them:
// each is refused, a folder below each is not.
TEST(RemoveFolderTree, KnownFoldersAreRefusedAndFoldersBelowThemAreNot) {
  const auto known = [](const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    std::u16string result;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) result = tvr::FromW(path);
    ::CoTaskMemFree(path);
    return result;
  };
  const auto env = [](const char16_t* name) { return tvr::ExpandEnvironmentNames(name, true); };
  const std::u16string folders[] = {
      known(FOLDERID_Documents), known(FOLDERID_Downloads), known(FOLDERID_Music), known(FOLDERID_Pictures),
      known(FOLDERID_Videos), known(FOLDERID_LocalAppDataLow), known(FOLDERID_StartMenu), known(FOLDERID_Programs),
      known(FOLDERID_CommonPrograms), known(FOLDERID_ProgramFilesX86), known(FOLDERID_PublicDocuments),
      env(u"%APPDATA%"), env(u"%LOCALAPPDATA%"), env(u"%ProgramData%"), env(u"%TEMP%"), env(u"%PUBLIC%"),
      env(u"%ALLUSERSPROFILE%"),
  };
  for (const std::u16string& folder : folders) {
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(folder.find(u'%'), std::u16string::npos) << tvr::Utf16ToUtf8(folder);
    EXPECT_FALSE(tvr::WhyFolderRemovalRefused(folder).empty()) << tvr::Utf16ToUtf8(folder);
    EXPECT_FALSE(tvr::WhyFolderRemovalRefused(tvr::LowerAscii(folder) + u"\\").empty()) << tvr::Utf16ToUtf8(folder);
    EXPECT_TRUE(tvr::WhyFolderRemovalRefused(folder + u"\\Tavrin Software\\Pelinor Desktop").empty())
        << tvr::Utf16ToUtf8(folder);
  }
}

class GuardedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = systest::NewTempFolder(u"guarded");
    real_ = base_ + u"\\real";
    guarded_ = real_ + u"\\guarded";
    ASSERT_TRUE(::CreateDirectoryW(W(real_), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(W(guarded_), nullptr));
    ASSERT_TRUE(WriteFileText(guarded_ + u"\\keep.txt", "keep"));
    ASSERT_TRUE(WriteFileText(real_ + u"\\beside.txt", "beside"));
  }
  void TearDown() override { tvr::RemoveFolderTree(base_, {}); }
  std::u16string base_, real_, guarded_;
};

TEST_F(GuardedFolderTest, RefusedFolderAndItsParentsAreNotTouched) {
  for (const std::u16string& folder : {guarded_, real_, real_ + u"\\", base_}) {
    const tvr::TRemovalResult result = tvr::RemoveFolderTree(folder, {guarded_});
    EXPECT_TRUE(result.refused) << tvr::Utf16ToUtf8(folder);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_TRUE(result.failed.empty());
  }
  EXPECT_TRUE(Exists(guarded_ + u"\\keep.txt"));
  EXPECT_TRUE(Exists(real_ + u"\\beside.txt"));
  // A folder beside the guarded one may go.
  ASSERT_TRUE(::CreateDirectoryW(W(real_ + u"\\other"), nullptr));
  EXPECT_TRUE(tvr::RemoveFolderTree(real_ + u"\\other", {guarded_}).Succeeded());
  EXPECT_FALSE(Exists(real_ + u"\\other"));
}

TEST_F(GuardedFolderTest, GuardedFolderReachedThroughALinkedParentIsRefused) {
  const std::string kind = MakeLinkedFolder(base_ + u"\\alias", real_);
  if (kind.empty()) GTEST_SKIP() << "no linked folder can be made here";
  const std::u16string throughLink = base_ + u"\\alias\\guarded";
  ASSERT_TRUE(Exists(throughLink + u"\\keep.txt"));
  EXPECT_FALSE(tvr::WhyRemovalRefused(throughLink, {guarded_}).has_value()) << "the spelling alone is not guarded";
  const tvr::TRemovalResult result = tvr::RemoveFolderTree(throughLink, {guarded_});
  EXPECT_TRUE(result.refused);
  EXPECT_TRUE(Exists(guarded_ + u"\\keep.txt"));
  EXPECT_TRUE(tvr::RemoveFolderTree(base_ + u"\\alias", {guarded_}).refused) << "a link given as the folder";
  EXPECT_TRUE(Exists(guarded_ + u"\\keep.txt"));
  RemoveLinkItself(base_ + u"\\alias", kind);
}

}  // namespace
