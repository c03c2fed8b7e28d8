// Private folders: made new under a random name in the Windows folder's Temp, with a descriptor
// for Administrators and SYSTEM alone (read back: Wine keeps no descriptor of its own), written
// into with new files only.

#include <windows.h>

#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>

#include "support/PrivateDescriptor.h"
#include "sys_support.h"
#include "system/FileRemoval_win.h"
#include "system/FolderHandle_win.h"
#include "system/PrivateFolder_win.h"

namespace {

using systest::Exists;

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

TEST(PrivateFolder, IsMadeNewWithADescriptorForAdministratorsAndSystemAlone) {
  std::u16string path;
  tvr::TFolderHandle folder = tvr::CreatePrivateFolder(u"tavs-test-", path);
  ASSERT_TRUE(folder);
  const std::u16string root = tvr::PrivateFolderRoot();
  ASSERT_EQ(tvr::ExtractFileDir(path), root);
  const std::u16string name = tvr::ExtractFileName(path);
  EXPECT_EQ(name.size(), std::u16string(u"tavs-test-").size() + 16);
  EXPECT_EQ(name.rfind(u"tavs-test-", 0), 0u);
  EXPECT_EQ(testsupport::WhyNotPrivate(Wide(path)), "") << tvr::Utf16ToUtf8(tvr::DescriptorText(folder.get()));
  EXPECT_FALSE(tvr::DescriptorText(folder.get()).empty());

  // The check itself: a folder made there without the descriptor is not private.
  const std::u16string plain = root + u"\\tavs-test-plain-" + tvr::RandomString(8, 7);
  ASSERT_TRUE(::CreateDirectoryW(W(plain), nullptr));
  EXPECT_NE(testsupport::WhyNotPrivate(Wide(plain)), "");
  ::RemoveDirectoryW(W(plain));

  // Files go in new, never over an existing one.
  const std::string bytes = "copy";
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  DWORD error = 0;
  EXPECT_TRUE(folder.WriteNewFile(u"file.bin", data, error));
  EXPECT_FALSE(folder.WriteNewFile(u"file.bin", data, error));
  EXPECT_EQ(systest::ReadFileText(path + u"\\file.bin"), "copy");

  // A given name that is taken is never used.
  std::u16string again;
  EXPECT_THROW(tvr::CreatePrivateFolder(u"", again, name), std::runtime_error);

  tvr::TRemovalResult removal;
  tvr::RemoveFolderTree(folder, path, removal);
  const uint64_t id = tvr::FileIdOf(folder.get());
  folder = tvr::TFolderHandle();
  EXPECT_TRUE(removal.Succeeded());
  EXPECT_TRUE(tvr::FolderGone(path, id));
  EXPECT_FALSE(Exists(path));
}

}  // namespace
