#include "system/Instances_win.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "system/Files_win.h"
#include "system/Handle_win.h"
#include "system/InstanceId.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

// Layout of the shared block: filled flag, first instance's process id, its main window.
constexpr DWORD kBlockSize = 21;
constexpr size_t kFilledOffset = 0;
constexpr size_t kProcessIdOffset = 1;
constexpr size_t kWindowOffset = 5;

struct GuardState {
  std::u16string instanceId;
  UniqueHandle semaphore;
  bool guardCreated = false;
  bool otherInstance = false;
  UniqueHandle block;
  UniqueMapView view;

  void Release() {
    if (guardCreated) {
      semaphore.reset();
      guardCreated = false;
      otherInstance = false;
    }
    view.reset();
    block.reset();
    instanceId.clear();
  }
  ~GuardState() { Release(); }
};

GuardState& State() {
  static GuardState state;
  return state;
}

void StoreLittleEndian(uint8_t* at, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::u16string GetInstanceID() {
  GuardState& state = State();
  if (state.instanceId.empty()) state.instanceId = MakeInstanceID(OwnExecutablePath());
  return state.instanceId;
}

void InitInstanceGuard(bool publishInformation, bool publishWindow, HWND mainWindow) {
  GuardState& state = State();
  const std::u16string id = GetInstanceID();
  state.semaphore.reset(::CreateSemaphoreW(nullptr, 0, 1, W(id)));
  const DWORD error = ::GetLastError();
  state.guardCreated = true;
  state.otherInstance = state.semaphore && error == ERROR_ALREADY_EXISTS;

  if (!publishInformation) return;
  const std::u16string blockName = u"mem_appinfo_" + id;
  if (!state.otherInstance) {
    state.block.reset(
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockSize, W(blockName)));
    if (state.block) state.view.reset(::MapViewOfFile(state.block.get(), FILE_MAP_WRITE, 0, 0, kBlockSize));
  } else {
    state.block.reset(::OpenFileMappingW(FILE_MAP_READ, FALSE, W(blockName)));
    if (state.block) state.view.reset(::MapViewOfFile(state.block.get(), FILE_MAP_READ, 0, 0, kBlockSize));
  }
  if (state.view && publishWindow && !state.otherInstance) {
    auto* bytes = static_cast<uint8_t*>(state.view.get());
    StoreLittleEndian(bytes + kProcessIdOffset, ::GetCurrentProcessId(), 4);
    StoreLittleEndian(bytes + kWindowOffset, reinterpret_cast<uintptr_t>(mainWindow), 8);
    bytes[kFilledOffset] = 1;
  }
}

bool OtherInstanceRunning() {
  if (!State().guardCreated) throw std::runtime_error("Semaphore is not created.");
  return State().otherInstance;
}

void ReleaseInstanceGuard() { State().Release(); }

}  // namespace tvr
