#include "uninstaller/SelfRemoval.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <vector>

#include "localization/AppLocalizationsGlobal.h"
#include "setup/Console.h"
#include "setup/EndRun.h"
#include "setup/HandOverReport.h"
#include "setup/InstallFolder.h"
#include "setup/Relaunch.h"
#include "setup/RunLog.h"
#include "setup/TemporaryCopy.h"
#include "setup/logic/ExitCode.h"
#include "setup/logic/InstallManifest.h"
#include "setup/logic/RunEnd.h"
#include "setup/logic/SwitchNames.h"
#include "system/CommandLine.h"
#include "system/FileRemoval_win.h"
#include "system/Handle_win.h"
#include "system/Files_win.h"
#include "system/PathTemplates.h"
#include "system/Processes_win.h"
#include "system/Random_win.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/Version.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"
#include "ui/Dialogs.h"
#include "uninstaller/UninstallSteps.h"
#include "uninstaller/logic/UninstallPipeline.h"
#include "uninstaller/logic/UninstallRun.h"

namespace uninstaller {
namespace {


// How long the temporary copy waits for a kept install folder to be let go.
constexpr ULONGLONG kHeldFolderWaitMs = 60000;

// The program that started this copy and waits for its result.
struct TWaitingProgram {
  uint32_t id = 0;
  tvr::UniqueHandle process;  // opened at start-up: its id cannot be reused while we hold it
  std::u16string file;        // its executable
  std::u16string movedTo;     // where MoveWaitingProgramOutOf put it; empty when not moved
  std::u16string folder;      // the removed folder that held it; empty when it is not ours to delete
};
TWaitingProgram g_waiting;

std::u16string NewCopyPath(const std::u16string& temp) {
  return temp + u"uninstaller_temp_" + tvr::RandomString(8, tvr::RandomUpper | tvr::RandomLower | tvr::RandomDigits) +
         u".exe";
}

// This program's file, read whole (from the installed place: only administrators change it for
// an all-users installation).
std::vector<uint8_t> OwnBytes() {
  const std::u16string exe = tvr::OwnExecutablePath();
  const tvr::UniqueFileHandle file(::CreateFileW(tvr::W(exe), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > (1ll << 30)) {
    tvr::ThrowLastError("Cannot read " + tvr::Utf16ToUtf8(exe));
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size()) {
    tvr::ThrowLastError("Cannot read " + tvr::Utf16ToUtf8(exe));
  }
  return bytes;
}

// Where this program runs from, with a trailing separator: the temporary copy's folder.
std::u16string OwnFolder() { return tvr::IncludeTrailingPathDelimiter(tvr::ExtractFileDir(tvr::OwnExecutablePath())); }

}  // namespace


void RelocateToTemp(const TAppInfo& info) {
  // Elevate first: an all-users uninstall restarts from its installed place before any copy is made.
  if (!info.RunsFromInstallFolder || info.RestartElevated) return;
  setup::TTemporaryCopy copy;
  try {
    copy = setup::WriteTemporaryCopy(OwnBytes(), u"uninstaller_temp_");
  } catch (const std::exception& e) {
    setup::FailStart(tvr::languages::Translate(u"tempcopy_text", u"DIALOGS") + u" " + tvr::Utf8ToUtf16(e.what()),
                     setup::TExitCode::CannotStart);
  }
  // The window's uninstall is waited for as the silent one is: whoever started "Uninstall.exe"
  // (the system's uninstall list, a script) learns when it ended, and how.
  setup::HandOverToTemporaryCopy(
      copy.file, copy.folder, setup::THandOver::WaitForReport,
      u"--" + std::u16string(setup::kInstalledInSwitch) + u" " + tvr::QuoteArgument(info.InstalledIn));
}

void NoteWaitingProgram() {
  if (!tvr::HasParameter(setup::kReportToSwitch)) return;
  try {
    g_waiting.id = static_cast<uint32_t>(tvr::StrToIntStrict(tvr::GetParameter(setup::kReportToSwitch)));
  } catch (const std::exception&) {
    return;
  }
  g_waiting.process = tvr::OpenProcessByID(g_waiting.id, SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION);
  if (!g_waiting.process) return;
  wchar_t path[32768];
  DWORD size = 32768;
  if (::QueryFullProcessImageNameW(g_waiting.process.get(), 0, path, &size)) g_waiting.file = tvr::FromW(path, size);
}

void MoveWaitingProgramOutOf(const std::u16string& folder) {
  if (g_waiting.file.empty() || !g_waiting.folder.empty()) return;
  if (!setup::SameInstallFolder(tvr::ExtractFileDir(g_waiting.file), folder, tvr::FoldPathCase)) return;
  // Only a folder that is going to be removed: never out of one that is not ours.
  if (!setup::WhyFolderRefused(folder).empty() || !setup::HoldsOurInstallation(folder)) return;
  g_waiting.folder = folder;
  // Beside this copy (in its private folder when it has one); a running program's file can be
  // renamed only on its own volume: where that lies on another one, it goes beside the folder
  // instead, hidden, until the program has ended.
  const std::u16string inTemp = NewCopyPath(OwnFolder());
  const std::u16string beside = tvr::ExcludeTrailingPathDelimiter(folder) + u".uninstall-" +
                                tvr::RandomString(8, tvr::RandomLower | tvr::RandomDigits) + u".exe";
  DWORD error = ERROR_SUCCESS;
  for (const std::u16string& target : {inTemp, beside}) {
    if (::MoveFileExW(tvr::W(g_waiting.file), tvr::W(target), 0)) {
      g_waiting.movedTo = target;
      if (target == beside) ::SetFileAttributesW(tvr::W(target), FILE_ATTRIBUTE_HIDDEN);
      setup::Log(u"Moved the waiting " + g_waiting.file + u" to " + target);
      return;
    }
    error = ::GetLastError();
    if (error != ERROR_NOT_SAME_DEVICE) break;
  }
  setup::Log(u"The waiting " + g_waiting.file + u" stays until it has ended: " +
             tvr::Utf8ToUtf16(tvr::SystemErrorText(error)));
}

namespace {

// Tells the waiting program the result, then removes its file (and what was left of the folder
// because of it) once it has ended. A failed uninstall keeps its record, which names that file:
// it goes back where it was while its folder is still there.
void FinishHandOver(TUninstallRun& run, int code) {
  if (g_waiting.id == 0) return;
  bool keep = code != 0 && !g_waiting.folder.empty() && tvr::DirectoryExists(g_waiting.folder);
  if (keep && !g_waiting.movedTo.empty()) {
    if (::MoveFileExW(tvr::W(g_waiting.movedTo), tvr::W(g_waiting.file), 0)) {
      setup::Log(u"Put back " + g_waiting.file);
    } else {
      setup::Log(u"Cannot put back " + g_waiting.file + u": " +
                 tvr::Utf8ToUtf16(tvr::SystemErrorText(::GetLastError())));
      keep = false;
    }
  }
  const std::u16string& stays = run.UninstallOutcome.emptyFolderStays;
  if (!setup::ReportToWaitingProgram(g_waiting.id, code, stays.empty() ? u"" : EmptyFolderStaysLine(stays))) {
    setup::Log(u"The waiting program takes no report; it sees this program's exit code.");
  }
  if (keep || g_waiting.folder.empty() || !g_waiting.process) return;
  if (::WaitForSingleObject(g_waiting.process.get(), 10000) != WAIT_OBJECT_0) {
    setup::Log(u"The waiting program has not ended; its file stays: " + g_waiting.file);
    return;
  }
  const std::u16string file = g_waiting.movedTo.empty() ? g_waiting.file : g_waiting.movedTo;
  if (!::DeleteFileW(tvr::W(file))) {
    setup::Log(u"Cannot delete " + file + u": " + tvr::Utf8ToUtf16(tvr::SystemErrorText(::GetLastError())));
  } else if (!g_waiting.movedTo.empty() &&
             tvr::ExtractFileDir(file) == tvr::ExtractFileDir(tvr::ExcludeTrailingPathDelimiter(g_waiting.folder))) {
    // It sat beside the folder, in the publisher's folder perhaps, which step 4 left for it.
    RemoveEmptySharedFolders(run);
  }
  if (g_waiting.movedTo.empty() && setup::HoldsOurInstallation(g_waiting.folder)) {
    setup::RemoveInstallation(g_waiting.folder);
  }
}

// Whether this process is a temporary copy that nobody waits for to its end: the program that
// started it had the report (or waits for nothing), so the prompt above that program can end.
// A process that a prompt waits for would wait for itself.
bool OutlivesWhatStartedIt(const TUninstallRun& run) {
  return run.AutoDelete && (g_waiting.id != 0 || !tvr::HasParameter(setup::kSilentSwitch));
}

// The emptied install folder that another program kept (a command prompt open in it): removed
// as soon as that program lets it go, for a bounded time; then the publisher's folder it kept.
void RemoveHeldInstallFolder(TUninstallRun& run) {
  const std::u16string folder = run.UninstallOutcome.emptyFolderStays;
  if (folder.empty()) return;
  const ULONGLONG until = ::GetTickCount64() + kHeldFolderWaitMs;
  while (tvr::DirectoryExists(folder) && !tvr::RemoveEmptyFolder(folder)) {
    if (::GetTickCount64() >= until) {
      setup::Log(u"The empty install folder stays, still in use after " +
                 tvr::IntToText(static_cast<long long>(kHeldFolderWaitMs / 1000)) + u" s: " + folder);
      return;
    }
    ::Sleep(250);
  }
  setup::Log(u"Removed the empty install folder " + folder);  // or found it gone
  run.UninstallOutcome.emptyFolderStays.clear();
  RemoveEmptySharedFolders(run);
}

// What every end of the uninstaller does first, shown telling whether its window is; the exit
// code it ends with.
int PrepareExit(TUninstallRun& run, HWND window, bool shown) {
  run.ExitStarted = true;
  FinishHandOver(run, run.ExitCode());
  if (!run.UninstallOutcome.emptyFolderStays.empty() && OutlivesWhatStartedIt(run)) {
    // The window goes at once; the process stays for the folder.
    if (shown) ::ShowWindow(window, SW_HIDE);
    RemoveHeldInstallFolder(run);
  }
  if (run.AutoDelete) {
    // A private folder of its own goes with it.
    setup::StartSelfDelete(tvr::OwnExecutablePath(),
                           setup::IsTemporaryCopyFolder(OwnFolder()) ? OwnFolder() : std::u16string());
  }
  return run.ExitCode();
}

}  // namespace

void ExitUninstaller(TUninstallRun& run) {
  const HWND window = static_cast<HWND>(setup::RunWindow());
  const bool shown = window != nullptr && ::IsWindowVisible(window);
  const int code = PrepareExit(run, window, shown);
  if (shown) ::PostMessageW(window, WM_CLOSE, 0, 0);
  setup::EndRun(code);
}

void ExitWithoutWindow(TUninstallRun& run) { throw setup::TRunEnd(PrepareExit(run, nullptr, false)); }

void ExitIfAutoClose(TUninstallRun& run) {
  if (run.CloseAfterFinish) ExitUninstaller(run);
}

}  // namespace uninstaller
