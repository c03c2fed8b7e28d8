#include "setup/Console.h"

#include "setup/logic/RunEnd.h"
#include "setup/logic/SwitchNames.h"
#include "localization/AppLocalizationsGlobal.h"
#include "system/CommandLine.h"
#include "system/Console_win.h"
#include "system/Log_win.h"
#include "system/Text.h"
#include "ui/Dialogs.h"

namespace setup {
namespace {

bool g_consoleCalled = false;

}  // namespace

void NoteConsoleCalled() { g_consoleCalled = tvr::sysconsole::ConsoleCalled(); }

void ConsoleLog(const std::u16string& text) {
  if (!text.empty()) tvr::WriteLog(text);
  if (g_consoleCalled) tvr::sysconsole::QuickOutput(text);
}

// A dry run asks nothing either: it tells what the real run would do.
bool SilentRun() { return tvr::HasParameter(kSilentSwitch) || tvr::HasParameter(kDryRunSwitch); }

void SayStartFailure(const std::u16string& message) {
  if (!SilentRun()) {
    vexa::ReportFatalError(message);
  } else {
    tvr::WriteLog(message);
    if (tvr::sysconsole::ConsoleCalled()) {
      try {
        tvr::sysconsole::QuickOutput(message);
      } catch (...) {
        // No console after all: the exit code alone tells.
      }
    }
  }
}

void FailStart(const std::u16string& message, TExitCode exitCode) {
  SayStartFailure(message);
  throw TRunEnd(exitCode);
}

void ShowHelpText(std::u16string_view helpText) {
  if (tvr::sysconsole::ConsoleCalled()) {
    for (const auto& line : tvr::Split(helpText, u'\r')) tvr::sysconsole::QuickOutput(line);
    tvr::sysconsole::Disconnect();
  } else if (!SilentRun()) {
    vexa::ShowMessageDialog(tvr::languages::Translate(u"help_title", u"DIALOGS"), std::u16string(helpText), {vexa::TMsgDlgBtn::mbOK},
                            {vexa::FXDialogKind::Information, {}});
  }
  throw TRunEnd(TExitCode::Success);
}

}  // namespace setup
