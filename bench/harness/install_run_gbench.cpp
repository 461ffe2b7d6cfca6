// The installation run against the bare calls, with Google Benchmark:
//   install_run_gbench [--benchmark_... flags] <scratch directory>
// Run it with --benchmark_repetitions and
// --benchmark_enable_random_interleaving so that the two interleave. Google
// Benchmark's own report goes to stderr; stdout gets the result lines (see
// statistics.h) made of the min, median and max over the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/harness/install_run_pair.h"

namespace {

std::unique_ptr<bench::InstallRunPair> pair;

void InstallRunProduct(benchmark::State& state) {
  for (auto _ : state) pair->RunProduct();
}

void InstallRunBare(benchmark::State& state) {
  for (auto _ : state) {
    if (!pair->RunBare()) state.SkipWithError("the bare calls failed");
  }
}

double Least(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}
double Most(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

// Keeps the min, median and max of each benchmark while the console report
// goes on as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate) {
        summaries_[run.run_name.function_name][run.aggregate_name] = run.GetAdjustedRealTime();
      }
    }
  }

  void PrintSummaries() const {
    for (const auto& [name, values] : summaries_) {
      const auto value = [&](const char* key) {
        const auto found = values.find(key);
        return found == values.end() ? 0.0 : found->second;
      };
      std::printf("install_run\t%s\tus\t%.6g\t%.6g\t%.6g\n",
                  name == "InstallRunProduct" ? "product" : "bare", value("min"), value("median"),
                  value("max"));
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> summaries_;
};

void Register(const char* name, void (*function)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, function)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime()
      ->ComputeStatistics("min", Least)
      ->ComputeStatistics("max", Most);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: install_run_gbench [--benchmark_...] SCRATCH_DIRECTORY\n");
    return 2;
  }
  try {
    pair = std::make_unique<bench::InstallRunPair>(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "install_run_gbench: %s\n", error.what());
    return 1;
  }
  Register("InstallRunProduct", InstallRunProduct);
  Register("InstallRunBare", InstallRunBare);
  SummaryReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummaries();
  benchmark::Shutdown();
  return 0;
}
