// Scene files of any bytes: the parser must answer with a scene or with one
// "NAME:LINE: what" error, and never crash.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  curvetally::host::Scene scene;
  std::string error;
  if (curvetally::host::ParseScene(text, "fuzz.scene", scene, error)) {
    for (const auto& polygon : scene.polygons) {
      if (polygon.layer >= scene.layers.size()) std::abort();
      for (const std::uint32_t p : polygon.points) {
        if (p >= scene.points.size()) std::abort();
      }
    }
  } else if (error.rfind("fuzz.scene:", 0) != 0 || error.find('\n') != std::string::npos) {
    std::fprintf(stderr, "finding: malformed error: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
