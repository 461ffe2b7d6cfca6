// Time to window and memory at that moment, the subjects interleaved round
// by round:
//   window_timer <rounds> <label> <program> [args...] -- <label> <program> ...
// Each run: the clock starts just before CreateProcessW and stops when
// WaitForInputIdle has returned and the process's visible top-level window
// is found; then GetProcessMemoryInfo of the process; then the window gets
// WM_CLOSE and the run waits for the process to end, so that no two runs
// overlap. Prints result lines (see statistics.h).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "statistics.h"
#include "subjects.h"
#include "win32_process.h"

namespace {

using bench::CommandLine;
using bench::Milliseconds;

constexpr int WarmUpRounds = 2;
constexpr DWORD WindowTimeoutMs = 10000;

struct WindowStart {
  double milliseconds = -1;
  double peakWorkingSetKib = 0;
  double commitKib = 0;
};

struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK TakeVisibleWindowOf(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

HWND VisibleWindowOf(DWORD processId) {
  WindowSearch search{processId, nullptr};
  EnumWindows(TakeVisibleWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void EndProcess(const PROCESS_INFORMATION& process, HWND window) {
  if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, WindowTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

WindowStart MeasureWindowStart(const std::vector<bench::NativePath>& command) {
  std::wstring line = CommandLine(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  WindowStart result;
  LARGE_INTEGER start, ready;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return result;
  }
  WaitForInputIdle(process.hProcess, WindowTimeoutMs);
  HWND window = VisibleWindowOf(process.dwProcessId);
  const DWORD searchStart = GetTickCount();
  while (window == nullptr && GetTickCount() - searchStart < WindowTimeoutMs &&
         WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    Sleep(0);
    window = VisibleWindowOf(process.dwProcessId);
  }
  QueryPerformanceCounter(&ready);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (window != nullptr &&
      GetProcessMemoryInfo(process.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory)) {
    result.milliseconds = Milliseconds(start, ready);
    result.peakWorkingSetKib = static_cast<double>(memory.PeakWorkingSetSize) / 1024.0;
    // PagefileUsage is the commit charge; Wine leaves PrivateUsage at 0.
    result.commitKib = static_cast<double>(memory.PagefileUsage) / 1024.0;
  }
  EndProcess(process, window);
  return result;
}

int TimeWindows(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_timer ROUNDS LABEL PROGRAM [ARGS...] [-- LABEL ...]\n");
    return 2;
  }
  const int rounds = _wtoi(argv[1]);
  const std::vector<bench::Subject> subjects = bench::ParseSubjects(argc, argv, 2);
  std::vector<std::vector<double>> times(subjects.size());
  std::vector<std::vector<double>> peaks(subjects.size());
  std::vector<std::vector<double>> commits(subjects.size());
  for (int round = -WarmUpRounds; round < rounds; ++round) {
    for (const size_t i : bench::InterleavedOrder(subjects.size(), round)) {
      const WindowStart start = MeasureWindowStart(subjects[i].command);
      if (start.milliseconds < 0) {
        std::fprintf(stderr, "window_timer: no window from %s\n",
                     bench::LabelText(subjects[i].label).c_str());
        return 1;
      }
      if (round < 0) continue;
      times[i].push_back(start.milliseconds);
      peaks[i].push_back(start.peakWorkingSetKib);
      commits[i].push_back(start.commitKib);
    }
  }
  for (size_t i = 0; i < subjects.size(); ++i) {
    const std::string label = bench::LabelText(subjects[i].label);
    bench::PrintSummary("time_to_window", label.c_str(), "ms", times[i]);
    bench::PrintSummary("peak_working_set", label.c_str(), "KiB", peaks[i]);
    bench::PrintSummary("commit_charge", label.c_str(), "KiB", commits[i]);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return TimeWindows(argc, argv); }
