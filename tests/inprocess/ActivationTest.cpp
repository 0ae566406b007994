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

// The in-process runner (harness/InProcessRun.h) takes the
// activation's steps: on every host setup that decides the run's course it
// makes the same host calls as ActivateCommand, less the message. What those
// calls must be is the contract table's (tests/contract/ContractTable.cpp).
TEST(Activation, InProcessRunnerTakesTheSameSteps) {
  const host::Scene scene = testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}}}, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}});
  const HostSettings settings[] = {
      {},
      {.version = 2},
      {.version = 4},
      {.missingServices = {"Info Messages 2"}},
      {.productWord = 0},
      {.missingServices = {"Directory Info"}},
      {.refuseEdit = true},
  };
  for (const HostSettings& s : settings) {
    SimHost activated(scene, s);
    activated.Activate(ActivateCommand);
    Lines unreported;
    for (const std::string& line : testing::TraceOf(activated)) {
      if (line.rfind("info ", 0) != 0) unreported.push_back(line);
    }
    SimHost inProcess(scene, s);
    testing::MeasureInProcess(inProcess);
    EXPECT_EQ(testing::TraceOf(inProcess), unreported)
        << "version " << s.version << ", product " << s.productWord << ", " << s.missingServices.size()
        << " missing, refused " << s.refuseEdit;
    EXPECT_EQ(inProcess.Violation(), "");
  }
}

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
  SimHost host(testing::SceneOf({{{{0, 0, 0}, {1, 0, 0}}}, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}}));
  EXPECT_EQ(host.Activate(ActivateCommand), 0);
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].second, "3.042942 m");
  const Lines trace = testing::TraceOf(host);
  const Lines tail(trace.end() - 6, trace.end());
  EXPECT_EQ(tail, (Lines{"begin 0 0 1 -> edit", "scan 3 -> 2 polygons", "pointinfo 5",
                         R"(info "Total length of curves:" "3.042942 m")", "done 0 0", "result 0"}));
}

// Runs `steps` as an activation, so context operations reach the host.
template <class Steps>
void WithHost(SimHost& host, Steps steps) {
  static Steps* current;
  current = &steps;
  host.Activate([](std::int32_t, HostGlobalFunction lookup, void* local, void*) -> std::int32_t {
    (*current)(lookup, static_cast<CommandLocal*>(local));
    return 0;
  });
}

TEST(HostContext, BindingKeepsOrReplacesFields) {
  SimHost host(testing::SceneOf({}));
  WithHost(host, [](HostGlobalFunction lookup, CommandLocal* local) {
    CommandLocal other{};
    EXPECT_EQ(BindHostServices(lookup, &other), CurrentContext());
    EXPECT_EQ(CurrentContext()->commandLocal, &other);
    EXPECT_EQ(BindHostServices(lookup, local), CurrentContext());
    EXPECT_EQ(CurrentContext()->commandLocal, local);
  });
  const HostContext bound = *CurrentContext();
  SimHost noProduct(testing::SceneOf({}), {.productWord = 0});
  WithHost(noProduct, [&](HostGlobalFunction lookup, CommandLocal*) {
    CommandLocal other{};
    EXPECT_EQ(BindHostServices(lookup, &other), nullptr);
  });
  EXPECT_EQ(testing::TraceOf(noProduct), (Lines{R"(lookup "Product Info" 0 -> null)", "result 0"}));
  EXPECT_EQ(CurrentContext()->surfaceFunctions, bound.surfaceFunctions);
  EXPECT_EQ(CurrentContext()->commandLocal, bound.commandLocal);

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
    ASSERT_NE(BindHostServices(lookup, local), nullptr);
    EndMeshEdit(kEditNoError, kSelectionUnchanged);
    EXPECT_EQ(BeginMeshEdit(kNoPointBuffer, kNoPolygonBuffer, kUserSelection), 1);
    EndMeshEdit(kEditNoError, kSelectionUnchanged);
    EndMeshEdit(kEditNoError, kSelectionUnchanged);
  });
  const Lines trace = testing::TraceOf(host);
  EXPECT_EQ(Lines(trace.end() - 3, trace.end()), (Lines{"begin 0 0 1 -> edit", "done 0 0", "result 0"}));

  SimHost refusing(testing::SceneOf({}), {.refuseEdit = true});
  WithHost(refusing, [](HostGlobalFunction lookup, CommandLocal* local) {
    ASSERT_NE(BindHostServices(lookup, local), nullptr);
    EXPECT_EQ(BeginMeshEdit(kNoPointBuffer, kNoPolygonBuffer, kUserSelection), 0);
    EXPECT_EQ(CurrentContext()->meshEdit, nullptr);
    EndMeshEdit(kEditNoError, kSelectionUnchanged);
  });
  EXPECT_EQ(testing::TraceOf(refusing).back(), "result 0");
  EXPECT_EQ(testing::TraceOf(refusing).end()[-2], "begin 0 0 1 -> null");
}

}  // namespace
}  // namespace curvetally
