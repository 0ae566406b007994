/*
 * Appends a named count to a file of this process's own, so test processes running side by side
 * never share one, and does nothing without a folder.
 */
#include "tests/support/Stats.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace curvetally::testing {

void RecordStat(const char* name, std::int64_t value) {
  const char* dir = std::getenv("CURVETALLY_STATS_DIR");
  if (dir == nullptr || *dir == '\0') return;
  const std::string path = std::string(dir) + "/stats-" + std::to_string(getpid()) + ".txt";
  if (std::FILE* file = std::fopen(path.c_str(), "a")) {
    std::fprintf(file, "%s %lld\n", name, static_cast<long long>(value));
    std::fclose(file);
  }
}

}  // namespace curvetally::testing
