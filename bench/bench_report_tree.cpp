// The report tree's data file: a tree of 100 trials with 200 data objects each (in two folders
// per trial) written and read back in memory, reported as time per data object; and a data file
// of about 100 MB read from disk beside a raw read of the same file in the same iteration.
// "ratio" is tree-read time over raw-read time (aim: 3 or less, that is at least a third of the
// raw read speed).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/ReportSupport.h"
#include "datamodel/VData.h"
#include "datamodel/VDataClassFactory.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "resources/ProgramResources.h"

namespace {

constexpr int kTrials = 100;
constexpr int kObjectsPerTrial = 200;
constexpr int kObjects = kTrials * kObjectsPerTrial;

// A data object with a series of samples, written one value at a time as series are.
class SampleData : public VData {
 public:
  SampleData() = default;
  SampleData(const std::string& name, int samples) {
    SetName(name);
    values_.resize(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) values_[static_cast<size_t>(i)] = i * 0.001;
  }
  std::string GetClassName() const override { return "VBenchData"; }
  VRef<VDataBarElement> CreateInstance() const override { return MakeRef<SampleData>(); }
  void Write(VObjectStreamer& s) override {
    s.WriteByte(1);
    VData::Write(s);
    s.WriteInt(static_cast<int32_t>(values_.size()));
    for (double v : values_) s.WriteDouble(v);
  }
  void Read(VObjectStreamer& s) override {
    uint8_t version = 0;
    s.ReadByte(version);
    if (version != 1) s.FailUnknownVersion(version);
    VData::Read(s);
    int32_t count = 0;
    s.ReadInt(count);
    if (count < 0) s.FailUnknownVersion(version);
    values_.resize(static_cast<size_t>(count));
    for (double& v : values_) s.ReadDouble(v);
  }

 private:
  ~SampleData() override = default;
  std::vector<double> values_;
};

class BenchFactory : public VDataClassFactory {
 public:
  VRef<VData> CreateData(const std::string& class_name) const override {
    if (class_name == "VBenchData") return MakeRef<SampleData>();
    return nullptr;
  }
};

const BenchFactory& Factory() {
  static const BenchFactory factory;
  static const bool installed = [] {
    resources::install_program_resources();
    VDataClassFactory::Install(&factory);
    return true;
  }();
  (void)installed;
  return factory;
}

// Each trial: an Angles and a Moments folder under it, the objects split between them.
std::unique_ptr<VDataSource> BuildTree(int samples) {
  auto source = std::make_unique<VDataSource>();
  source->SetRootName("Report");
  for (int t = 0; t < kTrials; ++t) {
    VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk " + std::to_string(t + 1), 1);
    source->GetRoot()->AddChild(trial.get(), true);
    VRef<VTreeNode> folders[2] = {MakeRef<VTreeNode>(3), MakeRef<VTreeNode>(2)};
    for (auto& folder : folders) trial->AddChild(folder.get(), true);
    for (int d = 0; d < kObjectsPerTrial; ++d) {
      VRef<SampleData> data = MakeRef<SampleData>("Var" + std::to_string(d), samples);
      folders[d % 2]->AddData(data.get());
    }
  }
  return source;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A byte stream over a fixed block of memory, so that the figures are those of the tree and
// the object stream, not of a growing string.
class MemoryBuf : public std::streambuf {
 public:
  MemoryBuf(char* data, size_t size) {
    setp(data, data + size);
    setg(data, data, data + size);
  }
  size_t written() const { return static_cast<size_t>(pptr() - pbase()); }
};

constexpr size_t kImageCapacity = size_t{128} << 20;

// Writes the tree into the block; the bytes written.
size_t WriteToMemory(VDataSource& source, std::vector<char>& block) {
  MemoryBuf buf(block.data(), block.size());
  std::ostream out(&buf);
  VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
  source.Write(s);
  s.Flush();
  return buf.written();
}

void ReadFrom(std::istream& in, VDataSource& target) {
  VObjectStreamerIOStream s(in, nullptr, nullptr, "", 0, 1);
  target.Read(s);
}

void PerObject(benchmark::State& state, double seconds) {
  state.counters["us_per_object"] =
      seconds * 1e6 / (static_cast<double>(kObjects) * static_cast<double>(state.iterations()));
}

void BM_TreeWrite(benchmark::State& state) {
  Factory();
  std::unique_ptr<VDataSource> source = BuildTree(static_cast<int>(state.range(0)));
  std::vector<char> block(kImageCapacity);
  double total = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bytes = WriteToMemory(*source, block);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    total += seconds;
    state.SetIterationTime(seconds);
  }
  PerObject(state, total);
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_TreeRead(benchmark::State& state) {
  Factory();
  std::vector<char> block(kImageCapacity);
  const size_t bytes = WriteToMemory(*BuildTree(static_cast<int>(state.range(0))), block);
  double total = 0;
  for (auto _ : state) {
    MemoryBuf buf(block.data(), bytes);
    std::istream in(&buf);
    auto target = std::make_unique<VDataSource>();
    const auto start = std::chrono::steady_clock::now();
    ReadFrom(in, *target);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (target->GetRoot()->CountDataInSubtree() != kObjects) state.SkipWithError("lost data");
    target.reset();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  PerObject(state, total);
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

// A data file of about 100 MB: 20,000 objects of 650 samples.
class DataFile : public bench::SavedReport {
 public:
  DataFile() : bench::SavedReport(*BuildTree(650), "bench_report_tree") {}
};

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

void BM_DataFileRead(benchmark::State& state) {
  Factory();
  const DataFile file;
  std::vector<char> block(size_t{1} << 20);
  double tree_seconds = 0;
  double raw_seconds = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bytes = RawRead(file.path(), block);
    raw_seconds += Seconds(std::chrono::steady_clock::now() - start);

    // The tree read, from opening the file to the last record; letting the tree go is not part
    // of reading it.
    auto target = std::make_unique<VDataSource>();
    start = std::chrono::steady_clock::now();
    {
      std::ifstream in(file.path(), std::ios::binary);
      ReadFrom(in, *target);
    }
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (target->GetRoot()->CountDataInSubtree() != kObjects) state.SkipWithError("lost data");
    target.reset();
    tree_seconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double mb = static_cast<double>(bytes) / 1e6 * static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["tree_MBps"] = mb / tree_seconds;
  state.counters["raw_MBps"] = mb / raw_seconds;
  state.counters["ratio"] = tree_seconds / raw_seconds;
  PerObject(state, tree_seconds);
}

}  // namespace

BENCHMARK(BM_TreeWrite)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeRead)->Arg(8)->Arg(650)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataFileRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Each iteration lets go of a 100 MB tree and reads the next one; the allocator keeps what it
// freed, so that the reader and the raw read are compared rather than the machine's page faults.
int main(int argc, char** argv) { return bench::RunReportBenchmarks(argc, argv); }
