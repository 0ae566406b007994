// Measurement speed through the in-process simulated host, so the host's
// point lookups are part of the cost: the straightforward reference path
// side by side with the shipped path and each vector kernel alone. Each is
// run five times and the table shows the median, since a shared machine's
// speed drifts from one second to the next.
//
//   build/bench/bin/curvetally_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/CountingAllocator.h"
#include "bench/SyntheticScenes.h"
#include "curves/CurveQueue.h"
#include "host/InProcessRun.h"
#include "measure/FastLength.h"
#include "measure/MeasureSelectedCurves.h"
#include "measure/ReferenceLength.h"

namespace curvetally::bench {
namespace {

const SceneShape kShapes[] = {
    {"1 curve of 1000001 points", 1, 1000001, kPolygonSelected},
    {"100000 curves of 11 points", 100000, 11, kPolygonSelected},
    {"1000000 curves of 2 points", 1000000, 2, kPolygonSelected},
    {"200000 curves of 4 points, flags 12", 200000, 4, kPolygonSelected | 12u},
};

struct Path {
  std::string name;
  std::function<MeasureResult(const RingQueue<CurveRecord>&)> measure;
};

std::vector<Path> Paths() {
  std::vector<Path> paths = {
      {"reference", MeasureCurvesReference},
      {"shipped", MeasureCurves},
  };
  for (const KernelIsa isa : {KernelIsa::scalar, KernelIsa::sse2, KernelIsa::avx2, KernelIsa::avx512}) {
    if (BatchKernel kernel = KernelFor(isa)) {
      paths.push_back({std::string("batched ") + IsaName(isa),
                       [kernel](const RingQueue<CurveRecord>& curves) { return MeasureCurvesFast(curves, kernel); }});
    }
  }
  return paths;
}

struct Row {
  double segmentsPerSecond = 0;
  double lookupsPerPoint = 0;
  double allocationsPerCurve = 0;
  double peakModuleMiB = 0;
  double total = 0;
};
std::map<std::string, std::map<std::string, Row>> rows;  // scene -> path -> row

void Measure(benchmark::State& state, const SceneShape& shape, const Path& path) {
  static std::map<std::string, std::unique_ptr<host::SimHost>> hosts;
  std::unique_ptr<host::SimHost>& host = hosts[shape.name];
  if (!host) host = std::make_unique<host::SimHost>(BuildScene(shape));
  MeasureResult result = host::MeasureInProcess(*host, path.measure);  // warm: the queue has grown
  const std::int64_t collectedCurves = CurveQueue.Size();
  const std::int64_t segments = MeasuredSegmentCount(shape);
  std::int64_t lookups = 0;
  ResetAllocationCounts();
  for (auto _ : state) {
    host->ClearLog();
    result = host::MeasureInProcess(*host, path.measure);
    for (const host::HostCall& call : host->Log().calls) {
      if (call.kind == host::CallKind::pointInfo) lookups += call.pointInfo.count;
    }
  }
  const AllocationCounts counts = CurrentAllocations();
  const auto iterations = static_cast<double>(state.iterations());
  const double points = static_cast<double>(shape.curves) * shape.pointsPerCurve;
  state.counters["segments/s"] =
      benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsIterationInvariantRate);
  Row& row = rows[shape.name][path.name];
  row.lookupsPerPoint = static_cast<double>(lookups) / iterations / points;
  row.allocationsPerCurve = static_cast<double>(counts.allocations) / iterations / static_cast<double>(collectedCurves);
  row.peakModuleMiB = static_cast<double>(counts.peakBytes) / (1 << 20);
  row.total = result.total;
  state.counters["lookups/segment"] = static_cast<double>(lookups) / iterations / static_cast<double>(segments);
  state.counters["allocs/curve"] = row.allocationsPerCurve;
  state.counters["module peak MiB"] = row.peakModuleMiB;
  if (result.fault != MeasureFault::none) state.SkipWithError("the measurement failed");
}

// Keeps each benchmark's rate for the table printed at the end: the median
// of its repetitions, or its one run.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      const std::size_t slash = name.find('/');
      const auto rate = run.counters.find("segments/s");
      if (slash == std::string::npos || rate == run.counters.end()) continue;
      Row& row = rows[name.substr(0, slash)][name.substr(slash + 1)];
      if (aggregate || row.segmentsPerSecond == 0) row.segmentsPerSecond = rate->second;
    }
  }
};

void PrintTable() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\n%-38s %-16s %14s %8s %12s %12s %10s\n", "scene", "path", "segments/s", "ratio", "lookups/pt",
              "allocs/curve", "peak MiB");
  for (const SceneShape& shape : kShapes) {
    const auto& paths = rows[shape.name];
    const auto reference = paths.find("reference");
    for (const auto& [name, row] : paths) {
      const double ratio = reference != paths.end() && reference->second.segmentsPerSecond > 0
                               ? row.segmentsPerSecond / reference->second.segmentsPerSecond
                               : 0;
      std::printf("%-38s %-16s %14.4g %8.2f %12.3f %12.3f %10.1f\n", shape.name.c_str(), name.c_str(),
                  row.segmentsPerSecond, ratio, row.lookupsPerPoint, row.allocationsPerCurve, row.peakModuleMiB);
      if (reference != paths.end() && row.total != reference->second.total)
        std::printf("  TOTAL DIFFERS from the reference: %.17g vs %.17g\n", row.total, reference->second.total);
    }
  }
  const auto& one = rows[kShapes[0].name]["shipped"];
  const auto& many = rows[kShapes[1].name]["shipped"];
  if (many.segmentsPerSecond > 0)
    std::printf("\nshipped, one long curve vs 100000 curves of 11 points: %.2f\n",
                one.segmentsPerSecond / many.segmentsPerSecond);
  std::printf("process peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

}  // namespace
}  // namespace curvetally::bench

int main(int argc, char** argv) {
  using namespace curvetally::bench;
  static const std::vector<Path> paths = Paths();
  for (const SceneShape& shape : kShapes) {
    for (const Path& path : paths) {
      benchmark::RegisterBenchmark((shape.name + "/" + path.name).c_str(),
                                   [&shape, &path](benchmark::State& state) { Measure(state, shape, path); })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.3)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTable();
  benchmark::Shutdown();
  return 0;
}
