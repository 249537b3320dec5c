// Loading a report with the program's own data classes: trials of marker trajectories (each a
// series of ten positions in millimetres, sampled at 100 Hz), 1,000, 10,000 and 100,000 objects,
// read from a file by the data-class registry, beside a raw read of the same file timed in the same
// iteration. "ratio" is load time over raw-read time (aim: 3 or less), "cpu_ratio" the same in
// this thread's CPU time (steadier on a shared machine); "us_per_object" should be the same at
// both sizes, and stay the same however many reports the process has read before.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamerIOStream.h"

namespace {

constexpr int kObjectsPerTrial = 100;
constexpr int kFrames = 10;

std::unique_ptr<VDataSource> BuildReport(int objects) {
  auto source = std::make_unique<VDataSource>();
  source->SetRootName("Report");
  VRef<VTreeNode> trial;
  for (int d = 0; d < objects; ++d) {
    if (d % kObjectsPerTrial == 0) {
      trial = MakeRef<VTreeNode>("Walk " + std::to_string(d / kObjectsPerTrial + 1), 1);
      source->GetRoot()->AddChild(trial.get(), true);
    }
    VRef<VDataTimeVectors> marker =
        bench::MakeMarker("M" + std::to_string(d % kObjectsPerTrial), d, kFrames);
    trial->AddData(marker.get());
  }
  return source;
}

// The report of BuildReport, saved.
class ReportFile : public bench::SavedReport {
 public:
  explicit ReportFile(int objects)
      : bench::SavedReport(*BuildReport(objects), "bench_report_load") {}
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The CPU time this thread has used: on a shared machine the wall time of a step also counts
// the time other programs had the core.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

size_t RawRead(const std::string& path, std::vector<char>& block) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  size_t total = 0;
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), file);
    if (got == 0) break;
    total += got;
    benchmark::DoNotOptimize(block.data());
  }
  std::fclose(file);
  return total;
}

void BM_ReportLoad(benchmark::State& state) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  const int objects = static_cast<int>(state.range(0));
  const ReportFile file(objects);
  std::vector<char> block(size_t{1} << 20);
  double load_seconds = 0, raw_seconds = 0, load_cpu = 0, raw_cpu = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = ThreadSeconds();
    bytes = RawRead(file.path(), block);
    raw_cpu += ThreadSeconds() - cpu_start;
    raw_seconds += Seconds(start);

    auto report = std::make_unique<VDataSource>();
    start = std::chrono::steady_clock::now();
    cpu_start = ThreadSeconds();
    {
      std::ifstream in(file.path(), std::ios::binary);
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
      report->Read(stream);
    }
    load_cpu += ThreadSeconds() - cpu_start;
    load_seconds += Seconds(start);
    if (report->GetRoot()->CountDataInSubtree() != objects) state.SkipWithError("lost data");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["us_per_object"] = load_seconds / n / objects * 1e6;
  state.counters["ratio"] = load_seconds / raw_seconds;
  state.counters["cpu_ratio"] = load_cpu / raw_cpu;
}
BENCHMARK(BM_ReportLoad)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// What any load of such a report costs before a byte is parsed: making the same folders and data
// objects through the data-class registry and adding them to their folders, with a time unit and
// a block of samples for each series (held beside the report here), beside the raw read of the
// report's file. A load with these data classes cannot come nearer the raw read than this ratio.
void BM_ReportObjectsAlone(benchmark::State& state) {
  bench::SetUpProgram();
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  const int objects = static_cast<int>(state.range(0));
  const ReportFile file(objects);
  std::vector<char> block(size_t{1} << 20);
  VUnitManager& units = VUnitManager::Instance();
  double make_seconds = 0, raw_seconds = 0, make_cpu = 0, raw_cpu = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = ThreadSeconds();
    RawRead(file.path(), block);
    raw_cpu += ThreadSeconds() - cpu_start;
    raw_seconds += Seconds(start);

    auto report = std::make_unique<VDataSource>();
    std::vector<std::unique_ptr<VUnit>> own_units;
    std::vector<std::vector<std::array<float, 3>>> samples;
    own_units.reserve(static_cast<size_t>(objects));
    samples.reserve(static_cast<size_t>(objects));
    start = std::chrono::steady_clock::now();
    cpu_start = ThreadSeconds();
    VRef<VTreeNode> trial;
    for (int d = 0; d < objects; ++d) {
      if (d % kObjectsPerTrial == 0) {
        trial = registry.CreateTreeNode("VTreeNode");
        report->GetRoot()->AddChild(trial.get(), false);
      }
      VRef<VData> data = registry.CreateData("VDataTimeVectors");
      trial->AddData(data.get());
      own_units.emplace_back(
          units.MakeCustomUnit("Time", "Samples", "", 100.0, 0.0, false, nullptr));
      samples.emplace_back(kFrames);
    }
    make_cpu += ThreadSeconds() - cpu_start;
    make_seconds += Seconds(start);
    if (report->GetRoot()->CountDataInSubtree() != objects) state.SkipWithError("lost data");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_per_object"] = make_seconds / n / objects * 1e6;
  state.counters["ratio"] = make_seconds / raw_seconds;
  state.counters["cpu_ratio"] = make_cpu / raw_cpu;
}
BENCHMARK(BM_ReportObjectsAlone)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  // As a long-running program does after its first report, the allocator keeps what it freed.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
