// The installation run against the bare calls, in a plain timing loop (for
// Wine, where Google Benchmark is not at hand), interleaved round by round:
//   install_run_loop <scratch directory> <rounds> [callers]
// Prints result lines in microseconds (see statistics.h), then, counted
// after the timing (call_counts_win32.h), the text conversions and heap
// allocations of one run of each. With "callers", also where the product's
// come from, for one run, on standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <vector>

#include "bench/harness/call_counts_win32.h"
#include "bench/harness/install_run_pair.h"
#include "bench/common/statistics.h"
#include "bench/common/subjects.h"
#include "platform/win32/utf16_win32.h"

namespace {

constexpr int WarmUpRounds = 5;
// Every run of a subject makes the same calls; a few show that it does.
constexpr int CountedRounds = 9;

template <typename Action>
double Microseconds(Action action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

// What one run of `action` calls, as counted: conversions, allocations.
template <typename Action>
bench::CallCounts Counted(Action action) {
  const bench::CallCounts before = bench::CountedCalls();
  action();
  const bench::CallCounts after = bench::CountedCalls();
  return {after.conversions - before.conversions, after.allocations - before.allocations};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool showCallers = argc == 4 && std::wcscmp(argv[3], L"callers") == 0;
  if (argc != 3 && !showCallers) {
    std::fprintf(stderr, "usage: install_run_loop SCRATCH_DIRECTORY ROUNDS [callers]\n");
    return 2;
  }
  try {
    const bench::InstallRunPair pair(halvex::FromUtf16(argv[1]));
    const int rounds = _wtoi(argv[2]);
    std::vector<double> product, bare;
    bool bareFailed = false;
    for (int round = -WarmUpRounds; round < rounds; ++round) {
      for (const size_t subject : bench::InterleavedOrder(2, round)) {
        const double time = subject == 0 ? Microseconds([&] { pair.RunProduct(); })
                                         : Microseconds([&] { bareFailed |= !pair.RunBare(); });
        if (round >= 0) (subject == 0 ? product : bare).push_back(time);
      }
    }
    if (bareFailed) throw std::runtime_error("the bare calls failed");
    bench::PrintSummary("install_run", "product", "us", product);
    bench::PrintSummary("install_run", "bare", "us", bare);

    // Counted apart from the timing, which the counters would slow.
    if (!bench::StartCountingCalls()) throw std::runtime_error("the calls cannot be counted");
    std::vector<double> conversions[2], allocations[2];
    for (int round = 0; round < CountedRounds; ++round) {
      for (const size_t subject : bench::InterleavedOrder(2, round)) {
        const bench::CallCounts counts = subject == 0
                                             ? Counted([&] { pair.RunProduct(); })
                                             : Counted([&] { bareFailed |= !pair.RunBare(); });
        conversions[subject].push_back(static_cast<double>(counts.conversions));
        allocations[subject].push_back(static_cast<double>(counts.allocations));
      }
    }
    if (bareFailed) throw std::runtime_error("the bare calls failed");
    bench::PrintSummary("conversions", "product", "calls", conversions[0]);
    bench::PrintSummary("conversions", "bare", "calls", conversions[1]);
    bench::PrintSummary("allocations", "product", "calls", allocations[0]);
    bench::PrintSummary("allocations", "bare", "calls", allocations[1]);
    if (showCallers) {
      bench::StartRecordingCallers();
      pair.RunProduct();
      bench::StopRecordingCallers();
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "install_run_loop: %s\n", error.what());
    return 1;
  }
  return 0;
}
