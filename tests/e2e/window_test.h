#pragma once
// The fixture of the tests that drive a program's window: a clean system before and after, the
// light theme, and the program under test ended when the test ends.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"
#include "wizard_gui.h"

namespace e2e {

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uninstall::EndTemporaryCopies();
    ResetSystemState();
    gui::SetDarkTheme(false);
  }
  void TearDown() override {
    install::EndAppProcesses();
    uninstall::EndTemporaryCopies();
    ResetSystemState();
  }
  // Starts the program and waits for its main window.
  HWND Start(const std::wstring& program, const std::wstring& arguments) {
    p_.emplace(program, arguments);
    return gui::WaitForTopWindow(p_->Id(), L"FXForm");
  }
  std::optional<Process> p_;
};

}  // namespace e2e
