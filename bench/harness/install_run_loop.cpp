// The installation run against the bare calls, in a plain timing loop (for
// Wine, where Google Benchmark is not at hand), interleaved round by round:
//   install_run_loop <scratch directory> <rounds>
// Prints result lines in microseconds (see statistics.h).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <vector>

#include "install_run_pair.h"
#include "statistics.h"
#include "subjects.h"
#include "utf16_win32.h"

namespace {

constexpr int WarmUpRounds = 5;

template <typename Action>
double Microseconds(Action action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: install_run_loop SCRATCH_DIRECTORY ROUNDS\n");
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
  } catch (const std::exception& error) {
    std::fprintf(stderr, "install_run_loop: %s\n", error.what());
    return 1;
  }
  return 0;
}
