// --verify names exactly the files of the installation that are missing or differ and ends with
// its own code; --repair restores exactly those from the payload and leaves every other file as it
// was (the same file, its modification time unchanged), after which --verify finds nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Harness.h"
#include "install_helpers.h"
#include "wizard_gui.h"

namespace e2e::install {
namespace {

constexpr DWORD kInstallationDiffers = 14;
constexpr DWORD kNothingInstalled = 10;

uint64_t ModifiedTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// The files the run's lines name as missing or different, with the word it used.
std::map<std::wstring, std::wstring> NamedFiles(const RunResult& r) {
  std::map<std::wstring, std::wstring> named;
  for (const std::wstring& line : r.lines) {
    for (const std::wstring word : {L"Missing", L"Differs"}) {
      const std::wstring prefix = L"(!) " + word + L": ";
      if (line.rfind(prefix, 0) == 0) named[line.substr(prefix.size())] = word;
    }
  }
  return named;
}

class VerifyAndRepair : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystemState(); }
  void TearDown() override {
    EndProcessesNamed(L"TavsInstallerSmallFiles.exe");
    ResetSystemState();
  }
};

TEST_F(VerifyAndRepair, NameAndRestoreExactlyTheFilesThatAreMissingOrDamaged) {
  const std::wstring program = BinFolder() + L"\\TavsInstallerSmallFiles.exe";
  const RunResult none = RunThroughCmd(program, L"--verify");
  EXPECT_EQ(none.exitCode, kNothingInstalled) << none.output;

  ASSERT_EQ(RunThroughCmd(program, L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  const RunResult clean = RunThroughCmd(program, L"--verify");
  EXPECT_EQ(clean.exitCode, 0u) << clean.output;
  EXPECT_TRUE(NamedFiles(clean).empty()) << clean.output;

  std::map<std::wstring, std::string> installed = FilesWithBytes(dir);
  installed.erase(L"TavsInstall.manifest");
  std::vector<std::wstring> generated;
  for (const auto& [path, bytes] : installed) {
    if (path.find(L'\\') != std::wstring::npos && bytes.size() > 10) generated.push_back(path);
  }
  ASSERT_GT(generated.size(), 6000u);
  // Deleted: the program, the uninstaller and a generated file; damaged: one at its last byte
  // (the same size), one cut short.
  const std::map<std::wstring, std::wstring> damage = {
      {L"PelinorDesktop.exe", L"Missing"}, {L"Uninstall.exe", L"Missing"}, {generated[17], L"Missing"},
      {generated[4000], L"Differs"},      {generated[5999], L"Differs"}};
  for (const auto& [path, word] : damage) {
    if (word == L"Missing") {
      ASSERT_TRUE(::DeleteFileW((dir + path).c_str())) << path;
    }
  }
  std::string lastByte = installed[generated[4000]];
  lastByte.back() = static_cast<char>(lastByte.back() ^ 1);
  WriteFileBytes(dir + generated[4000], lastByte);
  WriteFileBytes(dir + generated[5999], installed[generated[5999]].substr(0, 3));

  std::map<std::wstring, uint64_t> times;
  std::map<std::wstring, std::optional<FileId>> ids;
  for (const auto& [path, bytes] : installed) {
    if (damage.count(path)) continue;
    times[path] = ModifiedTime(dir + path);
    ids[path] = FileIdOf(dir + path);
  }
  ::Sleep(50);  // a file written again now would have another time

  const RunResult verify = RunThroughCmd(program, L"--verify");
  EXPECT_EQ(verify.exitCode, kInstallationDiffers) << verify.output;
  EXPECT_TRUE(NamedFiles(verify) == damage) << verify.output;

  const RunResult repair = RunThroughCmd(program, L"--repair");
  ASSERT_EQ(repair.exitCode, 0u) << repair.output;
  EXPECT_TRUE(NamedFiles(repair) == damage) << "the repair's plan: " << repair.output;
  const std::map<std::wstring, std::string> after = FilesWithBytes(dir);
  for (const auto& [path, bytes] : installed) {
    ASSERT_TRUE(after.count(path)) << path << " is not restored";
    EXPECT_TRUE(after.at(path) == bytes) << path << " is not as installed";
  }
  // Extraction gives a file the payload's time again: the file id tells a file written anew.
  size_t retimed = 0, rewritten = 0;
  for (const auto& [path, time] : times) {
    retimed += ModifiedTime(dir + path) != time ? 1 : 0;
    rewritten += FileIdOf(dir + path) != ids[path] ? 1 : 0;
  }
  EXPECT_EQ(retimed, 0u) << "files that were as installed got another modification time";
  EXPECT_EQ(rewritten, 0u) << "files that were as installed were written again";
  EXPECT_TRUE(StagedLeftovers(dir).empty());
  EXPECT_TRUE(InstalledApplicationStarts(dir));

  const RunResult again = RunThroughCmd(program, L"--verify");
  EXPECT_EQ(again.exitCode, 0u) << again.output;
}

// The wizard on an installation of its own version offers the repair beside installing again;
// chosen, it goes from the welcome page to the ready page and restores only what is missing.
TEST_F(VerifyAndRepair, TheWizardOfTheSameVersionOffersRepair) {
  using namespace e2e::gui;
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  const std::map<std::wstring, std::string> installed = FilesWithBytes(dir);
  std::map<std::wstring, std::optional<FileId>> ids;
  for (const auto& [path, bytes] : installed) ids[path] = FileIdOf(dir + path);
  const std::wstring deleted = L"icon.ico";
  ASSERT_TRUE(::DeleteFileW((dir + deleted).c_str()));

  Process p(InstallerExe(), L"--language en");
  HWND form = WaitForTopWindow(p.Id(), L"FXForm");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome")) << "showing " << ::testing::PrintToString(VisiblePage(form));
  HWND repair = WaitForControl(form, L"FXRadioButton", L"Repair: restore the files that are missing or damaged");
  HWND again = FindControl(form, L"FXRadioButton", L"Install again with other settings");
  ASSERT_NE(repair, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(IsChecked(again)) << "installing again is the default";
  Click(repair);
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Ready")) << "showing " << ::testing::PrintToString(VisiblePage(form));
  ASSERT_TRUE(ClickButton(form, L"Install"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", std::chrono::seconds(60)));
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p.Wait(), 0u);

  const std::map<std::wstring, std::string> after = FilesWithBytes(dir);
  for (const auto& [path, bytes] : installed) {
    if (path == L"TavsInstall.manifest") continue;
    ASSERT_TRUE(after.count(path)) << path;
    EXPECT_TRUE(after.at(path) == bytes) << path;
    if (path != deleted) EXPECT_TRUE(FileIdOf(dir + path) == ids[path]) << path << " was written again";
  }
}


// The record offers Modify and Repair through the installer the installation keeps: the system's
// list starts "ModifyPath" as it stands in the record; that program's wizard repairs from its own
// payload although it runs from the folder it replaces, and the uninstall removes it with the rest.
TEST_F(VerifyAndRepair, TheRecordsRepairCommandRestoresFromTheKeptInstaller) {
  using namespace e2e::gui;
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring dir = UserInstallDir();
  const std::wstring kept = dir + L"Repair.exe";
  ASSERT_TRUE(FilesWithBytes(dir)[L"Repair.exe"] == ReadFileBytes(InstallerExe())) << "the kept installer is not a copy";
  std::wstring command;
  ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kRecordKey, L"ModifyPath", command));
  EXPECT_EQ(command, L"\"" + kept + L"\"");
  const std::map<std::wstring, std::pair<DWORD, std::string>> values = RecordValues(HKEY_CURRENT_USER);
  ASSERT_TRUE(values.count(L"NoModify") && values.count(L"NoRepair"));
  EXPECT_EQ(values.at(L"NoModify").second, std::string(4, '\0')) << "NoModify is not 0";
  EXPECT_EQ(values.at(L"NoRepair").second, std::string(4, '\0')) << "NoRepair is not 0";

  const std::map<std::wstring, std::string> installed = FilesWithBytes(dir);
  std::map<std::wstring, std::optional<FileId>> ids;
  for (const auto& [path, bytes] : installed) ids[path] = FileIdOf(dir + path);
  const std::set<std::wstring> damaged = {L"icon.ico", L"PelinorDesktop.exe"};
  ASSERT_TRUE(::DeleteFileW((dir + L"icon.ico").c_str()));
  WriteFileBytes(dir + L"PelinorDesktop.exe", "damaged");

  // The program the command names, started as the list starts it (the labels below are English).
  ASSERT_TRUE(command.size() > 2 && command.front() == L'"' && command.back() == L'"');
  Process p(command.substr(1, command.size() - 2), L"--language en");
  HWND form = WaitForTopWindow(p.Id(), L"FXForm");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome")) << "showing " << ::testing::PrintToString(VisiblePage(form));
  HWND repair = WaitForControl(form, L"FXRadioButton", L"Repair: restore the files that are missing or damaged");
  ASSERT_NE(repair, nullptr);
  Click(repair);
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Ready")) << "showing " << ::testing::PrintToString(VisiblePage(form));
  ASSERT_TRUE(ClickButton(form, L"Install"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", std::chrono::seconds(60)))
      << "showing " << ::testing::PrintToString(VisiblePage(form));
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p.Wait(), 0u);

  const std::map<std::wstring, std::string> after = FilesWithBytes(dir);
  for (const auto& [path, bytes] : installed) {
    if (path == L"TavsInstall.manifest") continue;
    ASSERT_TRUE(after.count(path)) << path << " is not restored";
    EXPECT_TRUE(after.at(path) == bytes) << path << " is not as installed";
    if (!damaged.count(path)) {
      EXPECT_TRUE(FileIdOf(dir + path) == ids[path]) << path << " was written again";
    }
  }
  // The running program's file, moved beside the folder for the switch, goes once it has ended.
  const std::wstring parent = dir.substr(0, dir.find_last_of(L'\\', dir.size() - 2) + 1);
  const auto movedOut = [&] {
    size_t n = 0;
    for (const std::wstring& name : ListFolder(parent)) n += name.find(L".repair-") != std::wstring::npos ? 1 : 0;
    return n;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (movedOut() > 0 && std::chrono::steady_clock::now() < until) ::Sleep(200);
  EXPECT_EQ(movedOut(), 0u) << "the moved-out program stayed in " << ::testing::PrintToString(parent);
  EXPECT_TRUE(StagedLeftovers(dir).empty());
  const RunResult verify = RunThroughCmd(InstallerExe(), L"--verify");
  EXPECT_EQ(verify.exitCode, 0u) << verify.output;

  const RunResult removed = RunThroughCmd(dir + L"Uninstall.exe", L"--silent");
  EXPECT_EQ(removed.exitCode, 0u) << removed.output;
  EXPECT_FALSE(FileExists(kept));
  EXPECT_FALSE(DirectoryExists(dir));
}

}  // namespace
}  // namespace e2e::install
