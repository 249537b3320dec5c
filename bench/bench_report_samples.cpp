// Saving and opening a report that is mostly samples: the trials of the report imported by the
// program's own import, ten copies of the public gait trial ("gait") or the synthetic long trial
// of 200 markers x 60,000 frames with 16 analogue channels at 1 kHz ("long"). Timed in the same
// iteration as their floors:
// - save: the report's data written as the program saves it (the count of its bytes for the
//   free-space check, then the write into a new file, flushed and synced), beside writing the same
//   bytes into a new file with one write and a sync. Aim: "ratio" 1.5 or less.
// - open: the saved data file read into a new data source as the program reads a report's data
//   (through the file's read-ahead stream, headless, without the layout file), beside reading the
//   same file from the page cache with plain reads of 1 MiB. Aim: "ratio" 3 or less. Where the
//   process may use one processor only (run it pinned, e.g. with taskset), the open's own read of
//   the file takes place on the reading thread and is part of its time; with more, a thread reads
//   ahead beside the parse. "Warm" opens it once untimed first, the allocator (and the pools of
//   sample memory) keeping what it frees, so that the first touch of fresh memory (very costly on
//   some machines, where it also depends on what the host has backed) is left out. The plain
//   open reports, as the library does, only its last batch of iterations: a first open slower
//   than the minimum time is reported alone and shows that first touch; after a faster one the
//   later opens find the memory the first one freed.
// Beside "ratio" (the sum of the iterations' times over the sum of their floors), "ratio_min",
// "ratio_median" and "ratio_max" are those of each iteration's time over its own floor, taken
// just before it, so that a spell of a slower host shows as a high maximum rather than moving
// every figure.
// The bytes saved are checked to be those the same report wrote before the timing.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
#include "datamodel/VDataSource.h"
#include "fileio/VInterfaceList.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamerIOStream.h"

namespace {

bench::ImportedTrials& Report(int64_t kind) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  VInterfaceList::Instance();
  if (kind == 0) {
    static bench::ImportedTrials gait(bench::GaitTrialPath(), 10);
    return gait;
  }
  static bench::ImportedTrials long_trial(bench::c3d::Trial().path(), 1);
  return long_trial;
}

std::string TemporaryPath(const char* stem) {
  return std::string("/tmp/") + stem + "_" + std::to_string(::getpid());
}

// The report's data as the program saves it: counted, then written, flushed and synced.
size_t SaveData(VDataSource& report, const std::string& path) {
  VObjectByteCounter counter(nullptr);
  report.Write(counter);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  VObjectStreamerIOStream stream(out, nullptr, nullptr, counter.GetCount(), "");
  report.Write(stream);
  stream.Flush();
  out.close();
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) std::abort();
  ::close(fd);
  return static_cast<size_t>(counter.GetByteCount());
}

// The same bytes written into a new file at once, and synced.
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

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void BM_ReportSave(benchmark::State& state) {
  VDataSource& report = Report(state.range(0)).report();
  const std::string path = TemporaryPath("bench_report_save");
  const std::string plain = path + ".plain";
  SaveData(report, path);
  const std::vector<char> expected = ReadAll(path);
  double save_seconds = 0.0, write_seconds = 0.0;
  std::vector<double> ratios;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    WriteBytes(expected, plain);
    const double write = bench::Seconds(start);
    start = std::chrono::steady_clock::now();
    SaveData(report, path);
    const double save = bench::Seconds(start);
    write_seconds += write;
    save_seconds += save;
    ratios.push_back(save / write);
  }
  if (ReadAll(path) != expected) state.SkipWithError("the save wrote other bytes");
  state.counters["file_MB"] = static_cast<double>(expected.size()) / 1e6;
  state.counters["ratio"] = save_seconds / write_seconds;
  bench::ReportPairedRatios(state, std::move(ratios));
  std::remove(path.c_str());
  std::remove(plain.c_str());
}

// Opens the saved report as the program does and times it beside reading its file from the page
// cache; with `warm` the process has opened it once before, untimed, with the allocator keeping
// what it freed (as in a program that has read reports before), so that taking memory from the
// system afresh is left out.
void RunOpen(benchmark::State& state, bool warm) {
  VDataSource& report = Report(state.range(0)).report();
  const std::string path = TemporaryPath("bench_report_open");
  SaveData(report, path);
  std::vector<char> block(size_t{1} << 20);
  double open_seconds = 0.0, read_seconds = 0.0;
  if (warm) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    bench::OpenReport(path).reset();
  }
  std::vector<double> ratios;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    while (::read(fd, block.data(), block.size()) > 0) benchmark::DoNotOptimize(block.data());
    ::close(fd);
    const double read = bench::Seconds(start);
    start = std::chrono::steady_clock::now();
    std::unique_ptr<VDataSource> opened = bench::OpenReport(path);
    const double open = bench::Seconds(start);
    read_seconds += read;
    open_seconds += open;
    ratios.push_back(open / read);
    state.PauseTiming();
    if (opened->GetRoot()->GetChildCount() != report.GetRoot()->GetChildCount())
      state.SkipWithError("lost trials");
    opened.reset();
    state.ResumeTiming();
  }
  state.counters["ratio"] = open_seconds / read_seconds;
  bench::ReportPairedRatios(state, std::move(ratios));
  // Each one's mean, to tell which of them moved between runs.
  const double iterations = static_cast<double>(state.iterations());
  state.counters["open_ms"] = open_seconds / iterations * 1e3;
  state.counters["read_ms"] = read_seconds / iterations * 1e3;
  std::remove(path.c_str());
}

void BM_ReportOpen(benchmark::State& state) { RunOpen(state, false); }
// Last: it leaves the allocator keeping what it frees for the rest of the process.
void BM_ReportOpenWarm(benchmark::State& state) { RunOpen(state, true); }

BENCHMARK(BM_ReportSave)->ArgName("long")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportOpen)->ArgName("long")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportOpenWarm)->ArgName("long")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunReportBenchmarks(argc, argv); }
