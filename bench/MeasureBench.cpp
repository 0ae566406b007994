// Measurement speed, paired: every contender runs once a round, in one
// process, and each ratio is the median of the per-round ratios, so the
// machine's drift falls on all of them alike. Three tables, in markdown,
// and natively the process's peak resident memory:
//   - whole runs through the in-process simulated host (the host's point
//     lookups are part of the cost): the reference, the shipped activation
//     (ActivateCommand itself, report included) and each kernel forced,
//     against the lowest kernel floor timed in the same rounds and against
//     the reference;
//   - the kernels alone on filled batches, beside the floor of their width;
//   - the first activation after a fresh load of the module file against a
//     warm one, on examples/five-points.scene.
//
//   curvetally_bench [--rounds N] [--scenes TEXT] [--units]
// --scenes keeps the whole-run scenes whose name contains TEXT. --units
// times, instead, one square root against a chord's other arithmetic, to
// tell which unit binds on this processor.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "bench/CountingAllocator.h"
#include "bench/FloorKernels.h"
#include "bench/PairedRuns.h"
#include "bench/Processor.h"
#include "bench/SyntheticScenes.h"
#include "bench/UnitLoops.h"
#include "curves/CurveQueue.h"
#include "harness/InProcessRun.h"
#include "host/ModuleSession.h"
#include "host/ProgramPath.h"
#include "harness/ReferenceLength.h"
#include "measure/Report.h"
#include "module/Activation.h"
#include "module/HostInterface.h"

namespace curvetally::bench {
namespace {

const SceneShape kShapes[] = {
    {"1 curve of 1,000,001 points", 1, 1000001, kPolygonSelected},
    {"100,000 curves of 11 points", 100000, 11, kPolygonSelected},
    {"1,000,000 curves of 2 points", 1000000, 2, kPolygonSelected},
    {"200,000 curves of 4 points, flags 12", 200000, 4, kPolygonSelected | 12u},
};
const SceneShape& kKernelShape = kShapes[1];

struct Options {
  int rounds = 11;
  std::string scenes;
  bool units = false;
};

// Full batches of the kernel scene: what the kernels alone and the floors run on.
struct KernelBatches {
  std::vector<SegmentBatch> batches;
  WeightTable weights;
};
constexpr int kKernelBatches = 100;

KernelBatches MakeKernelBatches() {
  KernelBatches made{SegmentBatches(BuildScene(kKernelShape), kKernelBatches), {}};
  FillWeightTable(made.weights);
  return made;
}

// The kernels this processor runs, with the benchmark's loops of their width.
struct Width {
  const KernelRow* row;
  BenchLoops loops;
};

std::vector<Width> AvailableWidths() {
  std::vector<Width> widths;
  for (const KernelRow& row : Kernels()) {
    if (KernelFor(row) == nullptr) continue;
    const BenchLoops loops = LoopsFor(row);
    if (loops.floor == nullptr) {
      std::fprintf(stderr, "no floor of the %s kernel's width (bench/CMakeLists.txt)\n", row.name);
      std::exit(1);
    }
    widths.push_back({&row, loops});
  }
  return widths;
}

const char* ChosenName() {
  for (const KernelRow& row : Kernels()) {
    if (row.kernel == ChosenKernel()) return row.name;
  }
  return "?";
}

std::uint64_t BitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct PathRun {
  std::string name;
  std::function<MeasureResult()> run;  // total 0 for the shipped run, checked by its message
};

// Whole runs on one scene: the reference, the shipped activation and each
// kernel. False when a total differs from the reference's.
bool BenchScene(const SceneShape& shape, const Options& options) {
  host::SimHost host(BuildScene(shape));
  std::vector<PathRun> paths;
  paths.push_back({"reference", [&host] { return harness::MeasureInProcess(host, MeasureCurvesReference); }});
  paths.push_back({std::string("shipped (") + ChosenName() + ")", [&host] {
                     host.ClearMessages();
                     host.Activate(ActivateCommand);
                     return MeasureResult{0.0, MeasureFault::none};
                   }});
  for (const Width& width : AvailableWidths()) {
    const harness::MeasurePath path = harness::KernelPath(width.row->kernel);
    paths.push_back(
        {std::string(width.row->name) + " alone", [&host, path] { return harness::MeasureInProcess(host, path); }});
  }
  std::vector<MeasureResult> results(paths.size());
  std::vector<std::function<void()>> contenders;
  for (std::size_t p = 0; p < paths.size(); ++p) {
    contenders.push_back([&, p] {
      host.ClearLog();
      results[p] = paths[p].run();
    });
  }
  // The floor of every width in the same rounds, over about as many
  // segments: the lowest of them, per segment, is what no path can beat.
  // Their batches are gone before the counted runs below.
  const double segments = static_cast<double>(MeasuredSegmentCount(shape));
  std::vector<std::vector<double>> seconds;
  std::vector<double> lowestFloor;
  {
    KernelBatches kernelBatches = MakeKernelBatches();
    const double batchSegments = static_cast<double>(kernelBatches.batches.size()) * SegmentBatch::kCapacity;
    const int floorPasses = static_cast<int>(segments / batchSegments) + 1;
    const std::size_t firstFloor = contenders.size();
    for (const Width& width : AvailableWidths()) {
      contenders.push_back([&kernelBatches, floorPasses, floor = width.loops.floor] {
        for (int pass = 0; pass < floorPasses; ++pass) {
          for (SegmentBatch& batch : kernelBatches.batches) floor(batch, kernelBatches.weights);
        }
      });
    }
    seconds = RunInterleaved(contenders, options.rounds);
    contenders.resize(firstFloor);
    lowestFloor.resize(seconds[0].size());
    for (std::size_t round = 0; round < lowestFloor.size(); ++round) {
      lowestFloor[round] = seconds[firstFloor][round];
      for (std::size_t f = firstFloor; f < seconds.size(); ++f) {
        lowestFloor[round] = std::min(lowestFloor[round], seconds[f][round]);
      }
      lowestFloor[round] /= batchSegments * floorPasses;
    }
  }
  const auto perSegment = [&](std::size_t p) {
    std::vector<double> times = seconds[p];
    for (double& t : times) t /= segments;
    return times;
  };

  bool same = true;
  char expected[kReportTextSize];
  FormatReport(results[0], expected);
  const double points = static_cast<double>(shape.curves) * shape.pointsPerCurve;
  for (std::size_t p = 0; p < paths.size(); ++p) {
    // One more run, counted.
    ResetAllocationCounts();
    contenders[p]();
    const AllocationCounts counts = CurrentAllocations();
    const std::int64_t lookups = host::PointLookups(host.Log());
    const double curves = static_cast<double>(CurveQueue.Size());
    std::printf("| %s | %s | %.3g | %.2f | %.2f | %.3f | %.0f | %.1f | %.1f |\n", p == 0 ? shape.name.c_str() : "",
                paths[p].name.c_str(), segments / Median(seconds[p]), MedianRatio(perSegment(p), lowestFloor),
                MedianRatio(seconds[0], seconds[p]), static_cast<double>(lookups) / points,
                static_cast<double>(counts.allocations) / curves, static_cast<double>(counts.peakBytes) / (1 << 20),
                static_cast<double>(counts.peakBytes) / points);
    const bool shipped = p == 1;
    const bool matches =
        shipped ? !host.Messages().empty() && host.Messages().back().second == expected
                : BitsOf(results[p].total) == BitsOf(results[0].total) && results[p].fault == MeasureFault::none;
    if (!matches) {
      std::printf("\n%s: the total differs from the reference's (%.17g)\n\n", paths[p].name.c_str(), results[0].total);
      same = false;
    }
  }
  std::printf("|  | lowest floor, ns/segment | %.1f |  |  |  |  |  |  |\n", Median(lowestFloor) * 1e9);
  return same;
}

// Each kernel alone, and its floor, on full batches of the kernel scene.
void BenchKernels(const Options& options) {
  constexpr int kPasses = 10;
  KernelBatches kernelBatches = MakeKernelBatches();
  std::vector<SegmentBatch>& batches = kernelBatches.batches;
  const WeightTable& weights = kernelBatches.weights;
  std::vector<std::string> names;
  std::vector<std::function<void()>> contenders;
  // Three contenders a width: the kernel, its floor, and the kernel without
  // its square roots.
  constexpr std::size_t kPerIsa = 3;
  for (const Width& width : AvailableWidths()) {
    for (const BatchKernel kernel : {width.row->kernel, width.loops.floor, width.loops.withoutRoots}) {
      names.push_back(width.row->name);
      contenders.push_back([&batches, &weights, kernel] {
        for (int pass = 0; pass < kPasses; ++pass) {
          for (SegmentBatch& batch : batches) kernel(batch, weights);
        }
      });
    }
  }
  const std::vector<std::vector<double>> seconds = RunInterleaved(contenders, options.rounds);
  const double segments = static_cast<double>(batches.size()) * SegmentBatch::kCapacity * kPasses;
  // The AVX2 kernel's times, for the speed of the others against it.
  const std::vector<double>* avx2 = nullptr;
  for (std::size_t c = 0; c < contenders.size(); c += kPerIsa) {
    if (names[c] == "avx2") avx2 = &seconds[c];
  }
  std::printf(
      "\nThe kernels alone, on %zu full batches of %d segments taken from the scene of %s:\n\n"
      "| kernel | ns/segment | its floor, ns/segment | vs floor "
      "| without its roots, ns/segment | without roots vs floor |%s\n"
      "| --- | ---: | ---: | ---: | ---: | ---: |%s\n",
      batches.size(), SegmentBatch::kCapacity, kKernelShape.name.c_str(), avx2 != nullptr ? " speed vs avx2 |" : "",
      avx2 != nullptr ? " ---: |" : "");
  const auto nanoseconds = [&](std::size_t c) { return Median(seconds[c]) / segments * 1e9; };
  for (std::size_t c = 0; c < contenders.size(); c += kPerIsa) {
    std::printf("| %s | %.1f | %.1f | %.2f | %.1f | %.2f |", names[c].c_str(), nanoseconds(c), nanoseconds(c + 1),
                MedianRatio(seconds[c], seconds[c + 1]), nanoseconds(c + 2),
                MedianRatio(seconds[c + 2], seconds[c + 1]));
    if (avx2 != nullptr) std::printf(" %.2f |", MedianRatio(*avx2, seconds[c]));
    std::printf("\n");
  }
}

// Which unit binds: one square root's throughput against that of a chord's
// 30 multiplications, additions and subtractions, paired, per vector width.
void BenchUnits(const Options& options) {
  constexpr int kPasses = 1000000;
  std::vector<std::string> names;
  std::vector<std::function<void()>> contenders;
  alignas(64) static double sink[8];
  for (const Width& width : AvailableWidths()) {
    const UnitLoops loops = width.loops.units;
    if (loops.roots == nullptr) continue;
    names.push_back(width.row->name);
    contenders.push_back([roots = loops.roots] { roots(sink, kPasses); });
    contenders.push_back([arithmetic = loops.arithmetic] { arithmetic(sink, kPasses); });
  }
  const std::vector<std::vector<double>> seconds = RunInterleaved(contenders, options.rounds);
  std::printf(
      "| lanes | one square root, ns | the 30 operations of a chord, ns | chord's arithmetic vs root | binds |\n"
      "| --- | ---: | ---: | ---: | --- |\n");
  for (std::size_t n = 0; n < names.size(); ++n) {
    // Per root and per 30 operations: the timed loops ran kRootChains roots
    // and 2 * kArithmeticChains operations a pass.
    std::vector<double> root = seconds[2 * n], chord = seconds[2 * n + 1];
    for (double& t : root) t /= static_cast<double>(kPasses) * kRootChains;
    for (double& t : chord) t *= 30.0 / (static_cast<double>(kPasses) * 2 * kArithmeticChains);
    const double ratio = MedianRatio(chord, root);
    // Within a tenth of each other, run-to-run spread can swap them.
    const char* binds = ratio > 1.1 ? "the arithmetic" : ratio < 0.9 ? "the square root" : "neither clearly";
    std::printf("| %s | %.3f | %.3f | %.2f | %s |\n", names[n].c_str(), Median(root) * 1e9, Median(chord) * 1e9, ratio,
                binds);
  }
}

// The first activation after a fresh load of the module file against the
// mean of the warm ones that follow it, load by load.
bool BenchFirstActivation(const Options& options) {
  constexpr int kWarm = 50;
  const std::string modulePath = host::ProgramFolder() + "curvetally.p";
  const std::string scenePath = CURVETALLY_SOURCE_DIR "/examples/five-points.scene";
  host::Scene scene;
  std::string error;
  if (!host::LoadSceneFile(scenePath, scene, error)) {
    std::printf("%s\n", error.c_str());
    return false;
  }
  std::vector<double> first, warm, ratios;
  for (int round = 0; round <= options.rounds; ++round) {
    host::ModuleSession session;
    if (!host::OpenSession(modulePath, session, error)) {
      std::printf("%s\n", error.c_str());
      return false;
    }
    host::SimHost simHost(scene);
    const double once = Seconds([&] { host::Activate(session, simHost); });
    // Timed together: one warm activation is near the resolution of some clocks.
    const double later = Seconds([&] {
                           for (int k = 0; k < kWarm; ++k) host::Activate(session, simHost);
                         }) /
                         kWarm;
    host::CloseSession(session);
    if (round == 0) continue;  // the program's own first load warms the loader
    first.push_back(once);
    warm.push_back(later);
    ratios.push_back(once / warm.back());
  }
  std::printf("| %.1f | %.2f | %.1f |\n", Median(first) * 1e6, Median(warm) * 1e6, Median(ratios));
  return true;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      char* end = nullptr;
      options.rounds = static_cast<int>(std::strtol(argv[++i], &end, 10));
      if (*end != '\0' || options.rounds < 1) {
        std::fprintf(stderr, "curvetally_bench: --rounds wants a whole number of 1 or more, not '%s'\n", argv[i]);
        std::exit(2);
      }
    } else if (std::strcmp(argv[i], "--scenes") == 0 && i + 1 < argc) {
      options.scenes = argv[++i];
    } else if (std::strcmp(argv[i], "--units") == 0) {
      options.units = true;
    } else {
      std::fprintf(stderr, "usage: curvetally_bench [--rounds N] [--scenes TEXT] [--units]\n");
      std::exit(2);
    }
  }
  return options;
}

}  // namespace
}  // namespace curvetally::bench

int main(int argc, char** argv) {
  using namespace curvetally::bench;
  const Options options = ParseOptions(argc, argv);
  std::vector<const SceneShape*> chosen;
  for (const SceneShape& shape : kShapes) {
    if (shape.name.find(options.scenes) != std::string::npos) chosen.push_back(&shape);
  }
  if (chosen.empty()) {
    std::fprintf(stderr, "curvetally_bench: --scenes '%s' names none of the scenes:", options.scenes.c_str());
    for (const SceneShape& shape : kShapes) std::fprintf(stderr, " '%s'", shape.name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::printf("Processor: %s; features: %s; the shipped path runs %s.\n", ProcessorName().c_str(),
              ProcessorFeatures().c_str(), ChosenName());
  std::printf("%d paired rounds; each ratio is the median of the per-round ratios.\n\n", options.rounds);
  if (options.units) {
    NameTheRounds("the units");
    BenchUnits(options);
    return 0;
  }
  std::printf(
      "| scene | path | segments/s | vs lowest floor | vs reference | lookups/point | allocations/curve | module peak "
      "MiB |"
      " module bytes/point |\n| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
  bool same = true;
  for (std::size_t s = 0; s < chosen.size(); ++s) {
    NameTheRounds("whole runs, scene " + std::to_string(s + 1) + " of " + std::to_string(chosen.size()) + " (" +
                  chosen[s]->name + ")");
    same = BenchScene(*chosen[s], options) && same;
    std::fflush(stdout);
  }
  NameTheRounds("the kernels alone");
  BenchKernels(options);
  std::printf(
      "\nOn examples/five-points.scene, the module file loaded afresh each round:\n\n"
      "| first activation, us | warm activation, us | first vs warm |\n| ---: | ---: | ---: |\n");
  same = BenchFirstActivation(options) && same;
#if !defined(_WIN32)
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\nprocess peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
#endif
  return same ? 0 : 1;
}
