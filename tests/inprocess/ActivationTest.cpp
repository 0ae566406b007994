// The activation's process-wide message service, and the host context's
// binding and edit; what a host sees of a run is the contract table's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/HostContext.h"
#include "module/Activation.h"
#include "module/MessageService.h"
#include "tests/support/InProcess.h"
#include "tests/support/Run.h"

namespace curvetally {
namespace {

using host::HostSettings;
using host::SimHost;
using Lines = std::vector<std::string>;

// The pointer is process-wide and outlives a run, so the order of the two runs matters: the first
// leaves it set although another required service is missing, and only then does null after the
// second show that the failed lookup replaced the old answer.
TEST(Activation, MessageServiceHoldsTheLatestAnswer) {
  testing::InProcessSetup bound;
  bound.host = {.missingServices = {"File Request"}};
  testing::Run(bound);
  EXPECT_NE(MessageService, nullptr);
  testing::InProcessSetup lacking;
  lacking.host = {.missingServices = {"Info Messages 2"}};
  testing::Run(lacking);
  EXPECT_EQ(MessageService, nullptr);
}

// Runs `steps` as an activation, so context operations reach the host.
template <class Steps>
void WithHost(SimHost& host, Steps steps) {
  // A lambda can use a static without capturing it, so the activation stays convertible to a plain
  // function pointer. `current` points at this call's parameter and is good only until WithHost
  // returns.
  static Steps* current;
  current = &steps;
  host.Activate([](std::int32_t, HostGlobalFunction lookup, void* local, void*) -> std::int32_t {
    (*current)(lookup, static_cast<CommandLocal*>(local));
    return 0;
  });
}

TEST(HostContext, BindingTakesTheLatestCommandLocal) {
  SimHost host(testing::SceneOf({}));
  WithHost(host, [](HostGlobalFunction lookup, CommandLocal* local) {
    // `other` lives on this lambda's stack, so the real local is bound again before the steps end;
    // otherwise the context would keep a dangling pointer.
    CommandLocal other{};
    EXPECT_EQ(BindHostServices(lookup, &other), CurrentContext());
    EXPECT_EQ(CurrentContext()->commandLocal, &other);
    EXPECT_EQ(BindHostServices(lookup, local), CurrentContext());
    EXPECT_EQ(CurrentContext()->commandLocal, local);
  });
}

TEST(HostContext, EndMeshEditClosesOnlyAnOpenEdit) {
  SimHost host(testing::SceneOf({}));
  WithHost(host, [](HostGlobalFunction lookup, CommandLocal* local) {
    ASSERT_NE(BindHostServices(lookup, local), nullptr);
    EndMeshEdit(kEditNoError, kSelectionUnchanged);
    EXPECT_EQ(BeginMeshEdit(kNoPointBuffer, kNoPolygonBuffer, kUserSelection), 1);
    EndMeshEdit(kEditNoError, kSelectionUnchanged);
    // A second done here would make the last three trace lines done, done, result and fail the
    // comparison below.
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
  // After a refused edit the result directly follows begin: EndMeshEdit found no edit and made no
  // host call.
  EXPECT_EQ(testing::TraceOf(refusing).back(), "result 0");
  EXPECT_EQ(testing::TraceOf(refusing).end()[-2], "begin 0 0 1 -> null");
}

}  // namespace
}  // namespace curvetally
