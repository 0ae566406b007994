#include "host/Scene.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "host/Printable.h"
#include "host/RegularFile.h"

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
  std::string pending;   // the start of a line whose end is still to come
  bool afterCr = false;  // the last part ended in a CR: an LF first ends no line

  bool Fail(const std::string& what) {
    error = Named(fileName) + ":" + std::to_string(lineNumber) + ": " + what;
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

  // Takes the next part of the text. Each line in it that LF, CR or CRLF
  // ends goes to Next; what follows the last line end waits in `pending` for
  // the part that ends it, so memory holds one line, never the text.
  bool Take(std::string_view part) {
    if (afterCr && part.starts_with('\n')) part.remove_prefix(1);  // a CRLF split between parts
    afterCr = false;
    for (;;) {
      const char* end = std::find_if(part.begin(), part.end(), [](char c) { return c == '\n' || c == '\r'; });
      if (end == part.end()) break;
      const std::size_t length = static_cast<std::size_t>(end - part.begin());
      pending.append(part.substr(0, length));
      const bool cr = *end == '\r';
      part.remove_prefix(length + 1);
      if (cr && part.starts_with('\n')) part.remove_prefix(1);
      afterCr = cr && part.empty();
      if (!Next(pending)) return false;
      pending.clear();
    }
    pending.append(part);
    return true;
  }

  // The text's last line, which no line end closes.
  bool Finish() { return Next(pending); }

  // The next line of the file.
  bool Next(std::string_view line) {
    // A byte-order mark, as Windows editors write one.
    if (++lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    return Line(line);
  }

  bool Line(std::string_view line) {
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> t = Tokens(line);
    if (t.empty()) return true;
    if (t[0] == "point") return Point(t);
    if (t[0] == "layer") return Layer(t);
    if (t[0] == "polygon") return Polygon(t);
    return Fail("unknown statement " + Quoted(t[0]));
  }
};

// How reading a scene file ended.
enum class ReadOutcome {
  read,         // every line read and parsed
  badLine,      // a line is wrong: the parser's error says which and why
  cannotRead,   // the file could not be opened or read: `why` says why
  outOfMemory,  // the records, or one line, did not fit in memory
};

// Hands each line of the file to `parser`, a block at a time.
ReadOutcome ReadLines(std::FILE* stream, Parser& parser, std::string& why) {
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) != 0) {
    if (!parser.Take(std::string_view(buffer, n))) return ReadOutcome::badLine;
  }
  if (std::ferror(stream) != 0) {
    why = std::strerror(errno);
    return ReadOutcome::cannotRead;
  }
  return parser.Finish() ? ReadOutcome::read : ReadOutcome::badLine;
}

}  // namespace

bool ParseScene(std::string_view text, std::string_view fileName, Scene& scene, std::string& error) {
  scene = Scene{};
  Parser parser(fileName, scene, error);
  return parser.Take(text) && parser.Finish();
}

bool LoadSceneFile(const std::string& path, Scene& scene, std::string& error) {
  scene = Scene{};
  RegularFile file;
  std::string why = OpenRegularFile(path, file);
  ReadOutcome outcome = why.empty() ? ReadOutcome::read : ReadOutcome::cannotRead;
  try {
    if (outcome == ReadOutcome::read) {
      Parser parser(path, scene, error);
      outcome = ReadLines(file.stream, parser, why);
    }
  } catch (const std::bad_alloc&) {
    outcome = ReadOutcome::outOfMemory;
  } catch (const std::length_error&) {  // a line longer than a string can be
    outcome = ReadOutcome::outOfMemory;
  }
  switch (outcome) {
    case ReadOutcome::read:
      return true;
    case ReadOutcome::badLine:
      break;  // the parser has said what is wrong
    case ReadOutcome::cannotRead:
      error = Named(path) + ": cannot read: " + why;
      break;
    case ReadOutcome::outOfMemory:
      error = Named(path) + ": out of memory";
      break;
  }
  scene = Scene{};
  return false;
}

}  // namespace curvetally::host
