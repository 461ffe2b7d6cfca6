#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// The least, the middle and the largest of a set of measurements: shared
// machines are noisy, so the median is the figure and the extremes show the
// spread.
struct Summary {
  double min = 0;
  double median = 0;
  double max = 0;
};

inline Summary Summarize(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  const double median =
      values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return {values.front(), median, values.back()};
}

// One result line for scripts/bench: measure, subject, unit, min, median, max.
inline void PrintSummary(const char* measure, const char* subject, const char* unit,
                         const std::vector<double>& values) {
  const Summary summary = Summarize(values);
  std::printf("%s\t%s\t%s\t%.6g\t%.6g\t%.6g\n", measure, subject, unit, summary.min, summary.median,
              summary.max);
}

}  // namespace bench
