// What administrators and deployment tools rely on, end to end under Wine: the run's log, the
// graceful close of the running application, and the programs' version resources.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using install::kRecordKey;

std::vector<std::wstring> LogLines(const std::wstring& file) {
  std::vector<std::wstring> lines;
  const std::string bytes = ReadFileBytes(file);
  std::wstring text(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                              nullptr, 0)),
                    L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        static_cast<int>(text.size()));
  size_t start = 0;
  for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

// The event of a line, after "yyyy-mm-dd hh:mm:ss.mmm [pid] ".
std::wstring Event(const std::wstring& line) {
  const size_t at = line.find(L"] ");
  return at == std::wstring::npos ? line : line.substr(at + 2);
}

bool HasEvent(const std::vector<std::wstring>& lines, const std::wstring& event) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) { return Event(l) == event; });
}

bool HasEventStarting(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) { return Event(l).rfind(prefix, 0) == 0; });
}

std::vector<std::wstring> KeptLogs() {
  std::vector<std::wstring> logs;
  for (const auto& name : ListFolder(TempFolder())) {
    if (name.rfind(L"TavsInstaller_", 0) == 0 || name.rfind(L"TavsUninstaller_", 0) == 0) logs.push_back(name);
  }
  return logs;
}

class Deployment : public ::testing::Test {
 protected:
  void SetUp() override {
    uninstall::EndTemporaryCopies();
    ResetSystemState();
    log_ = TempFolder() + L"\\peli logs\\install.log";
    RemoveTree(TempFolder() + L"\\peli logs");
    ::CreateDirectoryW((TempFolder() + L"\\peli logs").c_str(), nullptr);
  }
  void TearDown() override {
    install::EndAppProcesses();
    install::EndProcessesNamed(L"TavsInstaller.exe");
    uninstall::EndTemporaryCopies();
    RemoveTree(TempFolder() + L"\\peli logs");
    ResetSystemState();
  }
  std::wstring log_;
};

// --- The log --------------------------------------------------------------------------------

TEST_F(Deployment, LogOfASuccessHoldsEachStepAndEndsWithTheExitCode) {
  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --user --log \"" + log_ + L"\"");
  ASSERT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_TRUE(KeptLog(r).empty());
  const auto lines = LogLines(log_);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(lines.front(), std::wregex(L"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[\\d+\\] .*")))
      << lines.front();
  EXPECT_TRUE(HasEvent(lines, L"TavsInstaller 1.14.0.0 for Pelinor Desktop 1.0.4.0 started"));
  EXPECT_TRUE(HasEvent(lines, L"Arguments: --silent --user --log \"" + log_ + L"\""));
  EXPECT_TRUE(HasEventStarting(lines, L"User: "));
  EXPECT_TRUE(HasEventStarting(lines, L"Language: "));
  EXPECT_TRUE(HasEvent(lines, L"Install kind: this user"));
  EXPECT_TRUE(HasEvent(lines, L"Install folder: " + install::UserInstallDir()));
  for (int step = 1; step <= 5; ++step) {
    EXPECT_TRUE(HasEventStarting(lines, L"Step " + std::to_wstring(step) + L" (")) << step;
    EXPECT_TRUE(HasEvent(lines, L"Step " + std::to_wstring(step) + L" done")) << step;
  }
  const auto payload = install::PayloadEntries(InstallerExe());
  EXPECT_TRUE(HasEventStarting(lines, L"Extracted " + std::to_wstring(payload.size()) + L" files ("));
  // Written into the hidden staging folder beside the install folder, then switched in.
  const std::wstring staging = install::UserInstallDir().substr(0, install::UserInstallDir().size() - 1) + L".new-";
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) {
    const std::wstring event = Event(l);
    return event.rfind(L"Written: " + staging, 0) == 0 && event.ends_with(L"\\Uninstall.exe");
  }));
  EXPECT_TRUE(HasEventStarting(lines, L"The staged installation is in place in " + install::UserInstallDir().substr(
                                          0, install::UserInstallDir().size() - 1)));
  EXPECT_TRUE(HasEvent(lines, L"Uninstall record written"));
  EXPECT_TRUE(HasEvent(lines, L"(!) Installation successfull")) << "console lines go into the log";
  EXPECT_EQ(Event(lines.back()), L"Exit code 0");

  // A second run appends; its uninstall through the same log adds both of its processes.
  uninstall::CopyWatcher copy(L"uninstaller_temp_");
  const RunResult u = RunThroughCmd(install::UserInstallDir() + L"Uninstall.exe", L"--silent --log \"" + log_ + L"\"");
  ASSERT_EQ(u.exitCode, 0u) << u.output;
  ASSERT_TRUE(copy.WaitForEnd()) << "the copy writes its last line as it ends";
  const auto after = LogLines(log_);
  ASSERT_GT(after.size(), lines.size());
  EXPECT_TRUE(std::equal(lines.begin(), lines.end(), after.begin())) << "appended, nothing rewritten";
  const std::vector<std::wstring> added(after.begin() + static_cast<long>(lines.size()), after.end());
  EXPECT_TRUE(HasEventStarting(added, L"TavsUninstaller 1.14.0.0 for Pelinor Desktop 1.0.4.0 started"));
  EXPECT_TRUE(HasEventStarting(added, L"Handed over to "));
  EXPECT_TRUE(HasEventStarting(added, L"Removed ")) << "the copy writes to the same log";
  EXPECT_TRUE(HasEvent(added, L"Step 2 done"));
  EXPECT_TRUE(HasEvent(added, L"The uninstaller copy ended the uninstall with exit code 0"));
  EXPECT_EQ(std::count_if(added.begin(), added.end(), [](const std::wstring& l) { return Event(l) == L"Exit code 0"; }), 2)
      << "one per process";
  EXPECT_TRUE(KeptLogs().empty());
}

// A failure (a damaged payload): with --log the file holds the code and its reason; without it
// the log in the temporary folder is kept and named on the console.
TEST_F(Deployment, LogOfAFailureHoldsTheErrorCodeAndItsText) {
  const std::wstring damaged = BinFolder() + L"\\TavsInstallerCorrupt.exe";
  const RunResult r = RunThroughCmd(damaged, L"--silent --user --log \"" + log_ + L"\"");
  ASSERT_EQ(r.exitCode, 2u) << r.output;
  EXPECT_TRUE(KeptLog(r).empty()) << "a --log file is where the user asked for it";
  EXPECT_TRUE(KeptLogs().empty());
  const auto lines = LogLines(log_);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(HasEvent(lines, L"Step 3 failed: UNZIP_INSTALLDIR"));
  EXPECT_TRUE(HasEventStarting(lines, L"(!) Extracting the payload failed: ")) << "what went wrong, in words";
  EXPECT_TRUE(HasEvent(lines, L"Step 4 (Write) skipped after UNZIP_INSTALLDIR"));
  EXPECT_TRUE(HasEvent(lines, L"ERROR: UNZIP_INSTALLDIR"));
  EXPECT_EQ(Event(lines.back()), L"Exit code 2");

  const RunResult unlogged = RunThroughCmd(damaged, L"--silent --user");
  ASSERT_EQ(unlogged.exitCode, 2u);
  const std::wstring kept = KeptLog(unlogged);
  ASSERT_FALSE(kept.empty()) << unlogged.output;
  EXPECT_EQ(kept.rfind(TempFolder() + L"\\", 0), 0u) << kept;
  EXPECT_TRUE(std::regex_match(kept.substr(kept.find_last_of(L'\\') + 1),
                               std::wregex(L"TavsInstaller_\\d{8}_\\d{6}_\\d+\\.log")))
      << kept;
  const auto keptLines = LogLines(kept);
  EXPECT_TRUE(HasEvent(keptLines, L"Step 3 failed: UNZIP_INSTALLDIR"));
  EXPECT_EQ(Event(keptLines.back()), L"Exit code 2");
  EXPECT_EQ(KeptLogs().size(), 1u);
}

// A run that is killed leaves what it wrote: here one that waits for the application.
TEST_F(Deployment, LogOfAKilledRunHoldsWhatHappenedUpToTheKill) {
  Process app(AppExe(), L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }, 20s));
  Process installer(InstallerExe(), L"--silent --user --log \"" + log_ + L"\"");
  ASSERT_TRUE(WaitFor([&] { return FileExists(log_) && HasEvent(LogLines(log_), L"(!) Installation type: silent"); }, 30s));
  installer.Kill();  // as a task manager or a deployment tool's time-out would
  const auto lines = LogLines(log_);
  EXPECT_TRUE(HasEvent(lines, L"Install kind: this user"));
  EXPECT_FALSE(HasEventStarting(lines, L"Exit code")) << "killed: no exit code";
}

TEST_F(Deployment, UnopenableLogEndsWithElevenBeforeAnythingChanges) {
  const std::vector<std::wstring> tempBefore = install::InstallerTempEntries();
  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --user --log C:\\NoSuchFolder\\install.log");
  EXPECT_EQ(r.exitCode, 11u) << r.output;
  EXPECT_NE(r.output.find(L"The log file cannot be opened: \"C:\\NoSuchFolder\\install.log\""), std::wstring::npos)
      << r.output;
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_EQ(install::InstallerTempEntries(), tempBefore);
  EXPECT_FALSE(DirectoryExists(L"C:\\NoSuchFolder"));
  // Told in the user's language: the languages start before the log is refused.
  const RunResult de = RunThroughCmd(InstallerExe(), L"--silent --user --language de --log C:\\NoSuchFolder\\i.log");
  EXPECT_EQ(de.exitCode, 11u) << de.output;
  EXPECT_NE(de.output.find(L"Die Protokolldatei kann nicht ge\u00F6ffnet werden: \"C:\\NoSuchFolder\\i.log\""),
            std::wstring::npos)
      << de.output;
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_EQ(install::InstallerTempEntries(), tempBefore);

  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const RunResult u = RunThroughCmd(UninstallerExe(), L"--silent --log C:\\NoSuchFolder\\uninstall.log");
  EXPECT_EQ(u.exitCode, 11u) << u.output;
  const RunResult ja = RunThroughCmd(UninstallerExe(), L"--silent --language ja --log C:\\NoSuchFolder\\u.log");
  EXPECT_EQ(ja.exitCode, 11u) << ja.output;
  EXPECT_NE(ja.output.find(L"\u30ED\u30B0 \u30D5\u30A1\u30A4\u30EB\u3092\u958B\u3051\u307E\u305B\u3093: "
                           L"\"C:\\NoSuchFolder\\u.log\""),
            std::wstring::npos)
      << ja.output;
  EXPECT_TRUE(DirectoryExists(install::UserInstallDir())) << "the uninstaller removed nothing";
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
}

// --- Closing the running application ---------------------------------------------------------

std::wstring SessionFile() { return uninstall::AppDataDir() + L"\\session.txt"; }

TEST_F(Deployment, CloseApplicationsLetsASilentUpdateAndUninstallGoAhead) {
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  EXPECT_TRUE(KeptLogs().empty()) << "a success keeps no log";
  const std::wstring installed = install::UserInstallDir() + L"PelinorDesktop.exe";
  {
    Process app(installed, L"");
    ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }, 20s));
    const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --close-applications", 60s);
    ASSERT_FALSE(r.timedOut) << "the update does not wait for ever";
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_TRUE(install::Contains(r.lines, L"(!) Closing the running application: PelinorDesktop.exe"));
    EXPECT_TRUE(install::Contains(r.lines, L"(!) Closed on request: PelinorDesktop.exe"));
    EXPECT_FALSE(app.Running());
    EXPECT_EQ(app.Wait(), 0u) << "it ended through its own close, not by force";
    EXPECT_EQ(ReadFileBytes(SessionFile()), "Session saved on close.\r\n") << "it could save its work";
    EXPECT_EQ(ReadFileBytes(installed), ReadFileBytes(AppExe()));
  }
  ::DeleteFileW(SessionFile().c_str());
  Process app(installed, L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }, 20s));
  const RunResult r =
      RunThroughCmd(install::UserInstallDir() + L"Uninstall.exe", L"--silent --close-applications --keep-app-data", 60s);
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_EQ(app.Wait(), 0u);
  EXPECT_EQ(ReadFileBytes(SessionFile()), "Session saved on close.\r\n");
  // The copy writes to the run's log until it ends; the file goes with its last handle.
  EXPECT_TRUE(WaitFor([] { return KeptLogs().empty(); }, 15s)) << "a success keeps no log";
}

// --- The dry run ----------------------------------------------------------------------------

// What an install could change, read before and after a dry run.
struct SystemSnapshot {
  std::vector<std::wstring> userFiles, allUsersFiles, temp;
  std::vector<std::wstring> record[2];
  bool links[2] = {}, registration[2] = {}, data = false;

  static SystemSnapshot Take() {
    SystemSnapshot s;
    s.userFiles = ListFilesRecursive(install::UserInstallDir());
    s.allUsersFiles = ListFilesRecursive(install::AllUsersInstallDir());
    s.temp = install::InstallerTempEntries();
    const HKEY roots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (int i = 0; i < 2; ++i) {
      for (const std::wstring& name : RegValueNames(roots[i], kRecordKey)) {
        std::wstring text;
        DWORD number = 0;
        if (RegReadString(roots[i], kRecordKey, name, text)) {
          s.record[i].push_back(name + L"=" + text);
        } else if (RegReadDword(roots[i], kRecordKey, name, number)) {
          s.record[i].push_back(name + L"=" + std::to_wstring(number));
        }
      }
      s.registration[i] = RegKeyExists(roots[i], install::kModelKey);
    }
    s.links[0] = FileExists(install::UserDesktopLink());
    s.links[1] = FileExists(install::CommonDesktopLink());
    s.data = DirectoryExists(uninstall::AppDataDir());
    return s;
  }
  bool operator==(const SystemSnapshot& o) const {
    return userFiles == o.userFiles && allUsersFiles == o.allUsersFiles && temp == o.temp && record[0] == o.record[0] &&
           record[1] == o.record[1] && links[0] == o.links[0] && links[1] == o.links[1] &&
           registration[0] == o.registration[0] && registration[1] == o.registration[1] && data == o.data;
  }
};

struct DryRunCase {
  const char* name;
  void (*arrange)();
  const wchar_t* installer;  // file in the build's folder
  std::wstring arguments;
  DWORD exitCode;
  std::vector<std::wstring> expectedLines;  // each must be printed
};

void Fresh() {}
void Installed() { ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u); }
void NewerInstalled() { install::WriteRecord(HKEY_CURRENT_USER, install::UserInstallDir(), L"1.0.10.0"); }
void RecordNamesTheProfile() { install::WriteRecord(HKEY_CURRENT_USER, Env(L"USERPROFILE") + L"\\", L"1.0.0.0"); }

const std::wstring kGoAhead = L"(!) Dry run: the installation would go ahead";
const std::wstring kWouldFail = L"(!) Dry run: the installation would fail";

// A table of situations, one system reset between them: the printed checks and plan, the exit
// code the real run would give, and nothing changed.
TEST_F(Deployment, DryRunPrintsChecksAndPlanAndChangesNothing) {
  const std::vector<DryRunCase> cases = {
      {"Fresh", Fresh, L"TavsInstaller.exe", L"--dry-run --user", 0,
       {L"(!) Dry run: nothing is changed", L"(!) Check: previous installation: none",
        L"(!) Check: running application: none", L"(!) Check: payload: can be installed",
        L"(!) Check: install folder: " + install::UserInstallDir() + L" (is created)", L"(!) Plan: Install kind: this user",
        L"(!) Plan: Install folder: " + install::UserInstallDir(), L"(!) Plan: New installation of version 1.0.4.0",
        L"(!) Plan: Uninstall record: HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelinor",
        L"(!) Plan: Shortcuts: desktop, Start menu entry of the app registration", kGoAhead}},
      {"Update", Installed, L"TavsInstaller.exe", L"--dry-run", 0,
       {L"(!) Check: previous installation: version 1.0.4.0 in " + install::UserInstallDir(),
        L"(!) Check: install folder: " + install::UserInstallDir() + L" (exists)",
        L"(!) Plan: Update of version 1.0.4.0 to 1.0.4.0", L"(!) Plan: Shortcuts: Start menu entry of the app registration",
        kGoAhead}},
      {"NewerInstalled", NewerInstalled, L"TavsInstaller.exe", L"--dry-run", 4,
       {L"(!) Dry run: the installed version is newer; the install asks whether to go on (--force installs without "
        L"asking)"}},
      {"RefusedFolder", RecordNamesTheProfile, L"TavsInstaller.exe", L"--dry-run", 2, {L"ERROR: CREATE_DIR", kWouldFail}},
      {"RefusedInstallPath", Fresh, L"TavsInstaller.exe", L"--dry-run --user --installpath \"" + Env(L"WINDIR") + L"\"", 11,
       {L"The installation path given is invalid."}},
      {"DamagedPayload", Fresh, L"TavsInstallerUnsafeName.exe", L"--dry-run --user", 2,
       {L"ERROR: UNZIP_INSTALLDIR", kWouldFail}},
  };
  for (const DryRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSystemState();
    c.arrange();
    const SystemSnapshot before = SystemSnapshot::Take();
    const RunResult r = RunThroughCmd(BinFolder() + L"\\" + c.installer, c.arguments, 60s);
    ASSERT_FALSE(r.timedOut) << "a dry run asks nothing";
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    for (const std::wstring& line : c.expectedLines) EXPECT_TRUE(install::Contains(r.lines, line)) << line << L"\n" << r.output;
    EXPECT_TRUE(SystemSnapshot::Take() == before) << "the dry run changed something";
  }
}

// --- Version resources ----------------------------------------------------------------------

std::wstring VersionString(const std::vector<char>& data, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!::VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr) {
    return L"(none)";
  }
  return std::wstring(value, length > 0 && value[length - 1] == L'\0' ? length - 1 : length);
}

TEST(VersionResource, EachProgramNamesProductPublisherAndVersion) {
  struct Case {
    std::wstring file;
    const wchar_t* original;
    const wchar_t* description;
  };
  const Case cases[] = {
      {InstallerExe(), L"TavsInstaller.exe", L"Pelinor Desktop Setup"},
      {UninstallerExe(), L"TavsUninstaller.exe", L"Pelinor Desktop Uninstaller"},
      {AppExe(), L"PelinorDesktop.exe", L"Peli Chat for Desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file.begin(), c.file.end()));
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(c.file.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(::GetFileVersionInfoW(c.file.c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, (4u << 16) | 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(VersionString(data, L"ProductName"), L"Pelinor Desktop");
    EXPECT_EQ(VersionString(data, L"CompanyName"), L"Tavrin Software");
    EXPECT_EQ(VersionString(data, L"FileDescription"), c.description);
    EXPECT_EQ(VersionString(data, L"ProductVersion"), L"1.0.4.0");
    EXPECT_EQ(VersionString(data, L"FileVersion"), L"1.0.4.0");
    EXPECT_EQ(VersionString(data, L"LegalCopyright"), L"Copyright \u00a9 Tavrin Software");
    EXPECT_EQ(VersionString(data, L"OriginalFilename"), c.original);
  }
}

}  // namespace
}  // namespace e2e
