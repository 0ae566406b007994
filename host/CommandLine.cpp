/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks the
 * combinations that depend on the whole list. Values are written into the caller's object as they
 * are met, so it should arrive with its defaults, and after a failure it may be partly filled. A
 * repeated option overwrites its earlier value, except --without, which collects names.
 */
#include "host/CommandLine.h"

#include <charconv>

#include "host/Printable.h"

namespace curvetally::host {

const char* const kUsage =
    "usage: curvetally-host [options] SCENE\n"
    "Loads the CurveTally module, runs its command on SCENE and prints each\n"
    "message it shows.\n"
    "  --module PATH    the module file (default: curvetally.p beside this program)\n"
    "  --repeat N       activate N times in one load (default 1); numbers are decimal\n"
    "  --reload N       load, activate and unload N times (default 1)\n"
    "  --version N      the interface version passed to the command (default 3)\n"
    "  --without NAME   the host lacks the service NAME (repeatable)\n"
    "  --product N      the product word (default 1; 0 makes binding fail)\n"
    "  --refuse-edit    the host refuses the mesh edit\n"
    "  --trace          print every host call on stderr\n"
    "  --describe       print the module's descriptor and servers; no SCENE\n"
    "  --help, -h       print this text\n"
    "  --               ends the options: what follows is the SCENE, even if it starts with -\n";

namespace {

// Decimal only: a count or a code is never read as hexadecimal or octal.
template <class Int>
bool ParseInt(const std::string& text, Int low, Int& value) {
  // Both Int arguments must have one type for deduction to work, hence 1L and 0u at the calls. The
  // end test refuses trailing text: "0x10" stops after the 0. Since from_chars stores before that
  // test, "3x" leaves 3 in value although the result is false.
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return !text.empty() && r.ec == std::errc{} && r.ptr == end && value >= low;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
  bool options = true;  // until "--"
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    // A lone "-" is shorter than two characters and so counts as a scene name, while "-5" goes on
    // to be an unknown option unless "--" came first.
    if (!options || arg.size() < 2 || arg[0] != '-') {
      if (!line.scenePath.empty()) {
        error = "one scene only; " + Quoted(arg) + " is a second";
        return false;
      }
      line.scenePath = arg;
      continue;
    }
    // Takes the next argument whatever it looks like, so "--module --trace" names a file
    // "--trace". Advancing i keeps the loop from reading the value again as an option.
    const auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--describe") {
      line.describe = true;
    } else if (arg == "--trace") {
      line.trace = true;
    } else if (arg == "--refuse-edit") {
      line.settings.refuseEdit = true;
    } else if (arg == "--module") {
      if (!value(line.modulePath)) return false;
      // An empty name is no file, not the default module.
      if (line.modulePath.empty()) {
        error = "--module takes a file name, not ''";
        return false;
      }
    } else if (arg == "--without") {
      if (!value(v)) return false;
      line.settings.missingServices.push_back(v);
    } else if (arg == "--repeat" || arg == "--reload") {
      if (!value(v)) return false;
      long n = 0;
      if (!ParseInt(v, 1L, n)) {
        error = arg + " takes a count of 1 or more, not " + Quoted(v);
        return false;
      }
      (arg == "--repeat" ? line.repeat : line.reload) = n;
    } else if (arg == "--version") {
      if (!value(v)) return false;
      // The lower bound is the type's own minimum, so only text that is no number or does not fit
      // is refused.
      if (!ParseInt(v, INT32_MIN, line.settings.version)) {
        error = "--version takes a 32-bit integer, not " + Quoted(v);
        return false;
      }
    } else if (arg == "--product") {
      if (!value(v)) return false;
      // An unsigned from_chars accepts no minus sign, so "-1" fails here instead of wrapping
      // round.
      if (!ParseInt(v, 0u, line.settings.productWord)) {
        error = "--product takes an unsigned 32-bit number, not " + Quoted(v);
        return false;
      }
    } else {
      error = "unknown option " + Quoted(arg);
      return false;
    }
  }
  // Tested after the loop because --help or --describe may follow anywhere in the list.
  if (line.scenePath.empty() && !line.help && !line.describe) {
    error = "no scene given";
    return false;
  }
  if (line.describe && !line.scenePath.empty()) {
    error = "--describe takes no scene, but " + Quoted(line.scenePath) + " was given";
    return false;
  }
  return true;
}

}  // namespace curvetally::host
