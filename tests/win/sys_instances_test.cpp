#include <gtest/gtest.h>

#include <stdexcept>

#include "sys_support.h"
#include "system/InstanceId.h"
#include "system/Instances_win.h"

namespace {

using systest::HelperPath;
using systest::Start;

TEST(InstanceGuard, OwnProcess) {
  tvr::ReleaseInstanceGuard();
  EXPECT_THROW(tvr::OtherInstanceRunning(), std::runtime_error);
  EXPECT_EQ(tvr::GetInstanceID(), tvr::MakeInstanceID(tvr::OwnExecutablePath()));
  tvr::InitInstanceGuard(true, true);
  EXPECT_FALSE(tvr::OtherInstanceRunning());
  // The marker and the published block are named after the instance id.
  tvr::UniqueHandle marker(::OpenSemaphoreW(SYNCHRONIZE, FALSE, W(tvr::GetInstanceID())));
  EXPECT_TRUE(marker);
  tvr::UniqueHandle block(::OpenFileMappingW(FILE_MAP_READ, FALSE, W(u"mem_appinfo_" + tvr::GetInstanceID())));
  ASSERT_TRUE(block);
  tvr::UniqueMapView view(::MapViewOfFile(block.get(), FILE_MAP_READ, 0, 0, 21));
  ASSERT_TRUE(view);
  const auto* bytes = static_cast<const uint8_t*>(view.get());
  EXPECT_EQ(bytes[0], 1);
  const uint32_t pid = bytes[1] | bytes[2] << 8 | bytes[3] << 16 | static_cast<uint32_t>(bytes[4]) << 24;
  EXPECT_EQ(pid, ::GetCurrentProcessId());
  marker.reset();
  tvr::ReleaseInstanceGuard();
  EXPECT_THROW(tvr::OtherInstanceRunning(), std::runtime_error);
  EXPECT_FALSE(tvr::UniqueHandle(::OpenSemaphoreW(SYNCHRONIZE, FALSE, W(tvr::GetInstanceID()))));
}

TEST(InstanceGuard, SecondStartSeesTheFirstACopyElsewhereDoesNot) {
  const std::u16string helper = HelperPath();
  systest::Started holder = Start(helper, u"guard-hold");
  ASSERT_TRUE(holder.process);
  const std::u16string id = tvr::MakeInstanceID(helper);
  ASSERT_TRUE(systest::WaitFor([&] { return static_cast<bool>(tvr::UniqueHandle(::OpenSemaphoreW(SYNCHRONIZE, FALSE, W(id)))); }))
      << "the holder never created its marker " << tvr::Utf16ToUtf8(id);

  EXPECT_EQ(Start(helper, u"guard-check").Wait(), 1u);

  const std::u16string folder = systest::NewTempFolder(u"guard");
  const std::u16string copy = folder + u"\\sys_helper.exe";
  ASSERT_TRUE(::CopyFileW(W(helper), W(copy), FALSE));
  EXPECT_EQ(Start(copy, u"guard-check").Wait(), 0u);

  // Once the first instance is gone, the next start is first again.
  ::TerminateProcess(holder.process.get(), 0);
  holder.Wait();
  EXPECT_EQ(Start(helper, u"guard-check").Wait(), 0u);

  ::DeleteFileW(W(copy));
  ::RemoveDirectoryW(W(folder));
}

}  // namespace
