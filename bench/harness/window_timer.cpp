// Time to window and memory at that moment, the subjects interleaved round
// by round:
//   window_timer <rounds> [--paired-with LABEL] <label> [--shows TEXT] <program> [args...] -- ...
// Each run: the clock starts just before CreateProcessW and stops when
// WaitForInputIdle has returned and the process's visible top-level window
// is found; with --shows, once that window also has a visible control that
// answers WM_GETTEXT with TEXT (so a program that fills its window after
// showing it, as an NSIS installer builds its page, is timed to the filled
// window, and each subject is known to take messages). Then
// GetProcessMemoryInfo of the process; then the window gets WM_CLOSE and
// the run waits for the process to end, so that no two runs overlap.
// Prints result lines (see statistics.h). With --paired-with, also each
// subject's time as a ratio to LABEL's in the same round
// (time_to_window_paired): the machine is shared, and its load moves the
// times of whole stretches of rounds together, by a factor of two at
// times, which shifts the medians of two subjects apart while each
// round's two runs, close in time, see the same load.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/statistics.h"
#include "bench/common/subjects.h"
#include "bench/common/win32_process.h"

namespace {

using bench::CommandLine;
using bench::Milliseconds;

constexpr int WarmUpRounds = 2;
constexpr DWORD WindowTimeoutMs = 10000;
constexpr UINT ControlAnswerTimeoutMs = 1000;

// One subject as window_timer takes it: its command, and the text its
// window must show before it counts as ready (empty: being visible will do).
struct WindowSubject {
  bench::NativePath label;
  std::vector<bench::NativePath> command;
  std::wstring shows;
};

std::vector<WindowSubject> WindowSubjects(const std::vector<bench::Subject>& subjects) {
  std::vector<WindowSubject> windowSubjects;
  for (const bench::Subject& subject : subjects) {
    WindowSubject windowSubject{subject.label, subject.command, {}};
    if (windowSubject.command.size() > 2 && windowSubject.command[0] == L"--shows") {
      windowSubject.shows = windowSubject.command[1];
      windowSubject.command.erase(windowSubject.command.begin(), windowSubject.command.begin() + 2);
    }
    windowSubjects.push_back(windowSubject);
  }
  return windowSubjects;
}

struct WindowStart {
  double milliseconds = -1;
  double peakWorkingSetKib = 0;
  double commitKib = 0;
};

struct WindowSearch {
  DWORD processId;
  const std::wstring& shows;
  HWND found;
};

// Asked of the control itself, across the processes: its text as it
// stands, and proof that its thread takes messages.
BOOL CALLBACK StopAtControlShowing(HWND control, LPARAM parameter) {
  const std::wstring& shows = *reinterpret_cast<const std::wstring*>(parameter);
  if (!IsWindowVisible(control)) return TRUE;
  wchar_t text[256] = L"";
  DWORD_PTR length = 0;
  const bool answered = SendMessageTimeoutW(control, WM_GETTEXT, sizeof text / sizeof text[0],
                                            reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                                            ControlAnswerTimeoutMs, &length) != 0;
  return !(answered && shows == text);
}

bool Shows(HWND window, const std::wstring& shows) {
  // EnumChildWindows reaches every descendant, also the controls of a
  // dialog inside the window; it returns FALSE when the callback stopped it.
  return !EnumChildWindows(window, StopAtControlShowing, reinterpret_cast<LPARAM>(&shows));
}

BOOL CALLBACK TakeReadyWindowOf(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  if (!search->shows.empty() && !Shows(window, search->shows)) return TRUE;
  search->found = window;
  return FALSE;
}

HWND ReadyWindowOf(DWORD processId, const std::wstring& shows) {
  WindowSearch search{processId, shows, nullptr};
  EnumWindows(TakeReadyWindowOf, reinterpret_cast<LPARAM>(&search));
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

WindowStart MeasureWindowStart(const WindowSubject& subject) {
  std::wstring line = CommandLine(subject.command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  WindowStart result;
  LARGE_INTEGER start, ready;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return result;
  }
  WaitForInputIdle(process.hProcess, WindowTimeoutMs);
  HWND window = ReadyWindowOf(process.dwProcessId, subject.shows);
  const DWORD searchStart = GetTickCount();
  while (window == nullptr && GetTickCount() - searchStart < WindowTimeoutMs &&
         WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    Sleep(0);
    window = ReadyWindowOf(process.dwProcessId, subject.shows);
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

// The subject labelled `label`, or subjects.size() where there is none.
size_t IndexOf(const std::vector<WindowSubject>& subjects, const std::wstring& label) {
  size_t i = 0;
  while (i < subjects.size() && subjects[i].label != label) ++i;
  return i;
}

// Each round's time of one subject divided by that of the reference.
std::vector<double> RoundRatios(const std::vector<double>& times,
                                const std::vector<double>& reference) {
  std::vector<double> ratios;
  for (size_t round = 0; round < times.size() && round < reference.size(); ++round) {
    ratios.push_back(times[round] / reference[round]);
  }
  return ratios;
}

int TimeWindows(int argc, wchar_t** argv) {
  int first = 2;
  std::wstring pairedWith;
  if (argc > 3 && std::wstring(argv[2]) == L"--paired-with") {
    pairedWith = argv[3];
    first = 4;
  }
  if (argc <= first) {
    std::fprintf(stderr,
                 "usage: window_timer ROUNDS [--paired-with LABEL] LABEL [--shows TEXT] PROGRAM "
                 "[ARGS...] [-- LABEL ...]\n");
    return 2;
  }
  const int rounds = _wtoi(argv[1]);
  const std::vector<WindowSubject> subjects =
      WindowSubjects(bench::ParseSubjects(argc, argv, first));
  const size_t reference = pairedWith.empty() ? subjects.size() : IndexOf(subjects, pairedWith);
  if (!pairedWith.empty() && reference == subjects.size()) {
    std::fprintf(stderr, "window_timer: no subject labelled %s to pair with\n",
                 bench::LabelText(pairedWith).c_str());
    return 2;
  }
  std::vector<std::vector<double>> times(subjects.size());
  std::vector<std::vector<double>> peaks(subjects.size());
  std::vector<std::vector<double>> commits(subjects.size());
  for (int round = -WarmUpRounds; round < rounds; ++round) {
    for (const size_t i : bench::InterleavedOrder(subjects.size(), round)) {
      const WindowStart start = MeasureWindowStart(subjects[i]);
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
    if (reference < subjects.size()) {
      bench::PrintSummary("time_to_window_paired", label.c_str(), "x",
                          RoundRatios(times[i], times[reference]));
    }
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return TimeWindows(argc, argv); }
