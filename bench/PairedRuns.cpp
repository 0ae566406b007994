/*
 * Times callables against one another and reduces the times to medians. RunInterleaved files each
 * time from Seconds by contender and round, so the same index in two rows means the same round,
 * which MedianRatio relies on. The progress line's name is shared state, so NameTheRounds must
 * come before the run it labels.
 */
#include "bench/PairedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace curvetally::bench {

double Seconds(const std::function<void()>& run) {
  // A steady clock can't be set back mid-run, so the difference is never negative.
  const auto start = std::chrono::steady_clock::now();
  run();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

namespace {

std::string roundsName = "rounds";

bool StderrIsATerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

}  // namespace

void NameTheRounds(const std::string& what) { roundsName = what; }

std::vector<std::vector<double>> RunInterleaved(const std::vector<std::function<void()>>& contenders, int rounds) {
  std::vector<std::vector<double>> seconds(contenders.size());
  const double warmUp = Seconds([&] {
    for (const auto& run : contenders) run();
  });
  // Progress goes to stderr, so that stdout holds the tables alone.
  std::fprintf(stderr, "%s: %d paired rounds of %zu contenders, about %.0f s\n", roundsName.c_str(), rounds,
               contenders.size(), warmUp * rounds);
  const bool terminal = StderrIsATerminal();
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      // With three contenders, round 0 runs 0, 1, 2 and round 1 runs 2, 1, 0; indexing by c keeps
      // each time in its contender's row.
      const std::size_t c = round % 2 == 0 ? k : contenders.size() - 1 - k;
      seconds[c].push_back(Seconds(contenders[c]));
    }
    if (terminal) std::fprintf(stderr, "\r  round %d of %d done%s", round + 1, rounds, round + 1 == rounds ? "\n" : "");
  }
  return seconds;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // An even count averages the middle two: 1, 2, 4, 9 gives 3.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t r = 0; r < a.size() && r < b.size(); ++r) ratios.push_back(a[r] / b[r]);
  return Median(ratios);
}

}  // namespace curvetally::bench
