#pragma once
// What the data benchmarks share: the program's resources, units and value types made once, and
// the per-frame figures of a measurement beside its baseline from the same run.

#include <benchmark/benchmark.h>

#include "datamodel/VTypeRegistry.h"
#include "resources/ProgramResources.h"
#include "units/VUnitManager.h"

namespace bench {

inline void SetUpProgram() {
  static bool done = false;
  if (done) return;
  resources::install_program_resources();
  VUnitManager::Instance();
  VTypeRegistry::Instance();
  done = true;
}

// ns per frame of the measured code and of the baseline, and their ratio (0 without a baseline).
inline void ReportPerFrame(benchmark::State& state, double frames_per_iteration, double measured_ns,
                           double baseline_ns) {
  const double frames = static_cast<double>(state.iterations()) * frames_per_iteration;
  state.counters["ns_per_frame"] = measured_ns / frames;
  state.counters["baseline_ns_per_frame"] = baseline_ns / frames;
  state.counters["ratio"] = baseline_ns > 0 ? measured_ns / baseline_ns : 0;
}

}  // namespace bench
