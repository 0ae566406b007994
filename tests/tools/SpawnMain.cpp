// curvetally-spawn: runs a Windows program with arguments that no shell can
// hand it, such as a lone UTF-16 surrogate, which Wine's own conversion of a
// Unix command line never yields:
//   curvetally-spawn PROGRAM [ARGUMENT...]
// In each ARGUMENT, \uXXXX (four hex digits) stands for that UTF-16 unit.
// It waits for the program and returns its exit status; 125, which the
// program's own statuses leave free, for a usage error or a program it cannot
// start.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring Expanded(const wchar_t* argument) {
  std::wstring out;
  for (const wchar_t* p = argument; *p != L'\0'; ++p) {
    wchar_t* end = nullptr;
    if (p[0] == L'\\' && p[1] == L'u' && std::wcslen(p) >= 6) {
      const std::wstring digits(p + 2, 4);
      const unsigned long unit = std::wcstoul(digits.c_str(), &end, 16);
      if (*end == L'\0') {
        out += static_cast<wchar_t>(unit);
        p += 5;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// The command line the program's C library splits back into `argument`: in
// quotes, each quote and the backslashes before it doubled.
void AppendQuoted(const std::wstring& argument, std::wstring& line) {
  if (!line.empty()) line += L' ';
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
    } else {
      if (c == L'"') line.append(backslashes + 1, L'\\');
      backslashes = 0;
    }
    line += c;
  }
  line.append(backslashes, L'\\');
  line += L'"';
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && (std::wcscmp(argv[1], L"--help") == 0 || std::wcscmp(argv[1], L"-h") == 0)) {
    std::fputs(
        "usage: curvetally-spawn PROGRAM [ARGUMENT...]\n"
        "Runs PROGRAM with the ARGUMENTs, in each of which \\uXXXX (four hex digits)\n"
        "stands for that UTF-16 unit, and exits with its status; 125 for a usage\n"
        "error or a PROGRAM it cannot start.\n"
        "  --help, -h   print this text\n",
        stdout);
    return 0;
  }
  if (argc < 2) {
    std::fputs("curvetally-spawn: no PROGRAM given; see curvetally-spawn --help\n", stderr);
    return 125;
  }
  std::wstring line;
  AppendQuoted(argv[1], line);
  for (int i = 2; i < argc; ++i) AppendQuoted(Expanded(argv[i]), line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(argv[1], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) == 0) {
    std::fprintf(stderr, "curvetally-spawn: cannot start the program: error %lu\n", GetLastError());
    return 125;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
