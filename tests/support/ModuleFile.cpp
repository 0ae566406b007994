/*
 * Keeps C++ exceptions from leaving an activation, and makes case names usable as test names.
 */
#include "tests/support/ModuleFile.h"

#include <cctype>
#include <exception>
#include <new>

namespace curvetally::testing {

std::int32_t ActivateCatching(const host::ModuleSession& session, host::SimHost& host, std::string& escaped) {
  escaped.clear();
  // std::bad_alloc derives from std::exception, so its handler has to come first.
  try {
    return host::Activate(session, host);
  } catch (const std::bad_alloc& e) {
    escaped = std::string("std::bad_alloc: ") + e.what();
  } catch (const std::exception& e) {
    escaped = std::string("std::exception: ") + e.what();
  } catch (...) {
    escaped = "an exception of unknown type";
  }
  return -1;
}

std::string TestNameOf(std::string text) {
  for (char& ch : text) {
    // isalnum is undefined for negative values, which a plain char can hold.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return text;
}

}  // namespace curvetally::testing
