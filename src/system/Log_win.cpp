#include "system/Log_win.h"

#include "system/Handle_win.h"
#include "system/Log.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

UniqueFileHandle& LogHandle() {
  static UniqueFileHandle handle;
  return handle;
}

std::u16string& LogFile() {
  static std::u16string file;
  return file;
}

}  // namespace

bool OpenLog(const std::u16string& file, DWORD& error) {
  // Append-only access: every write lands at the end, also when another process appends too.
  // Delete sharing lets the process that owns a temporary log remove it while a child still writes.
  UniqueFileHandle handle(::CreateFileW(W(file), FILE_APPEND_DATA | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) {
    error = ::GetLastError();
    return false;
  }
  LogHandle() = std::move(handle);
  LogFile() = file;
  return true;
}

void CloseLog() {
  LogHandle().reset();
  LogFile().clear();
}

std::u16string LogPath() { return LogFile(); }

TLogTime LocalLogTime() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

void WriteLog(std::u16string_view text) {
  if (!LogHandle()) return;
  try {
    const std::string line = LogLine(LocalLogTime(), ::GetCurrentProcessId(), text);
    DWORD written = 0;
    ::WriteFile(LogHandle().get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  } catch (...) {
    // Out of memory while formatting: the line is lost, the run goes on.
  }
}

}  // namespace tvr
