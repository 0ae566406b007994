#include "host/Scene.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_map>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <clocale>

#include "host/Utf16.h"
#else
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host/Printable.h"

namespace curvetally::host {
namespace {

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

bool ParseUnsigned(std::string_view token, int base, std::uint32_t& value) {
  if (token.empty()) return false;
  const char* end = token.data() + token.size();
  const auto r = std::from_chars(token.data(), end, value, base);
  return r.ec == std::errc{} && r.ptr == end;
}

bool ParseDecimalId(std::string_view token, std::uint32_t& value) { return ParseUnsigned(token, 10, value); }

bool ParseFlags(std::string_view token, std::uint32_t& value) {
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
    return ParseUnsigned(token.substr(2), 16, value);
  return ParseUnsigned(token, 10, value);
}

bool ParseLayerNumber(std::string_view token, std::int64_t& value) {
  if (token.empty()) return false;
  const char* end = token.data() + token.size();
  const auto r = std::from_chars(token.data(), end, value);
  return r.ec == std::errc{} && r.ptr == end;
}

struct Parser {
  Parser(std::string_view name, Scene& target, std::string& message) : fileName(name), scene(target), error(message) {}

  std::string_view fileName;
  Scene& scene;
  std::string& error;
  std::size_t lineNumber = 0;
  std::unordered_map<std::uint32_t, std::uint32_t> pointIndex;
  std::unordered_map<std::uint32_t, bool> polygonIds;
  std::unordered_map<std::int64_t, std::size_t> layerIndex;
  std::size_t currentLayer = 0;
  bool implicitLayer = true;

  bool Fail(const std::string& what) {
    error = Printable(fileName) + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  }

  bool Point(const std::vector<std::string_view>& t) {
    if (t.size() != 5) return Fail("point takes ID X Y Z, got " + std::to_string(t.size() - 1) + " values");
    std::uint32_t id;
    if (!ParseDecimalId(t[1], id)) return Fail("bad point ID " + Quoted(t[1]));
    ScenePoint point{id, {}};
    for (int k = 0; k < 3; ++k) {
      if (!ParseDouble(t[2 + k], point.position[k])) return Fail("bad coordinate " + Quoted(t[2 + k]));
    }
    const auto index = static_cast<std::uint32_t>(scene.points.size());
    if (!pointIndex.emplace(id, index).second) return Fail("point " + std::to_string(id) + " declared twice");
    scene.points.push_back(point);
    return true;
  }

  bool Layer(const std::vector<std::string_view>& t) {
    if (t.size() != 3) return Fail("layer takes NUMBER selected|unselected");
    std::int64_t number;
    if (!ParseLayerNumber(t[1], number)) return Fail("bad layer number " + Quoted(t[1]));
    bool selected;
    if (t[2] == "selected") {
      selected = true;
    } else if (t[2] == "unselected") {
      selected = false;
    } else {
      return Fail("layer state must be selected or unselected, not " + Quoted(t[2]));
    }
    const auto found = layerIndex.find(number);
    if (found != layerIndex.end()) {
      if (scene.layers[found->second].selected != selected)
        return Fail("layer " + std::to_string(number) + " declared both selected and unselected");
      currentLayer = found->second;
    } else {
      currentLayer = scene.layers.size();
      layerIndex.emplace(number, currentLayer);
      scene.layers.push_back({number, selected});
    }
    implicitLayer = false;
    return true;
  }

  bool Polygon(const std::vector<std::string_view>& t) {
    if (t.size() < 5) return Fail("polygon takes ID TYPE FLAGS SURFACE [POINT-ID ...]");
    ScenePolygon polygon;
    if (!ParseDecimalId(t[1], polygon.id)) return Fail("bad polygon ID " + Quoted(t[1]));
    if (!ParseTypeCode(t[2], polygon.typeCode))
      return Fail("polygon type must be four ASCII characters, not " + Quoted(t[2]));
    if (!ParseFlags(t[3], polygon.flags)) return Fail("bad polygon flags " + Quoted(t[3]));
    polygon.surface = std::string(t[4]);
    if (implicitLayer) {
      const auto found = layerIndex.find(1);
      if (found == layerIndex.end()) {
        layerIndex.emplace(1, scene.layers.size());
        currentLayer = scene.layers.size();
        scene.layers.push_back({1, true});
      } else {
        currentLayer = found->second;
      }
    }
    polygon.layer = currentLayer;
    polygon.points.reserve(t.size() - 5);
    for (std::size_t k = 5; k < t.size(); ++k) {
      std::uint32_t id;
      if (!ParseDecimalId(t[k], id)) return Fail("bad point ID " + Quoted(t[k]));
      const auto found = pointIndex.find(id);
      if (found == pointIndex.end()) return Fail("unknown point " + std::to_string(id));
      polygon.points.push_back(found->second);
    }
    if (!polygonIds.emplace(polygon.id, true).second)
      return Fail("polygon " + std::to_string(polygon.id) + " declared twice");
    scene.polygons.push_back(std::move(polygon));
    return true;
  }

  // The next line of the file.
  bool Next(std::string_view line) {
    // A byte-order mark, as Windows editors write one.
    if (++lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    return Line(line);
  }

  bool Line(std::string_view line) {
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> t = Tokens(line);
    if (t.empty()) return true;
    if (t[0] == "point") return Point(t);
    if (t[0] == "layer") return Layer(t);
    if (t[0] == "polygon") return Polygon(t);
    return Fail("unknown statement " + Quoted(t[0]));
  }
};

// How opening or reading the file went: done, or why not.
struct FileOutcome {
  bool done = false;
  std::string why;  // when not done
};
FileOutcome Done() { return {true, {}}; }
FileOutcome Failed(std::string why) { return {false, std::move(why)}; }

// An open scene file, read in blocks.
struct SceneFile {
  std::FILE* stream = nullptr;
  ~SceneFile() {
    if (stream != nullptr) std::fclose(stream);
  }
};

#if defined(_WIN32)
// The system's reason, in the words the C library uses for the usual ones.
std::string OpenFailure(DWORD code) {
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME)
    return std::strerror(ENOENT);
  if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) return std::strerror(EACCES);
  return SystemMessage(code);
}

// Opens the file, then asks the system what it opened: only a file on a disk
// is read. A name such as NUL, CON or COM1 (with an extension or a folder in
// front too) opens a device, and a pipe or a folder opens as what it is.
FileOutcome OpenRegularFile(const std::string& path, SceneFile& file) {
  const std::wstring wide = Utf16(path);
  if (wide.empty()) return Failed("the name is not UTF-8");
  // Backup semantics let a folder open, so that it is refused as one.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A device the system would not open (CON with no console, LPT1 with no
    // port) is still no file: its full path is \\.\NAME.
    wchar_t full[16];
    const DWORD n = GetFullPathNameW(wide.c_str(), 16, full, nullptr);
    if (n > 4 && n < 16 && std::wstring_view(full, 4) == L"\\\\.\\") return Failed("not a regular file");
    return Failed(OpenFailure(code));
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0 &&
                       (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  const int descriptor = regular ? _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY) : -1;
  if (descriptor == -1) {
    CloseHandle(handle);
    return Failed(regular ? std::strerror(errno) : "not a regular file");
  }
  file.stream = _fdopen(descriptor, "rb");
  if (file.stream == nullptr) {
    _close(descriptor);
    return Failed(std::strerror(errno));
  }
  return Done();
}
#else
// Opens the file without waiting (a FIFO with no writer would block), then
// asks the system what it opened: only a regular file is read.
FileOutcome OpenRegularFile(const std::string& path, SceneFile& file) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor == -1) return Failed(std::strerror(errno));
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return Failed("not a regular file");
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  file.stream = fdopen(descriptor, "rb");
  if (file.stream == nullptr) {
    const int code = errno;
    close(descriptor);
    return Failed(std::strerror(code));
  }
  return Done();
}
#endif

// Hands each line of the file to `parser`, a line at a time, so that memory
// holds one line and the records, never the whole text. Done when every line
// was read or a bad line has set the parser's error (`badLine`).
FileOutcome ReadLines(std::FILE* stream, Parser& parser, bool& badLine) {
  std::string line;
  char buffer[1 << 16];
  const auto take = [&]() {
    badLine = !parser.Next(line);
    line.clear();
    return !badLine;
  };
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) != 0) {
    std::string_view block(buffer, n);
    for (std::size_t end; (end = block.find('\n')) != std::string_view::npos; block.remove_prefix(end + 1)) {
      line.append(block.substr(0, end));
      if (!take()) return Done();
    }
    line.append(block);
  }
  if (std::ferror(stream) != 0) return Failed(std::strerror(errno));
  take();
  return Done();
}

}  // namespace

bool ParseDouble(std::string_view token, double& value) {
  // strtod in the C locale consumes no other byte (after the white space it
  // skips, which a token never starts with here).
  static constexpr std::string_view kNumberBytes =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.+-()_";
  if (token.empty() || token.find_first_not_of(kNumberBytes) != std::string_view::npos) return false;
  std::string text(token);
#if defined(_WIN32)
  // msvcrt's own conversion reads no hexadecimal floats, inf or nan; the C99
  // strtod of mingw-w64, linked into this program, reads them all but takes
  // the decimal point from the process locale. Given that point for the
  // period, it reads the token as strtod in the C locale does.
  const std::string_view point = std::localeconv()->decimal_point;
  if (point != ".") {
    std::string localized;
    for (const char c : text) {
      if (c == '.') {
        localized.append(point);
      } else {
        localized.push_back(c);
      }
    }
    text = std::move(localized);
  }
  char* end = nullptr;
  value = __mingw_strtod(text.c_str(), &end);
#else
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (cLocale == locale_t{}) return false;
  char* end = nullptr;
  value = strtod_l(text.c_str(), &end, cLocale);
#endif
  return end == text.c_str() + text.size();
}

bool ParseTypeCode(std::string_view token, std::uint32_t& code) {
  if (token.size() != 4) return false;
  code = 0;
  for (const char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7e) return false;
    code = (code << 8) | byte;
  }
  return true;
}

bool ParseScene(std::string_view text, std::string_view fileName, Scene& scene, std::string& error) {
  scene = Scene{};
  Parser parser(fileName, scene, error);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!parser.Next(text.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

bool LoadSceneFile(const std::string& path, Scene& scene, std::string& error) {
  scene = Scene{};
  SceneFile file;
  FileOutcome read = OpenRegularFile(path, file);
  bool badLine = false;
  try {
    if (read.done) {
      Parser parser(path, scene, error);
      read = ReadLines(file.stream, parser, badLine);
    }
  } catch (const std::bad_alloc&) {
    read = Failed("out of memory");
  } catch (const std::length_error&) {  // a line longer than a string can be
    read = Failed("out of memory");
  }
  if (badLine) {
    scene = Scene{};
    return false;
  }
  if (!read.done) {
    scene = Scene{};
    error = Printable(path) + (read.why == "out of memory" ? ": " : ": cannot read: ") + read.why;
    return false;
  }
  return true;
}

}  // namespace curvetally::host
