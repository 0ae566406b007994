// The benchmark's runner: every contender runs once a round, in one process,
// round after round, so that the machine's drift falls on all of them alike
// and a ratio is taken within a round before the median over rounds.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace curvetally::bench {

// How long `run` takes, in seconds.
double Seconds(const std::function<void()>& run);

// seconds[contender][round]. One round first warms every contender and is
// not kept; the order is reversed every other round. Says on stderr what it
// runs (the name last given to NameTheRounds), how many rounds and, from the
// warm-up, about how long they take; on a terminal, each round as it ends.
std::vector<std::vector<double>> RunInterleaved(const std::vector<std::function<void()>>& contenders, int rounds);
void NameTheRounds(const std::string& what);

double Median(std::vector<double> values);
// The median over rounds of a[round] / b[round].
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace curvetally::bench
