#pragma once
// What the report benchmarks share: the report they open (trials of marker series, made and
// saved to a file of its own under /tmp for the time of a benchmark, removed after), the clocks
// they time with, and their program's start.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VReadAheadFile.h"
#include "units/VUnitManager.h"

namespace bench {

// The marker series of the `index`th object: `frames` samples at 100 Hz, in mm.
inline VRef<VDataTimeVectors> MakeMarker(const std::string& name, int index, int frames) {
  VUnit* mm = VUnitManager::Instance().FindUnit("mm");
  VUnit* s = VUnitManager::Instance().FindUnit("s");
  VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
  marker->SetName(name);
  const VDouble period(frames / 100.0, s);
  const VDouble count(frames);
  marker->SetProperty("TimePeriod", "", &period);
  marker->SetProperty("FrameRange", "", &count);
  for (int f = 0; f < frames; ++f) {
    marker->AppendValue(std::make_unique<VVector>(0.1 * index, 0.2 * f, 900.0, mm), nullptr);
  }
  return marker;
}

// The layout of a benchmark's report: `objects` marker series of `frames` samples, in trials
// ("Walk 1", "Walk 2", ...) of `series_per_trial` series each; with `folders_per_trial` set the
// series of a trial lie in that many folders ("Markers 0", ...) of equal size, otherwise in the
// trial itself. Series are named "M0", "M1", ... within their folder.
struct ReportShape {
  int objects = 0;
  int series_per_trial = 100;
  int folders_per_trial = 0;
  int frames = 10;
};

inline std::unique_ptr<VDataSource> MakeReport(const ReportShape& shape) {
  auto source = std::make_unique<VDataSource>();
  source->SetRootName("Report");
  const int folders = std::max(shape.folders_per_trial, 1);
  const int series_per_folder = shape.series_per_trial / folders;
  VRef<VTreeNode> trial;
  VRef<VTreeNode> folder;
  for (int d = 0; d < shape.objects; ++d) {
    if (d % shape.series_per_trial == 0) {
      const std::string number = std::to_string(d / shape.series_per_trial + 1);
      trial = MakeRef<VTreeNode>("Walk " + number, element_type::kFile);
      trial->SetKey("1 " + number);
      source->GetRoot()->AddChild(trial.get(), true);
      folder = trial;
    }
    if (shape.folders_per_trial > 0 && d % series_per_folder == 0) {
      folder = MakeRef<VTreeNode>("Markers " + std::to_string(d / series_per_folder % folders),
                                  element_type::kOtherData);
      trial->AddChild(folder.get(), true);
    }
    VRef<VDataTimeVectors> marker =
        MakeMarker("M" + std::to_string(d % series_per_folder), d, shape.frames);
    folder->AddData(marker.get());
  }
  return source;
}

class SavedReport {
 public:
  // The report of the shape, or the report given, saved in a file whose name starts with `stem`,
  // e.g. "bench_report_load".
  SavedReport(const ReportShape& shape, const std::string& stem)
      : SavedReport(*MakeReport(shape), stem) {}
  SavedReport(VDataSource& source, const std::string& stem) {
    std::string name = "/tmp/" + stem + "_XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    ::close(fd);
    path_ = name;
    std::ofstream out(path_, std::ios::binary);
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    source.Write(stream);
    stream.Flush();
  }
  ~SavedReport() { std::remove(path_.c_str()); }
  SavedReport(const SavedReport&) = delete;
  SavedReport& operator=(const SavedReport&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The report of a file, read headless as the program opens it.
inline std::unique_ptr<VDataSource> OpenReport(const std::string& path) {
  auto report = std::make_unique<VDataSource>();
  VReadAheadFile file(path);
  std::istream in(&file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
  report->Read(stream);
  return report;
}

// Wall seconds since a moment.
inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The lowest, middle and highest of the ratios of each iteration's measured step to its own
// baseline, taken just before it: a ratio of sums follows the host's slower and faster spells,
// a ratio of each pair does not. Counters "ratio_min", "ratio_median" and "ratio_max".
inline void ReportPairedRatios(benchmark::State& state, std::vector<double> ratios) {
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] =
      n % 2 == 1 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
  state.counters["ratio_max"] = ratios.back();
}

// The CPU time this thread has used: on a shared machine the wall time of a step also counts
// the time other programs had the core.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU time every thread of the process has used.
inline double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The report benchmarks' main: the allocator as the programs run with it (they leave its options
// as the C library sets them).
inline int RunReportBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
