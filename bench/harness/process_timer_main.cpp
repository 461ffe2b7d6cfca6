// Times whole processes from start to end, the subjects interleaved round
// by round:
//   process_timer <rounds> <label> <program> [args...] -- <label> <program> ...
// Prints one result line per subject (see statistics.h).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/harness/process_run.h"
#include "bench/common/statistics.h"
#include "bench/common/subjects.h"

namespace {

// Rounds run before round 0, whose times are dropped, so that first-run costs such as cold file
// caches stay out of the summaries.
constexpr int WarmUpRounds = 2;

template <typename Char>
int TimeProcesses(int argc, Char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: process_timer ROUNDS LABEL PROGRAM [ARGS...] [-- LABEL ...]\n");
    return 2;
  }
  const int rounds = std::atoi(bench::LabelText(argv[1]).c_str());
  // The subjects begin at argv[2], after the program's name and the round count.
  const std::vector<bench::Subject> subjects = bench::ParseSubjects(argc, argv, 2);
  std::vector<std::vector<double>> times(subjects.size());
  // Given 10 rounds, this counts from -2 to 9: twelve passes, of which ten are kept.
  for (int round = -WarmUpRounds; round < rounds; ++round) {
    for (const size_t i : bench::InterleavedOrder(subjects.size(), round)) {
      const double milliseconds = bench::TimeProcessRun(subjects[i].command);
      // One failed run ends the whole measurement before any summary is printed.
      if (milliseconds < 0) {
        std::fprintf(stderr, "process_timer: %s failed\n",
                     bench::LabelText(subjects[i].label).c_str());
        return 1;
      }
      if (round >= 0) times[i].push_back(milliseconds);
    }
  }
  for (size_t i = 0; i < subjects.size(); ++i) {
    bench::PrintSummary("process", bench::LabelText(subjects[i].label).c_str(), "ms", times[i]);
  }
  return 0;
}

}  // namespace

#ifdef _WIN32
// wmain gets the arguments as UTF-16, so paths outside the ANSI code page arrive intact.
int wmain(int argc, wchar_t** argv) { return TimeProcesses(argc, argv); }
#else
int main(int argc, char** argv) { return TimeProcesses(argc, argv); }
#endif
