#include "bench/PairedRuns.h"

#include <algorithm>
#include <chrono>

namespace curvetally::bench {

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

std::vector<std::vector<double>> RunInterleaved(const std::vector<std::function<void()>>& contenders, int rounds) {
  std::vector<std::vector<double>> seconds(contenders.size());
  for (const auto& run : contenders) run();
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      const std::size_t c = round % 2 == 0 ? k : contenders.size() - 1 - k;
      seconds[c].push_back(Seconds(contenders[c]));
    }
  }
  return seconds;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t r = 0; r < a.size() && r < b.size(); ++r) ratios.push_back(a[r] / b[r]);
  return Median(ratios);
}

}  // namespace curvetally::bench
