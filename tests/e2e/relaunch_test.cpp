// Relaunches and self-deletion with hostile text: a program that starts itself again (language
// restart, the uninstaller's temporary copy, the installer's hand-over) must hand every argument
// over as it received it, and the self-deletion of a copy whose folder name holds the command
// interpreter's special characters must delete that copy and nothing else.

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "Harness.h"
#include "install_helpers.h"
#include "system/CommandLine.h"
#include "system/Text.h"
#include "system/WinText_win.h"
#include "uninstall_helpers.h"
#include "wizard_gui.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Arguments as our programs read them: split by their own rules, program name dropped.
std::vector<std::u16string> ArgumentsOf(const std::wstring& commandLine) {
  auto parts = tvr::SplitCommandLine(tvr::FromW(commandLine));
  if (!parts.empty()) parts.erase(parts.begin());
  return parts;
}

std::string Narrow(const std::wstring& s) { return tvr::Utf16ToUtf8(tvr::FromW(s)); }

// A copy's arguments without what a waiting hand-over puts first (its report channel and the
// run's log): the rest is what it was given.
std::vector<std::u16string> GivenArguments(const std::wstring& commandLine) {
  std::vector<std::u16string> rest;
  for (const std::wstring& argument : uninstall::SplitCopyArguments(commandLine).rest) rest.push_back(tvr::FromW(argument));
  return rest;
}

// The tests set TAVS_ODD to "victim": the path a command interpreter that expanded the
// variable inside a folder or file name would reach instead. Its folder is created.
std::wstring ExpandedOdd(const std::wstring& path) {
  std::wstring out = path;
  const std::wstring name = L"%TAVS_ODD%";
  for (size_t at; (at = out.find(name)) != std::wstring::npos;) out.replace(at, name.size(), L"victim");
  ::SHCreateDirectoryExW(nullptr, out.substr(0, out.find_last_of(L'\\')).c_str(), nullptr);
  return out;
}

// A value with spaces, a trailing backslash, quotes in the middle and characters that mean
// something to the command interpreter; "tab\there" would be split by a line quoted only at spaces.
const std::wstring kOddArguments =
    L"--installpath \"C:\\a b\\\" \"x & y ^(z)! 100% %TEMP%\" ab\"c d\"ef \"tab\there\"";

std::vector<std::u16string> OddArgumentsAfter(const std::vector<std::u16string>& first) {
  std::vector<std::u16string> out = first;
  for (auto& a : ArgumentsOf(L"p " + kOddArguments)) out.push_back(a);
  return out;
}

class Relaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    uninstall::EndTemporaryCopies();
    ResetSystemState();
  }
  void TearDown() override {
    for (const auto& [name, value] : savedEnvironment_) {
      ::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    }
    install::EndProcessesNamed(L"TavsInstaller.exe");
    uninstall::EndTemporaryCopies();
    for (const auto& path : cleanUp_) RemoveTree(path);
    ResetSystemState();
  }

  void SetEnvironment(const std::wstring& name, const std::wstring& value) {
    wchar_t buffer[32768];
    const DWORD n = ::GetEnvironmentVariableW(name.c_str(), buffer, 32768);
    savedEnvironment_.emplace_back(name, n > 0 ? std::optional<std::wstring>(std::wstring(buffer, n)) : std::nullopt);
    ::SetEnvironmentVariableW(name.c_str(), value.c_str());
  }

  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> savedEnvironment_;
  std::vector<std::wstring> cleanUp_;
};

TEST_F(Relaunch, UninstallerCopyReceivesTheArgumentsIntact) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  ::SHCreateDirectoryExW(nullptr, uninstall::AppDataDir().c_str(), nullptr);
  WriteFileBytes(uninstall::AppDataDir() + L"\\settings.json", "{}");
  uninstall::CopyWatcher copy(L"uninstaller_temp_");
  // Started directly: no command interpreter between the test and the program.
  EXPECT_EQ(RunDirect(install::UserInstallDir() + L"Uninstall.exe", L"--silent " + kOddArguments + L" --keep-app-data")
                .exitCode,
            0u);
  ASSERT_TRUE(copy.WaitForStart());
  const std::wstring dir = install::UserInstallDir();
  std::vector<std::u16string> expected = OddArgumentsAfter(
      {u"--auto-delete", u"--installed-in", tvr::FromW(dir.substr(0, dir.size() - 1)), u"--silent"});
  expected.push_back(u"--keep-app-data");
  EXPECT_EQ(GivenArguments(copy.commandLine), expected) << Narrow(copy.commandLine);
  ASSERT_TRUE(copy.WaitForEnd(60s));
  // The switches after the odd values still worked.
  EXPECT_EQ(copy.exitCode, 0u);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, install::kRecordKey));
  EXPECT_EQ(ReadFileBytes(uninstall::AppDataDir() + L"\\settings.json"), "{}");
  RemoveTree(uninstall::AppDataDir());
}

TEST_F(Relaunch, InstallerHandOverPassesTheArgumentsIntact) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  uninstall::CopyWatcher copy(L"uninstaller_temp_i_");
  EXPECT_EQ(RunDirect(InstallerExe(), L"--uninstall --silent " + kOddArguments).exitCode, 0u);
  ASSERT_TRUE(copy.WaitForStart());
  EXPECT_EQ(GivenArguments(copy.commandLine),
            OddArgumentsAfter({u"--auto-delete", u"--record", u"user", u"--uninstall", u"--silent"}))
      << Narrow(copy.commandLine);
  ASSERT_TRUE(copy.WaitForEnd(60s));
  EXPECT_EQ(copy.exitCode, 0u);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, install::kRecordKey));
}

// The language menu restarts the installer from its own file; here that file lies in a folder
// whose name holds spaces, & ^ ( ) ! and %.
TEST_F(Relaunch, LanguageRestartFromAnOddFolderKeepsTheArguments) {
  const std::wstring folder = TempFolder() + L"\\dl x & y ^(1)! 100% %TEMP%";
  cleanUp_.push_back(folder);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring installer = folder + L"\\TavsInstaller.exe";
  ASSERT_TRUE(::CopyFileW(InstallerExe().c_str(), installer.c_str(), FALSE));

  std::optional<Process> first;
  first.emplace(installer, L"--language en --user " + kOddArguments);
  HWND form = gui::WaitForTopWindow(first->Id(), L"FXForm");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(gui::WaitForPage(form, L"Page_Welcome"));
  // The language button is the right-most of the strip's buttons without a caption.
  HWND language = nullptr;
  LONG right = LONG_MIN;
  for (HWND b : gui::Descendants(form, L"FXButton", true)) {
    RECT r;
    ::GetWindowRect(b, &r);
    if (gui::WindowText(b).empty() && r.left > right) right = r.left, language = b;
  }
  ASSERT_NE(language, nullptr);
  gui::Click(language);
  HWND menu = gui::WaitForTopWindow(first->Id(), L"#32768");
  ASSERT_NE(menu, nullptr);
  ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);  // "Deutsch", the first language
  ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(first->Wait(), 4u);

  std::vector<DWORD> others;
  ASSERT_TRUE(WaitFor(
      [&] {
        others = install::ProcessesNamed(L"TavsInstaller.exe");
        others.erase(std::remove(others.begin(), others.end(), first->Id()), others.end());
        return !others.empty();
      },
      30s));
  HANDLE restarted = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, others[0]);
  ASSERT_NE(restarted, nullptr);
  const std::wstring commandLine = uninstall::ProcessCommandLine(restarted);
  const auto parts = tvr::SplitCommandLine(tvr::FromW(commandLine));
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(tvr::FromW(gui::WindowText(gui::WaitForTopWindow(others[0], L"FXForm"))),
            u"Installation von Pelinor Desktop");
  wchar_t path[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  ::QueryFullProcessImageNameW(restarted, 0, path, &size);
  EXPECT_EQ(std::wstring(path, size), installer) << "the same file started again";
  // The new language, the install type chosen so far, then the first start's arguments.
  EXPECT_EQ(ArgumentsOf(commandLine), OddArgumentsAfter({u"--language", u"de", u"--user", u"--force", u"--language",
                                                        u"en", u"--user"}))
      << Narrow(commandLine);
  ::TerminateProcess(restarted, 0);
  ::WaitForSingleObject(restarted, 10000);
  ::CloseHandle(restarted);
}

// TEMP names a folder "x & y ^ (z) ! %TAVS_ODD% 100%": a command that let the interpreter see it
// would delete "x" beside that folder (split at "&") or run a "y" or "timeout" it found there. A
// run with administrator rights (every run under Wine) makes its copy in a private folder instead
// and never touches TEMP; a copy in an odd folder without them is the installer's case below.
TEST_F(Relaunch, WithAnOddTemporaryFolderTheCopyDeletesOnlyItselfAndItsPrivateFolder) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const std::wstring base = TempFolder() + L"\\odd temp";
  cleanUp_.push_back(base);
  RemoveTree(base);
  const std::wstring odd = base + L"\\x & y ^ (z) ! %TAVS_ODD% 100%";
  ASSERT_TRUE(::CreateDirectoryW(base.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(odd.c_str(), nullptr));
  WriteFileBytes(base + L"\\x", "sentinel");
  // Programs a mis-parsed command could run: each leaves "<its path>.ran" when started.
  for (const wchar_t* name : {L"y.exe", L"timeout.exe"}) {
    ASSERT_TRUE(::CopyFileW((BinFolder() + L"\\stray_marker.exe").c_str(), (odd + L"\\" + name).c_str(), FALSE));
  }
  SetEnvironment(L"TAVS_ODD", L"victim");
  SetEnvironment(L"TEMP", odd);
  SetEnvironment(L"TMP", odd);

  uninstall::CopyWatcher copy(L"uninstaller_temp_");
  EXPECT_EQ(RunThroughCmd(install::UserInstallDir() + L"Uninstall.exe", L"--silent").exitCode, 0u);
  ASSERT_TRUE(copy.WaitForStart());
  // With administrator rights (every run under Wine) the copy never goes into the user's
  // temporary folder: it runs in a private folder, which goes with it.
  const std::wstring privateFolder = copy.path.substr(0, copy.path.find_last_of(L'\\'));
  EXPECT_EQ(_wcsnicmp(privateFolder.c_str(), (SystemTempFolder() + L"\\tavs-uninstall-").c_str(),
                      SystemTempFolder().size() + 16), 0)
      << Narrow(copy.path);
  ASSERT_TRUE(copy.WaitForEnd(60s));
  EXPECT_EQ(copy.exitCode, 0u);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, install::kRecordKey));

  EXPECT_TRUE(WaitFor([&] { return !FileExists(copy.path); }, 20s)) << "the copy did not delete itself";
  EXPECT_TRUE(WaitFor([&] { return !DirectoryExists(privateFolder); }, 5s)) << "its private folder stayed";
  EXPECT_EQ(ReadFileBytes(base + L"\\x"), "sentinel");
  std::vector<std::wstring> left = ListFolder(odd);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::wstring>{L"timeout.exe", L"y.exe"})) << "no stray program ran";
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The installer deletes its own file with --auto-delete. A folder of hostile characters changes
// nothing; a path holding "%" has no safe spelling for the interpreter, so the file is first
// moved to one without (within its folder, or up to the nearest folder whose path has none).
TEST_F(Relaunch, InstallerSelfDeleteFromAnOddDownloadsFolder) {
  struct Case {
    std::wstring folder, name;
  };
  const std::wstring base = TempFolder() + L"\\odd downloads";
  cleanUp_.push_back(base);
  RemoveTree(base);
  ASSERT_TRUE(::CreateDirectoryW(base.c_str(), nullptr));
  SetEnvironment(L"TAVS_ODD", L"victim");
  const Case cases[] = {
      {base + L"\\x & y ^ (z) ! %TAVS_ODD% 100%", L"TavsInstaller (1).exe"},
      {base + L"\\plain", L"setup %TAVS_ODD%.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.folder + L"\\" + c.name));
    ResetSystemState();
    ASSERT_TRUE(::CreateDirectoryW(c.folder.c_str(), nullptr));
    const std::wstring installer = c.folder + L"\\" + c.name;
    ASSERT_TRUE(::CopyFileW(InstallerExe().c_str(), installer.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW((BinFolder() + L"\\stray_marker.exe").c_str(), (c.folder + L"\\timeout.exe").c_str(), FALSE));
    // What a command that saw the path could hit instead.
    WriteFileBytes(base + L"\\x", "sentinel");
    const std::wstring expanded = ExpandedOdd(installer);
    WriteFileBytes(expanded, "sentinel");
    EXPECT_EQ(RunDirect(installer, L"--silent --user --auto-delete").exitCode, 0u);
    EXPECT_TRUE(FileExists(install::UserInstallDir() + L"PelinorDesktop.exe"));
    // Gone under its own name, and under the name it may have been given for the interpreter.
    const auto leftOver = [&] {
      for (const std::wstring& folder : {c.folder, base}) {
        for (const std::wstring& name : ListFolder(folder))
          if (name == c.name || name.rfind(L"~deleting_", 0) == 0) return name;
      }
      return std::wstring();
    };
    EXPECT_TRUE(WaitFor([&] { return leftOver().empty(); }, 20s))
        << "the installer did not delete itself: " << Narrow(leftOver());
    EXPECT_EQ(ReadFileBytes(base + L"\\x"), "sentinel");
    EXPECT_EQ(ReadFileBytes(expanded), "sentinel");
    EXPECT_FALSE(FileExists(c.folder + L"\\timeout.exe.ran")) << "the interpreter ran a planted timeout";
  }
}

// Runs the installer copied into folder with --silent --user --auto-delete, started by start
// (which gives the path to start it by): the interpreter that deletes it has no console of its
// own to share with a prompt, ends once the file is gone, and works outside the installer's
// folder, which can be removed right after. Nothing is checked when start could not start it.
void ExpectAutoDeleteLeavesNothing(const std::wstring& base, const std::wstring& folder,
                                   const std::function<std::optional<RunResult>(const std::wstring&)>& start,
                                   bool& started) {
  for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
    ::CreateDirectoryW((L"\\\\?\\" + folder.substr(0, at)).c_str(), nullptr);
  }
  ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
  const std::wstring installer = folder + L"\\TavsInstaller.exe";
  ASSERT_TRUE(::CopyFileW(InstallerExe().c_str(), (L"\\\\?\\" + installer).c_str(), FALSE));
  const auto interpretersBefore = install::ProcessesNamed(L"cmd.exe");
  const std::optional<RunResult> r = start(installer);
  started = r.has_value();
  if (!started) return;
  EXPECT_EQ(r->exitCode, 0u) << r->output;
  EXPECT_TRUE(FileExists(install::UserInstallDir() + L"PelinorDesktop.exe"));
  // Gone, under its own name or the one it was moved to for the interpreter.
  const auto leftOver = [&] {
    for (std::wstring f = folder; f.size() >= base.size(); f = f.substr(0, f.find_last_of(L'\\'))) {
      for (const std::wstring& name : ListFolder(L"\\\\?\\" + f))
        if (name == L"TavsInstaller.exe" || name.rfind(L"~deleting_", 0) == 0) return f + L"\\" + name;
    }
    return std::wstring();
  };
  EXPECT_TRUE(WaitFor([&] { return leftOver().empty(); }, 20s)) << "left: " << Narrow(leftOver());
  EXPECT_TRUE(WaitFor([&] { return install::ProcessesNamed(L"cmd.exe").size() <= interpretersBefore.size(); }, 10s))
      << "an interpreter stayed";
  EXPECT_TRUE(::RemoveDirectoryW((L"\\\\?\\" + folder).c_str())) << "the folder is held: " << ::GetLastError();
}

TEST_F(Relaunch, AutoDeleteFromACommandPromptLeavesNoInterpreterAndTheFolderCanBeRemoved) {
  const std::wstring base = TempFolder() + L"\\peli downloads";
  cleanUp_.push_back(base);
  RemoveTree(base);
  bool started = false;
  ExpectAutoDeleteLeavesNothing(
      base, base + L"\\x & y",
      [](const std::wstring& installer) {
        return std::optional<RunResult>(RunThroughCmd(installer, L"--silent --user --auto-delete"));
      },
      started);
  EXPECT_TRUE(started);
}

// Its own path past MAX_PATH: it deletes that file (moved first to a path the interpreter can
// take), not one named by argument 0 cut short. No program past MAX_PATH can be started but by
// its short name on Windows; Wine 8 starts none by any name through CreateProcess.
TEST_F(Relaunch, AutoDeleteFromAFolderPastMaxPath) {
  const std::wstring base = TempFolder() + L"\\peli deep";
  cleanUp_.push_back(L"\\\\?\\" + base);
  RemoveTree(L"\\\\?\\" + base);
  std::wstring deep = base;
  for (wchar_t c : {L'a', L'b', L'c', L'd', L'e'}) deep += L"\\" + std::wstring(60, c);
  bool started = false;
  ExpectAutoDeleteLeavesNothing(
      base, deep,
      [](const std::wstring& installer) -> std::optional<RunResult> {
        wchar_t shortPath[MAX_PATH * 4] = {};
        const DWORD n = ::GetShortPathNameW((L"\\\\?\\" + installer).c_str(), shortPath, MAX_PATH * 4);
        std::wstring startable = n > 0 ? std::wstring(shortPath, n) : std::wstring();
        if (startable.rfind(L"\\\\?\\", 0) == 0) startable.erase(0, 4);
        try {
          return RunDirect(startable, L"--silent --user --auto-delete");
        } catch (const std::exception&) {
          return std::nullopt;
        }
      },
      started);
  if (!started) GTEST_SKIP() << "no program past MAX_PATH can be started here";
}

}  // namespace
}  // namespace e2e
