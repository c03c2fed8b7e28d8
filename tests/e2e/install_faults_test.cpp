// The installer against what it must not trust or cannot control: damaged payloads, a file of
// the previous installation held open, a linked folder inside the install folder. Whatever
// happens, the previous installation keeps working as it was, nothing outside the installation is
// lost, and a run that cannot go on says why.

#include <gtest/gtest.h>

#include <algorithm>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"

namespace e2e::install {
namespace {

bool HasLineStartingWith(const std::vector<std::wstring>& lines, const std::wstring& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(start, 0) == 0; });
}

class InstallFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemState();
    tempBefore_ = InstallerTempEntries();
  }
  void TearDown() override {
    EndProcessesNamed(L"TavsInstaller.exe");
    ResetSystemState();
  }

  // A complete per-user installation with a file of the user's beside the program's.
  // grown: an installed file grown by a byte, so an update cannot take it over unchanged.
  void InstallFirst(const wchar_t* grown = nullptr) {
    const RunResult r = RunThroughCmd(InstallerExe(), L"--silent --user");
    ASSERT_EQ(r.exitCode, 0u) << r.output;
    WriteFileBytes(UserInstallDir() + L"notes.txt", "mine");
    if (grown) WriteFileBytes(UserInstallDir() + grown, ReadFileBytes(UserInstallDir() + grown) + "\n");
    before_ = SnapshotOf(UserInstallDir(), HKEY_CURRENT_USER);
  }

  // The first installation is as it was, byte for byte, with its record and shortcut, nothing
  // beside it, and no temporary folder of the failed run.
  void ExpectFirstInstallationUntouched() {
    ExpectUnchanged(UserInstallDir(), HKEY_CURRENT_USER, before_);
    EXPECT_EQ(InstallerTempEntries(), tempBefore_);
  }

  std::vector<std::wstring> tempBefore_;
  InstallationSnapshot before_;
};

// Payloads that can never be extracted safely are refused from the installer's own bytes, before
// anything is written.
struct RefusedPayloadCase {
  const char* name;
  const wchar_t* installer;
};

class RefusedPayload : public InstallFaults, public ::testing::WithParamInterface<RefusedPayloadCase> {};

TEST_P(RefusedPayload, LeavesThePreviousInstallationAsItWas) {
  InstallFirst();
  const RunResult r = RunThroughCmd(BinFolder() + L"\\" + GetParam().installer, L"--silent");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 2u) << r.output;
  EXPECT_TRUE(HasLineStartingWith(r.lines, L"(!) The payload cannot be installed: ")) << r.output;
  EXPECT_TRUE(Contains(r.lines, L"ERROR: UNZIP_INSTALLDIR")) << r.output;
  ExpectFirstInstallationUntouched();
}

INSTANTIATE_TEST_SUITE_P(Payloads, RefusedPayload,
                         ::testing::Values(RefusedPayloadCase{"NameClimbsOut", L"TavsInstallerUnsafeName.exe"},
                                           RefusedPayloadCase{"HeadersDisagree", L"TavsInstallerBrokenZip.exe"},
                                           RefusedPayloadCase{"DuplicateName", L"TavsInstallerDuplicate.exe"},
                                           RefusedPayloadCase{"NamesDifferInCaseOnly", L"TavsInstallerCaseCollide.exe"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Faults that show only while extracting: what was extracted so far goes with the staging folder,
// and the previous installation was never touched. A name too long for the install folder is
// found before that, by the 260-character rule of step 1.
struct DamagedUpdateCase {
  const char* name;
  const wchar_t* installer;
  const wchar_t* line = L"(!) Extracting the payload failed: ";  // how the console line starts
  const wchar_t* code = L"ERROR: UNZIP_INSTALLDIR";
  // A block is decoded only for files the installed version lacks: this one differs first.
  const wchar_t* grown = nullptr;
};

class DamagedUpdate : public InstallFaults, public ::testing::WithParamInterface<DamagedUpdateCase> {};

TEST_P(DamagedUpdate, FailsAndThePreviousInstallationStillWorks) {
  InstallFirst(GetParam().grown);
  const RunResult r = RunThroughCmd(BinFolder() + L"\\" + GetParam().installer, L"--silent");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 2u) << r.output;
  EXPECT_TRUE(HasLineStartingWith(r.lines, GetParam().line)) << r.output;
  const std::vector<std::wstring> lines = LinesBeforeLog(r);
  ASSERT_GE(lines.size(), 2u) << r.output;
  EXPECT_EQ(lines[lines.size() - 2], GetParam().code);
  EXPECT_EQ(lines.back(), L"(!) Installation has failed");
  ExpectFirstInstallationUntouched();
  EXPECT_TRUE(InstalledApplicationStarts(UserInstallDir()));
}

INSTANTIATE_TEST_SUITE_P(Payloads, DamagedUpdate,
                         ::testing::Values(DamagedUpdateCase{"WrongChecksum", L"TavsInstallerBadCrc.exe"},
                                           DamagedUpdateCase{"CorruptData", L"TavsInstallerCorrupt.exe"},
                                           DamagedUpdateCase{"InflatesPastItsSize", L"TavsInstallerInflate.exe"},
                                           DamagedUpdateCase{"NameTooLongToWrite", L"TavsInstallerLongName.exe",
                                                             L"(!) The install path \"", L"ERROR: CREATE_DIR"},
                                           // The block form: the first file that the fault breaks is named.
                                           DamagedUpdateCase{"BlockDamaged", L"TavsInstallerPackBlock.exe",
                                                             L"(!) Extracting the payload failed: A block of the "
                                                             L"payload is damaged. (PelinorDesktop.exe)",
                                                             L"ERROR: UNZIP_INSTALLDIR", L"PelinorDesktop.exe"},
                                           DamagedUpdateCase{"BlockDecodesPastItsSize", L"TavsInstallerPackSize.exe",
                                                             L"(!) Extracting the payload failed: A block of the "
                                                             L"payload is damaged. (README.txt)",
                                                             L"ERROR: UNZIP_INSTALLDIR", L"README.txt"},
                                           DamagedUpdateCase{"FileSha256Wrong", L"TavsInstallerPackSha.exe",
                                                             L"(!) Extracting the payload failed: A file of the "
                                                             L"payload does not match its SHA-256. (icon.ico)"},
                                           // A sound payload of zstd blocks: an installer carries the LZMA2
                                           // decoder only, and says so.
                                           DamagedUpdateCase{"ZstdBlocksWithoutTheirDecoder", L"TavsInstallerPackZstd.exe",
                                                             L"(!) Extracting the payload failed: The payload uses an "
                                                             L"unsupported compression method.",
                                                             L"ERROR: UNZIP_INSTALLDIR", L"PelinorDesktop.exe"},
                                           // The uninstaller the installer carries, checked as it is written.
                                           DamagedUpdateCase{"UninstallerBlockDamaged", L"TavsInstallerBadUninstaller.exe",
                                                             L"(!) A block of the payload is damaged. (Uninstall.exe)",
                                                             L"ERROR: EXTRACT_UNINSTALLER"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh install that fails while extracting leaves nothing: no folder (not even the publisher
// folder it made), no record.
TEST_F(InstallFaults, FailedFreshInstallLeavesNothingBehind) {
  const std::wstring publisher = Env(L"LOCALAPPDATA") + L"\\Tavrin Software";
  ASSERT_FALSE(DirectoryExists(publisher));
  // Either form: a ZIP entry whose CRC-32 is wrong, a block payload file whose SHA-256 is.
  for (const wchar_t* installer : {L"TavsInstallerBadCrc.exe", L"TavsInstallerPackSha.exe"}) {
    SCOPED_TRACE(installer);
    const RunResult r = RunThroughCmd(BinFolder() + L"\\" + installer, L"--silent --user");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_TRUE(Contains(r.lines, L"ERROR: UNZIP_INSTALLDIR")) << r.output;
    EXPECT_FALSE(DirectoryExists(publisher));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
    EXPECT_FALSE(FileExists(UserDesktopLink()));
    EXPECT_EQ(InstallerTempEntries(), tempBefore_);
  }
}

// An installer changed after it was built: its payload's SHA-256 is checked whole at start against
// the one its image carries, and a signed one's signature, so a change that fits both CRC-32s (and
// the trailer's SHA-256), a signed file changed where the payload's digest cannot see, or a file
// cut short installs nothing and touches nothing.
struct ChangedInstallerCase {
  const char* name;
  const wchar_t* installer;
  const wchar_t* line;
  const wchar_t* language = L"en";  // the line is the user's language's
};

class ChangedInstaller : public InstallFaults, public ::testing::WithParamInterface<ChangedInstallerCase> {};

TEST_P(ChangedInstaller, IsRefusedWithItsOwnExitCodeAndWritesNothing) {
  const std::wstring publisher = Env(L"LOCALAPPDATA") + L"\\Tavrin Software";
  ASSERT_FALSE(DirectoryExists(publisher));
  const RunResult r = RunThroughCmd(BinFolder() + L"\\" + GetParam().installer,
                                    L"--silent --user --language " + std::wstring(GetParam().language));
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 13u) << r.output;
  EXPECT_TRUE(Contains(r.lines, GetParam().line)) << r.output;
  EXPECT_FALSE(DirectoryExists(publisher));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_FALSE(FileExists(UserDesktopLink()));
  EXPECT_EQ(InstallerTempEntries(), tempBefore_);
}

INSTANTIATE_TEST_SUITE_P(
    Installers, ChangedInstaller,
    ::testing::Values(
        ChangedInstallerCase{"EntryChangedWithBothCrcsFitted", L"TavsInstallerTampered.exe",
                             L"The installer is damaged: its payload is not the one it was built with (its SHA-256 "
                             L"differs). Download it again."},
        ChangedInstallerCase{"EntryChangedAndItsTrailerRehashed", L"TavsInstallerRehashed.exe",
                             L"The installer is damaged: its payload is not the one it was built with (its SHA-256 "
                             L"differs). Download it again."},
        ChangedInstallerCase{"SignedThenOneByteOfItsImageChanged", L"TavsInstallerSignedChanged.exe",
                             L"The installer is damaged: its signature no longer verifies (0x80096010). Download it "
                             L"again."},
        ChangedInstallerCase{"CutShort", L"TavsInstallerCut.exe",
                             L"The installer is damaged and cannot be read: it carries no payload (no payload trailer "
                             L"at the end of its file). Download it again."},
        ChangedInstallerCase{"EntryChangedToldInGerman", L"TavsInstallerTampered.exe",
                             L"Das Installationsprogramm ist besch\u00E4digt: Sein Inhalt ist nicht der, mit dem es "
                             L"erstellt wurde (die SHA-256-Pr\u00FCfsumme weicht ab). Laden Sie es erneut herunter.",
                             L"de"},
        ChangedInstallerCase{"SignatureToldInJapanese", L"TavsInstallerSignedChanged.exe",
                             L"\u30A4\u30F3\u30B9\u30C8\u30FC\u30E9\u30FC\u304C\u7834\u640D\u3057\u3066"
                             L"\u3044\u307E\u3059\u3002\u7F72\u540D\u3092\u691C\u8A3C\u3067\u304D\u307E"
                             L"\u305B\u3093 (0x80096010)\u3002\u3082\u3046\u4E00\u5EA6\u30C0\u30A6\u30F3"
                             L"\u30ED\u30FC\u30C9\u3057\u3066\u304F\u3060\u3055\u3044\u3002",
                             L"ja"}),
    [](const auto& info) { return std::string(info.param.name); });

// Signed, the payload's trailer sits before the certificate table, and an intact signature by a
// signer this system does not trust (a throwaway certificate) is no damage.
TEST_F(InstallFaults, SignedInstallerFindsItsPayloadAndInstalls) {
  const RunResult r = RunThroughCmd(BinFolder() + L"\\TavsInstallerSigned.exe", L"--silent --user");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  for (const auto& [name, size] : PayloadEntries(BinFolder() + L"\\TavsInstallerSigned.exe")) {
    EXPECT_EQ(FileSize(UserInstallDir() + name), size) << name;
  }
  EXPECT_FALSE(PayloadEntries(BinFolder() + L"\\TavsInstallerSigned.exe").empty());
}

TEST_F(InstallFaults, FileHeldOpenDuringAnUpdateIsNamedAndTheOldVersionStays) {
  InstallFirst();
  const std::wstring held = UserInstallDir() + L"source\\web\\app.js";
  // Open without delete sharing, as a program that uses the file would.
  HANDLE file = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent");
  ::CloseHandle(file);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 2u);
  EXPECT_TRUE(Contains(r.lines, L"(!) A file of the installed version is in use: " + held)) << r.output;
  EXPECT_TRUE(Contains(r.lines, L"ERROR: CREATE_DIR")) << r.output;
  ExpectFirstInstallationUntouched();
}

// A linked folder inside the install folder leads to a folder of the user's: the update replaces
// the install folder, and what the link leads to stays whatever becomes of the link.
TEST_F(InstallFaults, UpdateNeverEmptiesWhatALinkedFolderLeadsTo) {
  InstallFirst();
  const std::wstring outside = TempFolder() + L"\\peli-linked-target";
  ::CreateDirectoryW(outside.c_str(), nullptr);
  WriteFileBytes(outside + L"\\precious.txt", "keep");
  const std::wstring link = UserInstallDir() + L"linked";
  if (!uninstall::MakeHostLink(link, outside)) GTEST_SKIP() << "no linked folder can be made here";
  ASSERT_EQ(ReadFileBytes(link + L"\\precious.txt"), "keep");

  const RunResult r = RunThroughCmd(InstallerExe(), L"--silent");
  EXPECT_TRUE(FileExists(outside + L"\\precious.txt") && ReadFileBytes(outside + L"\\precious.txt") == "keep");
  EXPECT_EQ(ListFolder(outside), std::vector<std::wstring>{L"precious.txt"});
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_TRUE(FileExists(UserInstallDir() + L"PelinorDesktop.exe"));
  // What the previous manifest does not list moves on into the new installation; a link does not.
  EXPECT_EQ(ReadFileBytes(UserInstallDir() + L"notes.txt"), "mine");
  EXPECT_EQ(::GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES) << "a link in the new installation";
  const std::vector<std::wstring> left = StagedLeftovers(UserInstallDir());
  ASSERT_EQ(left.size(), 1u) << "the folder set aside stays with the link";
  const std::wstring aside = Env(L"LOCALAPPDATA") + L"\\Tavrin Software\\" + left[0];
  EXPECT_TRUE(HasLineStartingWith(r.lines, L"(!) Kept in " + aside + L": linked (a link is not moved)")) << r.output;
  EXPECT_EQ(ListFolder(aside), std::vector<std::wstring>{L"linked"});
  uninstall::RemoveHostLink(aside + L"\\linked");
  RemoveTree(aside);
  RemoveTree(outside);
}

}  // namespace
}  // namespace e2e::install
