// The installer reads its payload through the one handle it checked it with: its file renamed and
// another put at its name while the wizard waits, the install still writes what was checked.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Harness.h"
#include "install_helpers.h"
#include "window_test.h"
#include "wizard_gui.h"

namespace e2e {
namespace {

using namespace e2e::gui;
using namespace e2e::install;

using OwnFile = ProgramWindowTest;

std::map<std::wstring, std::string> InstalledPayload(const std::wstring& installer) {
  std::map<std::wstring, std::string> files;
  for (const auto& [name, size] : PayloadEntries(installer)) files[name] = ReadFileBytes(UserInstallDir() + name);
  return files;
}

TEST_F(OwnFile, RenamedAndReplacedWhileTheWizardWaitsInstallsWhatWasChecked) {
  // What the intact installer installs, byte for byte.
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::map<std::wstring, std::string> expected = InstalledPayload(InstallerExe());
  ASSERT_FALSE(expected.empty());
  ResetSystemState();

  const std::wstring folder = TempFolder() + L"\\own-file-" + std::to_wstring(::GetCurrentProcessId());
  RemoveTree(folder);
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring setup = folder + L"\\Setup.exe";
  ASSERT_TRUE(::CopyFileW(InstallerExe().c_str(), setup.c_str(), FALSE));

  HWND form = Start(setup, L"--language en");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
  // A running program's file may be renamed; in its place, one whose payload differs in one file
  // with both CRC-32s fitted (read by name, it would extract without complaint).
  ASSERT_TRUE(::MoveFileW(setup.c_str(), (folder + L"\\Setup-moved.exe").c_str())) << ::GetLastError();
  ASSERT_TRUE(::CopyFileW((BinFolder() + L"\\TavsInstallerTampered.exe").c_str(), setup.c_str(), FALSE));

  Click(WaitForControl(form, L"FXButton", L"Only for this user"));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_License"));
  Click(WaitForControl(form, L"FXRadioButton", L"Agree"));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Settings"));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Ready"));
  ASSERT_TRUE(ClickButton(form, L"Install"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", std::chrono::seconds(60))) << "ended on another page";
  EXPECT_TRUE(InstalledPayload(InstallerExe()) == expected) << "an installed file is not the checked payload's";

  ASSERT_TRUE(QuitWindow(p_->Id()));
  p_.reset();
  RemoveTree(folder);
}

}  // namespace
}  // namespace e2e
