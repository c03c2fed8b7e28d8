#include "setup/EndRun.h"

#include <windows.h>

#include "setup/logic/RunEnd.h"

namespace setup {
namespace {

HWND g_runWindow = nullptr;

}  // namespace

void SetRunWindow(void* hwnd) { g_runWindow = static_cast<HWND>(hwnd); }
void* RunWindow() { return g_runWindow; }

void EndRun(int code) {
  if (g_runWindow == nullptr) throw TRunEnd(code);
  ::PostQuitMessage(code);
}

}  // namespace setup
