// Importing a C3D trial into a report: the program's own import (VInterfaceFileC3D building the
// trial's folders and filling its series) beside the reader alone over the same file, a receiver
// that takes whole frames and only counts them, timed in the same iteration. "ratio" is import
// time over reader time (wall clock), "cpu_ratio" the same in this thread's processor time. The
// files: the synthetic trial of 200 markers x 60,000 frames with 16 analogue channels at 1 kHz
// (about 230 MB), and the largest public sample (a gait trial, 171 points, 60 analogue samples a
// frame). Aim: 3 or less on both. As in a program that has imported before, the allocator keeps
// what it freed; the first import of the process, which also pays for taking its memory from the
// system afresh, is left out of the ratio and shown as "first_import_ms".

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/C3DSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VInterfaceFileC3D.h"
#include "fileio/VInterfaceList.h"
#include "foundation/PathUtilities.h"

namespace {

using namespace bench::c3d;

// Imports the file as the program does into a trial folder named after it; the folder is let go
// outside the time measured.
Timing Import(const std::string& path, VRef<VTreeNode>& trial) {
  trial = MakeRef<VTreeNode>(GetFileNamePart(path), 1);
  const Stopwatch watch;
  auto importer = std::make_unique<VInterfaceFileC3D>();
  importer->SetPath(path);
  VOperationDataLoad operation(trial.get(), std::move(importer));
  operation.Redo();
  const Timing took = watch.Elapsed();
  if (operation.GetResult() == 0) std::abort();
  return took;
}

void RunImport(benchmark::State& state, const std::string& path, bool synthetic) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  VInterfaceList::Instance();
  double reader_seconds = 0.0, import_seconds = 0.0, reader_cpu = 0.0, import_cpu = 0.0;
  double first_import = -1.0;
  double counted = 0.0;
  for (auto _ : state) {
    const Timing reader = ReaderRead<FrameSummingReceiver>(path, synthetic);
    VRef<VTreeNode> trial;
    const Timing import = Import(path, trial);
    state.PauseTiming();
    trial.reset();
    state.ResumeTiming();
    // The first import of the process takes its memory fresh from the system; it is reported
    // apart.
    if (first_import < 0.0) {
      first_import = import.wall;
      if (state.max_iterations > 1) continue;
    }
    ++counted;
    reader_seconds += reader.wall;
    reader_cpu += reader.cpu;
    import_seconds += import.wall;
    import_cpu += import.cpu;
  }
  state.counters["first_import_ms"] = first_import * 1e3;
  state.counters["import_ms"] = import_seconds * 1e3 / std::max(counted, 1.0);
  state.counters["ratio"] = import_seconds / reader_seconds;
  state.counters["cpu_ratio"] = import_cpu / reader_cpu;
}

void BM_C3DImport_LongTrial(benchmark::State& state) { RunImport(state, Trial().path(), true); }

void BM_C3DImport_GaitTrial(benchmark::State& state) {
  RunImport(state, std::string(KORVATH_BENCH_TESTDATA) + "/c3d/CGM24_Walking01.c3d", false);
}

BENCHMARK(BM_C3DImport_LongTrial)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_C3DImport_GaitTrial)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  // Large arrays come from the heap the allocator keeps, not from fresh mappings.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  return bench::RunReportBenchmarks(argc, argv);
}
