// The real module file run as the host runs it (host/ModuleSession.h), for
// the tests that run the file itself.
#pragma once

#include <cstdint>
#include <string>

#include "host/ModuleSession.h"
#include "host/SimHost.h"

namespace curvetally::testing {

// One activation of the session's command on `host`. Nothing may leave the
// command as an exception, and a real host written in C could not catch
// one: one that does is caught here and described in `escaped`
// ("std::bad_alloc" and its text), so the test fails saying so instead of
// the program ending. The result is then -1. `escaped` is empty otherwise.
std::int32_t ActivateCatching(const host::ModuleSession& session, host::SimHost& host, std::string& escaped);

// A case's name as a test name: letters and digits kept, the rest as '_'.
std::string TestNameOf(std::string text);

}  // namespace curvetally::testing
