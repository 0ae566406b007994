#include "host/Scene.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#if defined(_WIN32)
#include <clocale>

#include "host/Utf16.h"
#else
#include <locale.h>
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
    if (!ParseDecimalId(t[1], id)) return Fail("bad point ID '" + Printable(t[1]) + "'");
    ScenePoint point{id, {}};
    for (int k = 0; k < 3; ++k) {
      if (!ParseDouble(t[2 + k], point.position[k])) return Fail("bad coordinate '" + Printable(t[2 + k]) + "'");
    }
    const auto index = static_cast<std::uint32_t>(scene.points.size());
    if (!pointIndex.emplace(id, index).second) return Fail("point " + std::to_string(id) + " declared twice");
    scene.points.push_back(point);
    return true;
  }

  bool Layer(const std::vector<std::string_view>& t) {
    if (t.size() != 3) return Fail("layer takes NUMBER selected|unselected");
    std::int64_t number;
    if (!ParseLayerNumber(t[1], number)) return Fail("bad layer number '" + Printable(t[1]) + "'");
    bool selected;
    if (t[2] == "selected") {
      selected = true;
    } else if (t[2] == "unselected") {
      selected = false;
    } else {
      return Fail("layer state must be selected or unselected, not '" + Printable(t[2]) + "'");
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
    if (!ParseDecimalId(t[1], polygon.id)) return Fail("bad polygon ID '" + Printable(t[1]) + "'");
    if (!ParseTypeCode(t[2], polygon.typeCode))
      return Fail("polygon type must be four ASCII characters, not '" + Printable(t[2]) + "'");
    if (!ParseFlags(t[3], polygon.flags)) return Fail("bad polygon flags '" + Printable(t[3]) + "'");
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
      if (!ParseDecimalId(t[k], id)) return Fail("bad point ID '" + Printable(t[k]) + "'");
      const auto found = pointIndex.find(id);
      if (found == pointIndex.end()) return Fail("unknown point " + std::to_string(id));
      polygon.points.push_back(found->second);
    }
    if (!polygonIds.emplace(polygon.id, true).second)
      return Fail("polygon " + std::to_string(polygon.id) + " declared twice");
    scene.polygons.push_back(std::move(polygon));
    return true;
  }

  bool Line(std::string_view line) {
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> t = Tokens(line);
    if (t.empty()) return true;
    if (t[0] == "point") return Point(t);
    if (t[0] == "layer") return Layer(t);
    if (t[0] == "polygon") return Polygon(t);
    return Fail("unknown statement '" + Printable(t[0]) + "'");
  }
};

// The whole of a regular file, or why not.
std::string ReadRegularFile(const std::string& path, std::string& text) {
#if defined(_WIN32)
  const std::wstring wide = Utf16(path);
  if (wide.empty()) return "the name is not UTF-8";
  struct _stat info;
  if (_wstat(wide.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG) return "not a regular file";
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
#else
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return "not a regular file";
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (file == nullptr) return std::strerror(errno);
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) != 0) text.append(buffer, n);
  const int code = errno;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? std::strerror(code) : std::string();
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
  // A byte-order mark, as Windows editors write one.
  std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++parser.lineNumber;
    if (!parser.Line(text.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

bool LoadSceneFile(const std::string& path, Scene& scene, std::string& error) {
  std::string text;
  if (const std::string why = ReadRegularFile(path, text); !why.empty()) {
    error = Printable(path) + ": cannot read: " + why;
    return false;
  }
  return ParseScene(text, path, scene, error);
}

}  // namespace curvetally::host
