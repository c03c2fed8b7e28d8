#include "setup/HandOverReport.h"

#include <algorithm>
#include <string>

#include "system/Text.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

constexpr uint32_t kReported = 0x54525054;  // marks a code as written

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
  if (event_ && mapping_) {
    HANDLE both[] = {event_.get(), copyProcess};
    if (::WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) {
      tvr::UniqueMapView view(::MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, sizeof(TReport)));
      if (view) {
        const auto* report = static_cast<const TReport*>(view.get());
        if (report->marker == kReported) {
          line.assign(report->line, std::min<size_t>(report->lineLength, kReportLineLimit));
          return report->code;
        }
      }
    }
  }
  ::WaitForSingleObject(copyProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(copyProcess, &code);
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

}  // namespace installer
