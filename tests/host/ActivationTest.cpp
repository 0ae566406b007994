// The activation's results and the host calls it makes, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/HostContext.h"
#include "module/Activation.h"
#include "module/MessageService.h"
#include "tests/support/InProcess.h"

namespace curvetally {
namespace {

using host::HostSettings;
using host::SimHost;
using Lines = std::vector<std::string>;

// The ten lookups of a full binding, in call order: the message service at version 1, the product
// word, then the eight required names at 0. Traces are compared line by line, so the order
// matters, and "Directory Info" must stay last because a test below rewrites `back()`.
const Lines kBinding = {
    R"(lookup "Info Messages 2" 1 -> found)",      R"(lookup "Product Info" 0 -> found)",
    R"(lookup "LWM: Dynamic Monitor" 0 -> found)", R"(lookup "LWM: State Query 3" 0 -> found)",
    R"(lookup "Surface Functions" 0 -> found)",    R"(lookup "LWM: Font List" 0 -> found)",
    R"(lookup "Host Display Info" 0 -> found)",    R"(lookup "File Request" 0 -> found)",
    R"(lookup "Info Messages 2" 0 -> found)",      R"(lookup "Directory Info" 0 -> found)",
};

// Takes `a` by value, so appending leaves a shared constant such as `kBinding` unchanged.
Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One host setup with what it must produce. `trace` is the complete call list, and its last line
// repeats `result`.
struct ActivationCase {
  const char* name;
  HostSettings settings;
  std::int32_t result;
  Lines trace;
};

TEST(Activation, ResultsAndCallSequences) {
  const host::Scene empty = testing::SceneOf({});
  // A missing required service fails only its own lookup: all ten lines remain, then the result
  // follows with no edit, scan or message.
  Lines missingDirectory = kBinding;
  missingDirectory.back() = R"(lookup "Directory Info" 0 -> null)";
  const ActivationCase cases[] = {
      {"version 2", {.version = 2}, 1, {"result 1"}},
      {"version 4", {.version = 4}, 1, {"result 1"}},
      {"no message service",
       {.missingServices = {"Info Messages 2"}},
       2,
       {R"(lookup "Info Messages 2" 1 -> null)", "result 2"}},
      {"product word 0",
       {.productWord = 0},
       0,
       {R"(lookup "Info Messages 2" 1 -> found)", R"(lookup "Product Info" 0 -> null)", "result 0"}},
      {"a required service missing",
       {.missingServices = {"Directory Info"}},
       0,
       Concat(missingDirectory, {"result 0"})},
      {"nothing selected",
       {},
       0,
       Concat(kBinding, {"begin 0 0 1 -> edit", "scan 3 -> 0 polygons",
                         R"(info "Total length of curves:" "0.000000 m")", "done 0 0", "result 0"})},
      {"refused edit",
       {.refuseEdit = true},
       0,
       Concat(kBinding,
              {"begin 0 0 1 -> null",
               R"(info "Total length of curves:" "not measured: the host refused the mesh edit")", "result 0"})},
  };
  // Only a missing message service gives 2, and both wrong versions give 1 before any lookup. A
  // refused edit still reports and returns 0, but has no scan and no "done" line.
  for (const ActivationCase& c : cases) {
    SimHost host(empty, c.settings);
    EXPECT_EQ(host.Activate(ActivateCommand), c.result) << c.name;
    EXPECT_EQ(testing::TraceOf(host), c.trace) << c.name;
    EXPECT_EQ(host.Violation(), "") << c.name;
    // The in-process runner takes the same steps, with the report left out.
    SimHost inProcess(empty, c.settings);
    testing::MeasureInProcess(inProcess);
    Lines unreported;
    for (const std::string& line : c.trace) {
      // `rfind` with position 0 tests only the start of the line, so just the report's own call is
      // dropped; "result" lines stay in the comparison.
      if (line.rfind("info ", 0) != 0) unreported.push_back(line);
    }
    EXPECT_EQ(testing::TraceOf(inProcess), unreported) << c.name << ", in-process";
  }
}

// The pointer outlives a single activation. The first host lacks a required service, yet its
// message service is kept; the second must overwrite that pointer with null rather than leave the
// old one.
TEST(Activation, MessageServiceHoldsTheLatestAnswer) {
  const host::Scene empty = testing::SceneOf({});
  SimHost bound(empty, {.missingServices = {"File Request"}});
  bound.Activate(ActivateCommand);
  EXPECT_NE(MessageService, nullptr);
  SimHost lacking(empty, {.missingServices = {"Info Messages 2"}});
  lacking.Activate(ActivateCommand);
  EXPECT_EQ(MessageService, nullptr);
}

TEST(Activation, MeasuresEveryCurveWithOneMessage) {
  // Two curves with 2 and 3 points are fetched together, which is why the trace has a single
  // "pointinfo 5".
  SimHost host(testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}}}, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}}));
  EXPECT_EQ(host.Activate(ActivateCommand), 0);
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].second, "3.042942 m");
  const Lines trace = testing::TraceOf(host);
  // Skips the binding lookups and keeps the last six calls; the message comes before "done", while
  // the edit is still open.
  const Lines tail(trace.end() - 6, trace.end());
  EXPECT_EQ(tail, (Lines{"begin 0 0 1 -> edit", "scan 3 -> 2 polygons", "pointinfo 5",
                         R"(info "Total length of curves:" "3.042942 m")", "done 0 0", "result 0"}));
}

// Runs `steps` as an activation, so context operations reach the host.
template <class Steps>
void WithHost(SimHost& host, Steps steps) {
  // The callback below captures nothing, so it reaches the steps through this static pointer. It
  // points at the parameter and is valid only until this call returns; each call sets it anew.
  static Steps* current;
  current = &steps;
  host.Activate([](std::int32_t, HostGlobalFunction lookup, void* local, void*) -> std::int32_t {
    (*current)(lookup, static_cast<CommandLocal*>(local));
    return 0;
  });
}

// A successful binding replaces the command's local pointer, and binding `local` again keeps the
// context from pointing at `other` after its scope ends. A failed one leaves that pointer alone.
TEST(HostContext, BindingKeepsOrReplacesFields) {
  SimHost host(testing::SceneOf({}));
  WithHost(host, [](HostGlobalFunction lookup, CommandLocal* local) {
    CommandLocal other{};
    EXPECT_EQ(BindHostServices(lookup, &other), CurrentContext());
    EXPECT_EQ(CurrentContext()->commandLocal, &other);
    EXPECT_EQ(BindHostServices(lookup, local), CurrentContext());
    EXPECT_EQ(CurrentContext()->commandLocal, local);
  });
  // Copied by value, because later bindings write to the same context and a pointer would show
  // their changes.
  const HostContext bound = *CurrentContext();
  // Without a product word the binding stops after one lookup, so the service fields keep their
  // earlier values too.
  SimHost noProduct(testing::SceneOf({}), {.productWord = 0});
  WithHost(noProduct, [&](HostGlobalFunction lookup, CommandLocal*) {
    CommandLocal other{};
    EXPECT_EQ(BindHostServices(lookup, &other), nullptr);
  });
  EXPECT_EQ(testing::TraceOf(noProduct), (Lines{R"(lookup "Product Info" 0 -> null)", "result 0"}));
  EXPECT_EQ(CurrentContext()->surfaceFunctions, bound.surfaceFunctions);
  EXPECT_EQ(CurrentContext()->commandLocal, bound.commandLocal);

  // Here the third of the eight names fails, but the remaining five are still looked up. The
  // missing service's field becomes null instead of keeping the earlier host's pointer.
  SimHost noSurfaces(testing::SceneOf({}), {.missingServices = {"Surface Functions"}});
  WithHost(noSurfaces, [&](HostGlobalFunction lookup, CommandLocal*) {
    CommandLocal other{};
    EXPECT_EQ(BindHostServices(lookup, &other), nullptr);
  });
  EXPECT_EQ(noSurfaces.Log().calls.size(), 10u);  // product word, eight names, result
  EXPECT_EQ(CurrentContext()->surfaceFunctions, nullptr);
  EXPECT_NE(CurrentContext()->directoryInfo, nullptr);
  EXPECT_EQ(CurrentContext()->commandLocal, bound.commandLocal);
}

TEST(HostContext, EndMeshEditClosesOnlyAnOpenEdit) {
  SimHost host(testing::SceneOf({}));
  WithHost(host, [](HostGlobalFunction lookup, CommandLocal* local) {
    // A failed ASSERT returns from this lambda only, so the trace checks after `WithHost` still
    // run.
    ASSERT_NE(BindHostServices(lookup, local), nullptr);
    EndMeshEdit(0, 0);
    EXPECT_EQ(BeginMeshEdit(0, 0, 1), 1);
    EndMeshEdit(0, 0);
    EndMeshEdit(0, 0);
  });
  const Lines trace = testing::TraceOf(host);
  // A second "done" from the repeated call would push "begin" out of these last three lines.
  EXPECT_EQ(Lines(trace.end() - 3, trace.end()), (Lines{"begin 0 0 1 -> edit", "done 0 0", "result 0"}));

  SimHost refusing(testing::SceneOf({}), {.refuseEdit = true});
  WithHost(refusing, [](HostGlobalFunction lookup, CommandLocal* local) {
    ASSERT_NE(BindHostServices(lookup, local), nullptr);
    EXPECT_EQ(BeginMeshEdit(0, 0, 1), 0);
    EXPECT_EQ(CurrentContext()->meshEdit, nullptr);
    // With the edit refused there is nothing to close, so "result 0" must directly follow the
    // "begin" line.
    EndMeshEdit(0, 0);
  });
  EXPECT_EQ(testing::TraceOf(refusing).back(), "result 0");
  EXPECT_EQ(testing::TraceOf(refusing).end()[-2], "begin 0 0 1 -> null");
}

}  // namespace
}  // namespace curvetally
