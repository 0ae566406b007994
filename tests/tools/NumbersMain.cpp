// curvetally-numbers: prints how the scene parser reads each coordinate
// token of a file (one a line, '#' comments), as a 64-bit pattern, so the
// native and the Windows builds can be compared.
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "host/Printable.h"
#include "host/Scene.h"

int main(int argc, char** argv) {
  using namespace curvetally::host;
  std::setlocale(LC_ALL, "");  // the user's locale, which the parser must ignore
  std::ifstream file(argc == 2 ? argv[1] : "", std::ios::binary);
  if (!file) {
    std::fputs("usage: curvetally-numbers FILE\n", stderr);
    return 2;
  }
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    double value;
    std::uint64_t bits;
    if (ParseDouble(line, value)) {
      std::memcpy(&bits, &value, sizeof bits);
      std::printf("%s 0x%016" PRIx64 "\n", Printable(line).c_str(), bits);
    } else {
      std::printf("%s rejected\n", Printable(line).c_str());
    }
  }
  return 0;
}
