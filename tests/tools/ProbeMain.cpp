// curvetally-probe: prints one fixed line and returns a fixed status, so that
// a run of it under Wine shows beyond doubt that this machine starts the
// build's programs (scripts/wine.sh --probe).
#include <cstdio>

int main() {
  std::fputs("curvetally-probe ran\n", stdout);
  return 42;
}
