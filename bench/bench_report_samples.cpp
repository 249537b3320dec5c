// Saving and opening a report that is mostly samples, as File > Save and File > Open do it: the
// report document the programs use (VValdrinViewerDoc) holding trials imported by the program's
// own import, left as the import leaves them, saved with its own OnSaveDocument into its report
// folder and opened with OnOpenDocument by a new document. The reports: ten copies of the public
// gait trial ("gait", about 11 MB) or the synthetic long trial of 200 markers x 60,000 frames with
// 16 analogue channels at 1 kHz ("long"). Timed in the same iteration as their floors:
// - save: the document's save (its layout and data files written under names of their own, put
//   on the disk and moved into place), beside writing the same bytes into two new files, one
//   write and one sync each. Aim: "ratio" 1.5 or less.
// - open: the document's open of the report folder (headless, without an application around
//   it), beside reading the same two files from the page cache with plain reads of 1 MiB. Aim:
//   "ratio" 3 or less. Where the process may use one processor only (run it pinned, e.g. with
//   taskset), the open's own read of the file takes place on the reading thread and is part of
//   its time; with more, a thread reads ahead beside the parse. The first open of the process,
//   which also takes its memory fresh from the system, is reported apart ("first_open_ms").
// A marker series of the report opened takes its samples from the file's bytes at its first use
// (a graph drawing it): the time it then takes every series of the report to take them is
// reported apart ("samples_ms", after the open, not in its time).
// The allocator runs as in the programs. Beside "ratio" (the sum of the iterations' times over the
// sum of their floors), "ratio_min", "ratio_median" and "ratio_max" are those of each iteration's
// time over its own floor, taken just before it, so that a spell of a slower host shows as a
// high maximum rather than moving every figure. The saved files are checked to be the same at
// every save, and the opened report to hold the trials.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/C3DSupport.h"
#include "bench/ImportSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VInterfaceList.h"
#include "foundation/VStreamServices.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VViewStreamServices.h"

namespace {

namespace fs = std::filesystem;

// A report document holding the imported trials, saved once into its report folder
// "/tmp/bench_report_<process>_<kind>/<kind>".
class SavedDocument {
 public:
  explicit SavedDocument(int64_t kind) {
    const std::string name = kind == 0 ? "Gait" : "Long";
    top_ = fs::temp_directory_path() /
           ("bench_report_" + std::to_string(::getpid()) + "_" + std::to_string(kind));
    fs::create_directories(top_);
    folder_ = (top_ / name).string();
    trials_ = kind == 0 ? std::make_unique<bench::ImportedTrials>(bench::GaitTrialPath(), 10,
                                                                  document_.get())
                        : std::make_unique<bench::ImportedTrials>(bench::c3d::Trial().path(), 1,
                                                                  document_.get());
    if (!Save()) std::abort();
  }
  ~SavedDocument() {
    trials_.reset();
    document_.reset();
    fs::remove_all(top_);
  }
  SavedDocument(const SavedDocument&) = delete;
  SavedDocument& operator=(const SavedDocument&) = delete;

  // File > Save: the document's save into its folder.
  bool Save() { return document_->OnSaveDocument(folder_); }
  VValdrinViewerDoc& document() { return *document_; }
  const std::string& folder() const { return folder_; }
  std::string File(const char* extension) const {
    return folder_ + "/" + fs::path(folder_).filename().string() + extension;
  }

 private:
  fs::path top_;
  std::string folder_;
  std::unique_ptr<VValdrinViewerDoc> document_ = std::make_unique<VValdrinViewerDoc>();
  std::unique_ptr<bench::ImportedTrials> trials_;
};

// The view classes a report's layout names, as the programs install them at start.
VViewStreamServices& ViewServices() {
  static VViewStreamServices services;
  static ScopedStreamServices installed(services);
  return services;
}

SavedDocument& Report(int64_t kind) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  VInterfaceList::Instance();
  ViewServices();
  if (kind == 0) {
    static SavedDocument gait(0);
    return gait;
  }
  static SavedDocument long_trial(1);
  return long_trial;
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The bytes written into a new file at once, and synced.
void WriteBytes(const std::vector<char>& bytes, const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) std::abort();
  ::close(fd);
}

// The file read through, 1 MiB at a time.
void ReadThrough(const std::string& path, std::vector<char>& block) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  while (::read(fd, block.data(), block.size()) > 0) benchmark::DoNotOptimize(block.data());
  ::close(fd);
}

void BM_ReportSave(benchmark::State& state) {
  SavedDocument& report = Report(state.range(0));
  const std::vector<char> layout = ReadAll(report.File(".vrf"));
  const std::vector<char> data = ReadAll(report.File(".dat"));
  const std::string plain = (fs::path(report.folder()).parent_path() / "plain").string();
  double save_seconds = 0.0, write_seconds = 0.0;
  std::vector<double> ratios;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    WriteBytes(layout, plain + ".vrf");
    WriteBytes(data, plain + ".dat");
    const double write = bench::Seconds(start);
    start = std::chrono::steady_clock::now();
    if (!report.Save()) state.SkipWithError("the save failed");
    const double save = bench::Seconds(start);
    write_seconds += write;
    save_seconds += save;
    ratios.push_back(save / write);
  }
  if (ReadAll(report.File(".dat")) != data || ReadAll(report.File(".vrf")) != layout)
    state.SkipWithError("the save wrote other bytes");
  state.counters["file_MB"] = static_cast<double>(layout.size() + data.size()) / 1e6;
  state.counters["ratio"] = save_seconds / write_seconds;
  const double iterations = static_cast<double>(state.iterations());
  state.counters["save_ms"] = save_seconds / iterations * 1e3;
  state.counters["write_ms"] = write_seconds / iterations * 1e3;
  bench::ReportPairedRatios(state, std::move(ratios));
  std::remove((plain + ".vrf").c_str());
  std::remove((plain + ".dat").c_str());
}

// The marker series under a node, each asked for a sample: every one of them takes its samples.
int TakeEverySample(const VTreeNode& node) {
  int series = 0;
  for (int32_t d = 0; d < node.GetDataCount(); ++d) {
    if (const auto* vectors = dynamic_cast<const VDataTimeVectors*>(node.GetData(d))) {
      benchmark::DoNotOptimize(&vectors->GetValueAt(0));
      ++series;
    }
  }
  for (int32_t c = 0; c < node.GetChildCount(); ++c) series += TakeEverySample(*node.GetChild(c));
  return series;
}

// File > Open of the saved report by a new document, beside reading its two files from the page
// cache.
void BM_ReportOpen(benchmark::State& state) {
  SavedDocument& report = Report(state.range(0));
  const int32_t trials = report.document().GetRoot()->GetChildCount();
  std::vector<char> block(size_t{1} << 20);
  double open_seconds = 0.0, read_seconds = 0.0, samples_seconds = 0.0;
  double first_open = -1.0;
  std::vector<double> ratios;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ReadThrough(report.File(".dat"), block);
    ReadThrough(report.File(".vrf"), block);
    const double read = bench::Seconds(start);
    auto opened = std::make_unique<VValdrinViewerDoc>();
    start = std::chrono::steady_clock::now();
    const bool good = opened->OnOpenDocument(report.folder());
    const double open = bench::Seconds(start);
    state.PauseTiming();
    if (!good || opened->GetRoot()->GetChildCount() != trials) state.SkipWithError("lost trials");
    start = std::chrono::steady_clock::now();
    if (TakeEverySample(*opened->GetRoot()) == 0) state.SkipWithError("no marker series");
    const double samples = bench::Seconds(start);
    opened->OnCloseDocument();
    opened.reset();
    state.ResumeTiming();
    // The first open of the process takes its memory fresh from the system: reported apart.
    if (first_open < 0.0) {
      first_open = open;
      if (state.max_iterations > 1) continue;
    }
    read_seconds += read;
    open_seconds += open;
    samples_seconds += samples;
    ratios.push_back(open / read);
  }
  const double counted = static_cast<double>(ratios.size());
  state.counters["first_open_ms"] = first_open * 1e3;
  state.counters["ratio"] = open_seconds / read_seconds;
  bench::ReportPairedRatios(state, std::move(ratios));
  // Each one's mean, to tell which of them moved between runs.
  state.counters["open_ms"] = open_seconds / counted * 1e3;
  state.counters["read_ms"] = read_seconds / counted * 1e3;
  state.counters["samples_ms"] = samples_seconds / counted * 1e3;
}

// The long trial's save and open take about a second each: a few of them, the first open of the
// process left out.
BENCHMARK(BM_ReportSave)->ArgName("long")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportSave)->ArgName("long")->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportOpen)->ArgName("long")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportOpen)->ArgName("long")->Arg(1)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunReportBenchmarks(argc, argv); }
