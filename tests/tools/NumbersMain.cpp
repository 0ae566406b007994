// curvetally-numbers FILE: prints how the scene parser reads each coordinate
// token of a file (one a line, '#' comments), as a 64-bit pattern, so the
// native and the Windows builds can be compared. FILE is read as the host
// reads a scene: a regular file only.
#include <cerrno>
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "host/Printable.h"
#include "host/RegularFile.h"
#include "host/SceneNumbers.h"
#include "tests/tools/ToolMain.h"

namespace {

const char kUsage[] =
    "usage: curvetally-numbers FILE\n"
    "Prints how the scene parser reads each token of FILE (one a line, '#'\n"
    "starts a comment): the token and its 64-bit pattern, or 'rejected'.\n"
    "Exit status: 0 when FILE was read; 2 for a usage error or a FILE that\n"
    "cannot be read (only a regular file is).\n"
    "  --help, -h   print this text\n"
    "  --           ends the options: what follows is the FILE, even if it starts with -\n";

using curvetally::tools::Refuse;
using curvetally::tools::UsageError;

int Numbers(int argc, char** argv) {
  using namespace curvetally::host;
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (option == "--help" || option == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const int first = option == "--" ? 2 : 1;
  if (first == 1 && option.size() > 1 && option[0] == '-') return UsageError("unknown option " + Quoted(option));
  if (first >= argc) return UsageError("no FILE given");
  if (argc - first > 1) return UsageError("one FILE only; " + Quoted(argv[first + 1]) + " is a second");
  const std::string path = argv[first];
  RegularFile file;
  const std::string why = OpenRegularFile(path, file);
  if (!why.empty()) return Refuse(Named(path) + ": cannot read: " + why);
  std::string text;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.stream)) != 0) text.append(buffer, n);
  if (std::ferror(file.stream) != 0) return Refuse(Named(path) + ": cannot read: " + std::strerror(errno));
  std::setlocale(LC_ALL, "");  // the user's locale, which the parser must ignore
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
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

}  // namespace

// A file name in any script reaches the reader intact.
const char* const curvetally::tools::kToolName = "curvetally-numbers";
CURVETALLY_TOOL_MAIN(Numbers)
