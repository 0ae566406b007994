// curvetally-probe: prints one fixed line and returns a fixed status, so that
// a run of it under Wine shows beyond doubt that this machine starts the
// build's programs (scripts/wine.sh --probe). It takes no argument: any
// other than --help is a usage error, so no other status passes for its own.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(
        "usage: curvetally-probe\n"
        "Prints 'curvetally-probe ran' and exits with status 42, so that a run\n"
        "shows that this machine starts the build's programs; 2 for a usage error.\n"
        "  --help, -h   print this text\n",
        stdout);
    return 0;
  }
  if (argc > 1) {
    std::fputs("curvetally-probe: takes no argument; see curvetally-probe --help\n", stderr);
    return 2;
  }
  std::fputs("curvetally-probe ran\n", stdout);
  return 42;
}
