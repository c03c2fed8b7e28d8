#include "setup/HandOverReport.h"

#include <algorithm>
#include <string>

#include "system/Text.h"
#include "system/WinText_win.h"

namespace setup {
namespace {

constexpr uint32_t kReported = 0x54525054;   // marks a code as written
constexpr uint32_t kRestarted = 0x54525352;  // the copy restarted itself: code holds the new process id
constexpr DWORD kPollMs = 100;

struct TReport {
  volatile uint32_t marker;
  volatile int32_t code;
  volatile uint32_t lineLength;
  char16_t line[kReportLineLimit];
};

std::u16string EventName(uint32_t pid) { return u"Local\\TavsHandOverDone_" + tvr::IntToText(pid); }
std::u16string MappingName(uint32_t pid) { return u"Local\\TavsHandOverResult_" + tvr::IntToText(pid); }

}  // namespace

bool THandOverWait::Create() {
  const uint32_t self = ::GetCurrentProcessId();
  event_.reset(::CreateEventW(nullptr, TRUE, FALSE, tvr::W(EventName(self))));
  mapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TReport),
                                      tvr::W(MappingName(self))));
  return event_ && mapping_;
}

int THandOverWait::Wait(HANDLE copyProcess, std::u16string& line) {
  line.clear();
  tvr::UniqueMapView view;
  if (event_ && mapping_) view.reset(::MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, sizeof(TReport)));
  const auto* report = static_cast<const TReport*>(view.get());
  tvr::UniqueHandle restarted;  // the copy's new process once it restarted itself
  HANDLE process = copyProcess;
  for (;;) {
    // The event says a report came; a restart note sets none, hence the polling.
    if (event_) {
      HANDLE both[] = {event_.get(), process};
      ::WaitForMultipleObjects(2, both, FALSE, kPollMs);
    }
    const bool ended = ::WaitForSingleObject(process, event_ ? 0 : kPollMs) == WAIT_OBJECT_0;
    if (report && report->marker == kReported) {
      line.assign(report->line, std::min<size_t>(report->lineLength, kReportLineLimit));
      return report->code;
    }
    if (report && report->marker == kRestarted && static_cast<DWORD>(report->code) != ::GetProcessId(process)) {
      // Followed to the new process, which reports in its turn (it was given the same switches).
      tvr::UniqueHandle next(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                           static_cast<DWORD>(report->code)));
      if (next) {
        restarted = std::move(next);
        process = restarted.get();
        continue;
      }
    }
    if (ended) break;
  }
  DWORD code = 1;
  ::GetExitCodeProcess(process, &code);
  return static_cast<int>(code);
}

bool ReportToWaitingProgram(uint32_t waitingProcessId, int code, const std::u16string& line) {
  tvr::UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_WRITE, FALSE, tvr::W(MappingName(waitingProcessId))));
  tvr::UniqueHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, tvr::W(EventName(waitingProcessId))));
  if (!mapping || !event) return false;
  tvr::UniqueMapView view(::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(TReport)));
  if (!view) return false;
  auto* report = static_cast<TReport*>(view.get());
  report->code = code;
  const size_t length = std::min(line.size(), kReportLineLimit);
  std::copy_n(line.begin(), length, report->line);
  report->lineLength = static_cast<uint32_t>(length);
  report->marker = kReported;
  return ::SetEvent(event.get()) != FALSE;
}

bool NoteRestartToWaitingProgram(uint32_t waitingProcessId, uint32_t restartedProcessId) {
  tvr::UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_WRITE, FALSE, tvr::W(MappingName(waitingProcessId))));
  if (!mapping) return false;
  tvr::UniqueMapView view(::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(TReport)));
  if (!view) return false;
  auto* report = static_cast<TReport*>(view.get());
  report->code = static_cast<int32_t>(restartedProcessId);
  report->marker = kRestarted;
  return true;
}

}  // namespace setup
