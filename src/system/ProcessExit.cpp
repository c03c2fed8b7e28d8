#include "system/ProcessExit.h"

#include <vector>

namespace tvr {
namespace {

std::vector<std::function<void()>>& Finalisers() {
  static std::vector<std::function<void()>> list;
  return list;
}

int g_exitCode = 0;

}  // namespace

void NoteExitCode(int exitCode) { g_exitCode = exitCode; }
int NotedExitCode() { return g_exitCode; }

void AddFinaliser(std::function<void()> finaliser) { Finalisers().push_back(std::move(finaliser)); }

void RunFinalisers() {
  auto& list = Finalisers();
  while (!list.empty()) {
    auto f = std::move(list.back());
    list.pop_back();
    try {
      f();
    } catch (...) {
      // A clean-up that fails must not stop the others or the exit.
    }
  }
}

}  // namespace tvr
