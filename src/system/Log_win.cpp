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

bool OpenLog(const std::u16string& file, DWORD& error, bool createNew) {
  // A link at the name (as Wine shows a host link, which it would follow) is not written through.
  const DWORD attributes = ::GetFileAttributesW(W(file));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
    error = ERROR_CANT_ACCESS_FILE;
    return false;
  }
  // Append-only access: every write lands at the end, also when another process appends too.
  // Delete sharing lets the process that owns a temporary log remove it while a child still writes.
  UniqueFileHandle handle(::CreateFileW(W(file), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE | (createNew ? DELETE : 0),
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        createNew ? CREATE_NEW : OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) {
    error = ::GetLastError();
    return false;
  }
  // The link itself (opened as such), or a file with other names (a hard link to one elsewhere).
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      info.nNumberOfLinks > 1) {
    error = ERROR_CANT_ACCESS_FILE;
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

void DeleteLog() {
  if (LogHandle()) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    ::SetFileInformationByHandle(LogHandle().get(), FileDispositionInfo, &disposition, sizeof(disposition));
  }
  CloseLog();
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
