#include "setup/Console.h"

#include "system/Console_win.h"
#include "system/ProcessExit.h"
#include "system/Text.h"
#include "ui/Dialogs.h"

namespace installer {
namespace {

bool g_consoleCalled = false;

}  // namespace

void NoteConsoleCalled() { g_consoleCalled = tvr::sysconsole::ConsoleCalled(); }

void ConsoleLog(const std::u16string& text) {
  if (g_consoleCalled) tvr::sysconsole::QuickOutput(text);
}

void ShowHelpText(std::u16string_view helpText) {
  if (tvr::sysconsole::ConsoleCalled()) {
    for (const auto& line : tvr::Split(helpText, u'\r')) tvr::sysconsole::QuickOutput(line);
    tvr::sysconsole::Disconnect();
  } else {
    vexa::ShowMessageDialog(u"Help", std::u16string(helpText), {vexa::TMsgDlgBtn::mbOK});
  }
  tvr::Halt(0);
}

}  // namespace installer
