#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// These tests install, update and remove for real, with records that name folders of the user's
// on purpose: they run only where a removal that goes wrong can reach no host file, in the sealed
// prefix (scripts/wine-sealed-run), whose only drive is C:. Listing them needs no prefix at all.
// The one other drive allowed is the small drive that tests/e2e/small_drive.sh maps for
// SmallDrive.*: named in TAVS_SMALL_DRIVE, and a tmpfs of a few MB made empty for the run, which no
// host file system is.
static DWORD SmallDriveBit() {
  wchar_t name[8] = {};
  if (::GetEnvironmentVariableW(L"TAVS_SMALL_DRIVE", name, 8) != 2 || name[1] != L':' || name[0] < L'D' ||
      name[0] > L'Z') {
    return 0;
  }
  const wchar_t root[] = {name[0], L':', L'\\', 0};
  ULARGE_INTEGER total{};
  if (!::GetDiskFreeSpaceExW(root, nullptr, &total, nullptr) || total.QuadPart > (64ull << 20)) return 0;
  return 1u << (name[0] - L'A');
}

static bool Sealed() {
  const DWORD drives = ::GetLogicalDrives() & ~SmallDriveBit();
  return drives == (1u << 2);  // C: alone
}

// Reading shortcuts back through IShellLink needs COM on the test thread.
int main(int argc, char** argv) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ::testing::InitGoogleTest(&argc, argv);
  const bool listing = ::testing::GTEST_FLAG(list_tests);
  if (!listing && !Sealed()) {
    std::fprintf(stderr, "e2e_tests: refusing to run outside the sealed test prefix (drives other than C: are "
                         "reachable); run them through scripts/wine-sealed-run inside scripts/wine-env\n");
    return 2;
  }
  const int result = RUN_ALL_TESTS();
  ::CoUninitialize();
  return result;
}
