// Reading the keys of a node file: the tree reads many keys of each node (header, information
// columns, discrete data) while it fills, so the database reads a node file's text once and
// searches it in memory. Its figure is reported beside reading the same keys from the file one
// by one with the profile reader, measured in the same run; the cached reads should take a small
// fraction of that time ("ratio" well below 1).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/store/IniFile.h"
#include "tessark/SItemInfo.h"
#include "tessark/VHierarchyDatabase.h"

namespace {

constexpr int kSections = 30;
constexpr int kKeys = 20;

// A node file of 30 sections of 20 keys, in a fresh temporary folder.
class NodeFile {
 public:
  NodeFile() {
    char folder[] = "/tmp/bench_node_keys_XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    folder_ = folder;
    folder_ += '/';
    std::ofstream out(folder_ + "Walk1.Trial001.tnf", std::ios::binary);
    out << "[Node Information]\r\nTYPE=TRIAL\r\nNAME=Walk1\r\n";
    for (int s = 0; s < kSections; ++s) {
      out << "[SECTION_" << s << "]\r\n";
      for (int k = 0; k < kKeys; ++k) out << "KEY_" << k << "=value " << s << '.' << k << "\r\n";
    }
  }
  ~NodeFile() {
    std::remove(path().c_str());
    ::rmdir(folder_.c_str());
  }
  const std::string& folder() const { return folder_; }
  std::string path() const { return folder_ + "Walk1.Trial001.tnf"; }

 private:
  std::string folder_;
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The keys a tree row reads: one from each section, spread over the file.
std::vector<std::pair<std::string, std::string>> Keys() {
  std::vector<std::pair<std::string, std::string>> keys;
  for (int s = 0; s < kSections; ++s) {
    keys.emplace_back("SECTION_" + std::to_string(s), "KEY_" + std::to_string((s * 7) % kKeys));
  }
  return keys;
}

void BM_NodeKeys(benchmark::State& state) {
  const NodeFile file;
  const auto keys = Keys();
  VHierarchyDatabase db;
  double cached_seconds = 0;
  double profile_seconds = 0;
  size_t found = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    plat::store::IniFile ini(file.path());
    for (const auto& [section, key] : keys) found += ini.get_string(section, key).size();
    profile_seconds += Seconds(std::chrono::steady_clock::now() - start);

    // A fresh record reads the file once, as the tree does for each node it shows.
    SItemInfo node;
    node.folder = file.folder();
    node.fileName = "Walk1.Trial001.tnf";
    start = std::chrono::steady_clock::now();
    for (const auto& [section, key] : keys) found += db.ReadNodeKey(&node, section, key).size();
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    cached_seconds += seconds;
    state.SetIterationTime(seconds);
  }
  if (found == 0) state.SkipWithError("no keys read");
  const double reads = static_cast<double>(keys.size() * state.iterations());
  state.counters["cached_us_per_key"] = cached_seconds / reads * 1e6;
  state.counters["profile_us_per_key"] = profile_seconds / reads * 1e6;
  state.counters["ratio"] = cached_seconds / profile_seconds;
}

}  // namespace

BENCHMARK(BM_NodeKeys)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
