#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

// Reading shortcuts back through IShellLink needs COM on the test thread.
int main(int argc, char** argv) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  ::CoUninitialize();
  return result;
}
