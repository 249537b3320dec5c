// Loading a report with the program's own data classes: trials of marker trajectories (each a
// series of ten positions in millimetres, sampled at 100 Hz), 1,000, 10,000 and 100,000 objects,
// read from a file by the data-class registry, beside a raw read of the same file timed in the same
// iteration. "ratio" is load time over raw-read time, "cpu_ratio" the same in this thread's CPU
// time (steadier on a shared machine); "us_per_object" should be the same at every size, and stay
// the same however many reports the process has read before. BM_ReportLoadVsObjects sets the
// load beside the making of its objects alone, its floor; BM_ReportParseVsObjects does the same
// for a load of the bytes already in memory.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <istream>
#include <iterator>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using bench::ProcessSeconds;
using bench::Seconds;
using bench::ThreadSeconds;

constexpr int kObjectsPerTrial = 100;
constexpr int kFrames = 10;

// Trials of marker series held in the trials themselves.
bench::ReportShape Shape(int objects) {
  return {.objects = objects, .series_per_trial = kObjectsPerTrial, .frames = kFrames};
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
  const bench::SavedReport file(Shape(objects), "bench_report_load");
  std::vector<char> block(size_t{1} << 20);
  double load_seconds = 0, raw_seconds = 0, load_cpu = 0, raw_cpu = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = ThreadSeconds();
    bytes = RawRead(file.path(), block);
    raw_cpu += ThreadSeconds() - cpu_start;
    raw_seconds += Seconds(start);

    start = std::chrono::steady_clock::now();
    cpu_start = ThreadSeconds();
    std::unique_ptr<VDataSource> report = bench::OpenReport(file.path());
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

// Makes the objects of a report of `objects` series as a load of it must, without parsing: the
// same folders and data objects through the data-class registry, added to their folders, with a
// block of samples for each series and the one time unit that series of the same sampling share
// (held beside the report here). Returns the seconds it took (wall, then this thread's CPU).
std::pair<double, double> MakeObjectsAlone(int objects) {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  VUnitManager& units = VUnitManager::Instance();
  auto report = std::make_unique<VDataSource>();
  std::vector<std::vector<std::array<float, 3>>> samples;
  samples.reserve(static_cast<size_t>(objects));
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = ThreadSeconds();
  const std::unique_ptr<VUnit> shared_unit(
      units.MakeCustomUnit("Time", "Samples", "", 100.0, 0.0, false, nullptr));
  VRef<VTreeNode> trial;
  for (int d = 0; d < objects; ++d) {
    if (d % kObjectsPerTrial == 0) {
      trial = registry.CreateTreeNode("VTreeNode");
      report->GetRoot()->AddChild(trial.get(), false);
    }
    VRef<VData> data = registry.CreateData("VDataTimeVectors");
    trial->AddData(data.get());
    samples.emplace_back(kFrames);
  }
  const std::pair<double, double> took{Seconds(start), ThreadSeconds() - cpu_start};
  if (report->GetRoot()->CountDataInSubtree() != objects) return {-1.0, -1.0};
  return took;
}

// What any load of such a report costs before a byte is parsed (MakeObjectsAlone), beside the
// raw read of the report's file. A load with these data classes cannot come nearer the raw read
// than this ratio.
void BM_ReportObjectsAlone(benchmark::State& state) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  const int objects = static_cast<int>(state.range(0));
  const bench::SavedReport file(Shape(objects), "bench_report_load");
  std::vector<char> block(size_t{1} << 20);
  double make_seconds = 0, raw_seconds = 0, make_cpu = 0, raw_cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ThreadSeconds();
    RawRead(file.path(), block);
    raw_cpu += ThreadSeconds() - cpu_start;
    raw_seconds += Seconds(start);

    const auto [wall, cpu] = MakeObjectsAlone(objects);
    if (wall < 0) state.SkipWithError("lost data");
    make_seconds += wall;
    make_cpu += cpu;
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

// Each iteration loads the report with `load` and makes its objects alone (MakeObjectsAlone),
// one after the other, as a program that opens reports one after another does. "vs_objects" is
// load time over the time of making the objects alone (aim: 1.5 or less at every size),
// "cpu_vs_objects" the same in this thread's CPU time (what the parse costs the thread a person
// waits on), "all_cpu_vs_objects" in the CPU time of every thread of the process (the parse and
// the file's read on a thread of its own together).
void TimeLoadVsObjects(benchmark::State& state, int objects,
                       const std::function<std::unique_ptr<VDataSource>()>& load) {
  double load_seconds = 0, load_cpu = 0, load_all_cpu = 0, make_seconds = 0, make_cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ThreadSeconds();
    const double all_cpu_start = ProcessSeconds();
    std::unique_ptr<VDataSource> report = load();
    load_cpu += ThreadSeconds() - cpu_start;
    load_all_cpu += ProcessSeconds() - all_cpu_start;
    load_seconds += Seconds(start);
    if (report->GetRoot()->CountDataInSubtree() != objects) state.SkipWithError("lost data");
    report.reset();

    const auto [wall, cpu] = MakeObjectsAlone(objects);
    if (wall < 0) state.SkipWithError("lost data");
    make_seconds += wall;
    make_cpu += cpu;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_per_object"] = load_seconds / n / objects * 1e6;
  state.counters["vs_objects"] = load_seconds / make_seconds;
  state.counters["cpu_vs_objects"] = load_cpu / make_cpu;
  state.counters["all_cpu_vs_objects"] = load_all_cpu / make_cpu;
}

// The load from the saved file against its own floor.
void BM_ReportLoadVsObjects(benchmark::State& state) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  const int objects = static_cast<int>(state.range(0));
  const bench::SavedReport file(Shape(objects), "bench_report_load");
  TimeLoadVsObjects(state, objects, [&] { return bench::OpenReport(file.path()); });
}
BENCHMARK(BM_ReportLoadVsObjects)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

class MemorySource : public std::streambuf {
 public:
  MemorySource(char* data, size_t size) { setg(data, data, data + size); }
};

// The same load beside the same floor, with the report's bytes read into memory before the
// timing: the parsing and making of the objects without the file's read. Its "vs_objects" set
// beside BM_ReportLoadVsObjects' tells how much of a load is the read of the file.
void BM_ReportParseVsObjects(benchmark::State& state) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  const int objects = static_cast<int>(state.range(0));
  const bench::SavedReport file(Shape(objects), "bench_report_load");
  std::ifstream saved(file.path(), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(saved)),
                          std::istreambuf_iterator<char>());
  TimeLoadVsObjects(state, objects, [&] {
    auto report = std::make_unique<VDataSource>();
    MemorySource source(bytes.data(), bytes.size());
    std::istream in(&source);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    report->Read(stream);
    return report;
  });
}
BENCHMARK(BM_ReportParseVsObjects)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) { return bench::RunReportBenchmarks(argc, argv); }
