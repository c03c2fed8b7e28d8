#include <gtest/gtest.h>

#include <shlobj.h>

#include "sys_support.h"
#include "system/Files_win.h"
#include "system/PathTemplates_win.h"
#include "system/ShellFolders_win.h"
#include "system/Shell_win.h"
#include "system/Shortcuts_win.h"

namespace {

std::u16string ReadUtf16File(const std::u16string& path) {
  tvr::UniqueFileHandle file(::CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  std::u16string text(4096, u'\0');
  DWORD got = 0;
  ::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size() * 2), &got, nullptr);
  text.resize(got / 2);
  return text;
}

TEST(ShellRun, StartsWithParametersAndWorkingFolderWithoutWaiting) {
  const std::u16string folder = systest::NewTempFolder(u"shellrun");
  const std::u16string out = folder + u"\\start.txt";
  tvr::ShellRun(systest::HelperPath(), false, u"write-start \"" + out + u"\"", false, folder);
  ASSERT_TRUE(systest::WaitFor([&] { return !ReadUtf16File(out).empty(); }));
  const std::u16string text = ReadUtf16File(out);
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(text.substr(0, text.find(u'\n')), folder)) << tvr::Utf16ToUtf8(text);
  EXPECT_NE(text.find(u"write-start"), std::u16string::npos);
  // A missing file is not reported.
  EXPECT_NO_THROW(tvr::ShellRun(folder + u"\\missing.exe", false, u"", false, u""));
  ::DeleteFileW(W(out));
  ::RemoveDirectoryW(W(folder));
}

TEST(ShellFolders, TablesAgainstTheRegistry) {
  EXPECT_EQ(tvr::GetUserShellFolder(0), tvr::ExpandEnvironmentNames(u"%USERPROFILE%", true));
  for (const int index : {14, 24, 27}) {
    const std::u16string folder = tvr::GetUserShellFolder(index);
    EXPECT_FALSE(folder.empty()) << index;
    EXPECT_EQ(folder.find(u'%'), std::u16string::npos) << tvr::Utf16ToUtf8(folder);
  }
  // The desktop is the system's own desktop folder.
  wchar_t desktop[MAX_PATH];
  ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop), S_OK);
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(tvr::GetUserShellFolder(14), tvr::FromW(desktop)));
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(tvr::GetUserShellFolder(24),
                                     tvr::IncludeTrailingPathDelimiter(tvr::GetUserShellFolder(27)) + u"Programs"));
  EXPECT_FALSE(tvr::GetCommonShellFolder(3).empty());
  EXPECT_FALSE(tvr::GetCommonShellFolder(5).empty());
  EXPECT_EQ(tvr::GetUserShellFolder(31), u"");
  EXPECT_EQ(tvr::GetUserShellFolder(-1), u"");
  EXPECT_EQ(tvr::GetCommonShellFolder(13), u"");
}

struct LinkFields {
  std::u16string target, arguments, description, directory, iconPath;
  int iconIndex = -1;
};

LinkFields ReadLink(const std::u16string& file) {
  LinkFields fields;
  tvr::ComPtr<IShellLinkW> link = tvr::CreateShellLink();
  tvr::ComPtr<IPersistFile> persist = link.As<IPersistFile>();
  if (!persist || FAILED(persist->Load(W(file), STGM_READ))) return fields;
  wchar_t buffer[1024];
  if (SUCCEEDED(link->GetPath(buffer, 1024, nullptr, SLGP_RAWPATH))) fields.target = tvr::FromW(buffer);
  if (SUCCEEDED(link->GetArguments(buffer, 1024))) fields.arguments = tvr::FromW(buffer);
  if (SUCCEEDED(link->GetDescription(buffer, 1024))) fields.description = tvr::FromW(buffer);
  if (SUCCEEDED(link->GetWorkingDirectory(buffer, 1024))) fields.directory = tvr::FromW(buffer);
  int index = -1;
  if (SUCCEEDED(link->GetIconLocation(buffer, 1024, &index))) {
    fields.iconPath = tvr::FromW(buffer);
    fields.iconIndex = index;
  }
  return fields;
}

TEST(CreateShortcut, WritesEveryFieldAndOverwrites) {
  const std::u16string folder = systest::NewTempFolder(u"links");
  const std::u16string target = systest::HelperPath();
  const std::u16string link = folder + u"\\Pelinor Desktop.lnk";
  tvr::CreateShortcut(target, link, folder, u"Chat with friends", u"--safe \"two words\"", target, 3);
  ASSERT_TRUE(tvr::FileExists(link));
  LinkFields read = ReadLink(link);
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(read.target, target)) << tvr::Utf16ToUtf8(read.target);
  EXPECT_EQ(read.arguments, u"--safe \"two words\"");
  EXPECT_EQ(read.description, u"Chat with friends");
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(read.directory, folder));
  EXPECT_TRUE(tvr::EqualsNoCaseAscii(read.iconPath, target));
  EXPECT_EQ(read.iconIndex, 3);

  // Overwriting: no working folder, no icon, other texts.
  tvr::CreateShortcut(target, link, u"", u"Second", u"", u"", 0);
  read = ReadLink(link);
  EXPECT_EQ(read.description, u"Second");
  EXPECT_EQ(read.arguments, u"");
  EXPECT_EQ(read.directory, u"");
  EXPECT_EQ(read.iconPath, u"");

  // A link into a missing folder fails silently.
  EXPECT_NO_THROW(tvr::CreateShortcut(target, folder + u"\\missing\\x.lnk", u"", u"", u"", u"", 0));
  EXPECT_FALSE(tvr::FileExists(folder + u"\\missing\\x.lnk"));
  ::DeleteFileW(W(link));
  ::RemoveDirectoryW(W(folder));
}

TEST(SplitIconLocation, RealFileWithACommaIsTakenWhole) {
  const std::u16string folder = systest::NewTempFolder(u"icons");
  const std::u16string odd = folder + u"\\odd,2";
  ASSERT_TRUE(systest::WriteFileText(odd, "x"));
  std::u16string path;
  int32_t index = -1;
  tvr::SplitIconLocation(odd, path, index);
  EXPECT_EQ(path, odd);
  EXPECT_EQ(index, 0);
  tvr::SplitIconLocation(folder + u"\\app.exe, 2", path, index);
  EXPECT_EQ(path, folder + u"\\app.exe");
  EXPECT_EQ(index, 2);
  ::DeleteFileW(W(odd));
  ::RemoveDirectoryW(W(folder));
}

TEST(GetFolderSize, AddsFilesAtAnyDepthAndRaisesForAMissingFolder) {
  const std::u16string folder = systest::NewTempFolder(u"size");
  ASSERT_TRUE(::CreateDirectoryW(W(folder + u"\\a"), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(W(folder + u"\\a\\b"), nullptr));
  ASSERT_TRUE(systest::WriteFileText(folder + u"\\top.bin", std::string(1000, 'x')));
  ASSERT_TRUE(systest::WriteFileText(folder + u"\\a\\mid.bin", std::string(20, 'x')));
  ASSERT_TRUE(systest::WriteFileText(folder + u"\\a\\b\\deep.bin", std::string(3, 'x')));
  EXPECT_EQ(tvr::GetFolderSize(folder), 1023);
  EXPECT_EQ(tvr::GetFolderSize(folder + u"\\a\\"), 23);
  EXPECT_THROW(tvr::GetFolderSize(folder + u"\\none"), std::runtime_error);
  for (const char16_t* f : {u"\\a\\b\\deep.bin", u"\\a\\mid.bin", u"\\top.bin"}) ::DeleteFileW(W(folder + f));
  ::RemoveDirectoryW(W(folder + u"\\a\\b"));
  ::RemoveDirectoryW(W(folder + u"\\a"));
  ::RemoveDirectoryW(W(folder));
}

}  // namespace
