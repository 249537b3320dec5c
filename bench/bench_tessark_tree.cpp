// The data-management control on a large database: building its tree, expanding every node and
// closing it, each beside a plain recursive walk of the same folders timed in the same
// iteration. Two databases: 100 subjects x 10 sessions x 9 trials (10,100 nodes), and one session
// holding a flat folder of 3,000 trials (and of 12,000, whose cost per node should be the same),
// ordered by name or, as a clinic may keep them, by date.
// "vs_walk" is the phase's time over the walk's (aim: build and expand all within 2), the median
// of the iterations' ratios, each set against the walks of its own iteration. Building a
// level reads every node's file (its parent tag places it), so expanding all is also set beside a
// walk that reads every node file once ("expand_vs_walk_read"), the least such a build can cost,
// timed just before the build and again just after the expand.
// The first pass over a database writes its nodes' counts into their files; it is not timed, and
// its close is reported apart ("first_close_ms", the median over the database made anew five
// times, and "first_close_vs_close" against the median later close, which finds every count
// already in its file and writes nothing). The close hands the
// counts to the process's writer and returns; the time the writer then takes until they are in
// their files ("first_close_written_ms") is reported too. The next load of a database does not
// wait for the writer: the database made anew, closed a first time and opened again at once
// builds its tree in "reopen_vs_build" of a later build's time (aim: within 2).

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Ptr.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/TreeView.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/WriteBehind.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"
#include "resources/control/ControlResources.h"
#include "tessark/SItemInfo.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkPreferences.h"

namespace {

namespace ctl = plat::ctl;
using Item = VTessarkCtrl::Item;

constexpr const char* kDefinitions =
    "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\n"
    "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\n"
    "[NODE 3]\nTYPE=Trial\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nFILEIDENTIFIERS=1\n"
    "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
    "[FILE 1]\nTYPE=c3d\nIMAGEINDEX=2\nPOSITIONINDEX=1\n";

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Numbered(const char* prefix, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%04d", prefix, n);
  return text;
}

// A home of its own (registry, profiles), the control's resources, and a host window. The
// databases lie on the disk; the home lies in memory where the system offers a memory-backed
// folder: every close writes the control's settings to the registry with a flush, which on a
// shared disk waits for whatever any program wrote before (the bench's own new databases
// included), and would time the disk instead of the close.
class Program {
 public:
  Program() {
    char name[] = "/tmp/bench_tessark_XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    home_ = name;
    char in_memory[] = "/dev/shm/bench_tessark_XXXXXX";
    settings_ = ::mkdtemp(in_memory) ? in_memory : home_;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
      const bool settings = std::string_view(variable) != "TMPDIR";
      const std::string value = (settings ? settings_ : home_) + "/" + variable;
      std::filesystem::create_directories(value);
      ::setenv(variable, value.c_str(), 1);
    }
    ctl::register_controls();
    plat::ui::WindowClass window_class;
    window_class.name = "BenchTessarkHost";
    plat::ui::register_class(window_class);
    plat::ui::WindowSpec host;
    host.class_name = "BenchTessarkHost";
    host.style = plat::ui::ws::kPopup | plat::ui::ws::kVisible;
    host.rect = {0, 0, 400, 600};
    host_ = plat::ui::create_window(std::move(host));
  }
  ~Program() {
    plat::ui::destroy_window(host_);
    plat::ui::pump_pending();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
    if (settings_ != home_) std::filesystem::remove_all(settings_, ignored);
  }
  const std::string& home() const { return home_; }
  plat::Handle host() const { return host_; }

 private:
  std::string home_;
  std::string settings_;
  plat::Handle host_ = plat::kNullHandle;
  plat::res::ScopedResourceModule resources_{resources::control_module()};
};

Program& TheProgram() {
  static Program program;
  return program;
}

// Whether each trial has a report of its own, listed next to it: beside it in the session, or
// under it (its parent tag names the trial); or whether the trials are data files alone, with no
// node files yet (the control shows them by their data files' types).
enum class Reports { kNone, kBeside, kUnder, kDataOnly };

// How a session orders its trials: by name (the types' default), or oldest first, each trial's
// time read from its node file.
enum class Order { kName, kDate };

// A database of patients with sessions of folderless trials; returns its root file.
std::string WriteDatabase(const std::string& folder, int patients, int sessions, int trials,
                          Reports reports, Order order) {
  WriteFile(folder + "/Gait.tnf", "[DATABASE]\r\nTNIFILE=Gait.tni\r\n");
  std::string definitions = kDefinitions;
  if (order == Order::kDate) {
    const std::string trial = "STEREOTYPE=TRIAL\n";
    definitions.insert(definitions.find(trial) + trial.size(), "SORTBY=DATE\n");
  }
  WriteFile(folder + "/Gait.tni", definitions);
  int session_number = 0;
  for (int p = 1; p <= patients; ++p) {
    const std::string patient = Numbered("S", p);
    const std::string patient_folder = folder + "/" + patient;
    WriteFile(patient_folder + "/" + patient + ".Patient " + std::to_string(p) + ".tnf",
              "[Node Information]\r\nTYPE=Patient\r\n");
    for (int s = 1; s <= sessions; ++s) {
      const std::string session = Numbered("Gait", s);
      const std::string session_folder = patient_folder + "/" + session;
      ++session_number;
      WriteFile(
          session_folder + "/" + session + ".Session " + std::to_string(session_number) + ".tnf",
          "[Node Information]\r\nPARENT=Patient " + std::to_string(p) + "\r\n");
      for (int t = 1; t <= trials; ++t) {
        if (reports == Reports::kDataOnly) {
          WriteFile(session_folder + "/" + Numbered("Walk", t) + ".c3d", "c3d");
          continue;
        }
        WriteFile(
            session_folder + "/" + Numbered("Walk", t) + ".Trial " + std::to_string(t) + ".tnf",
            "[Node Information]\r\nPARENT=Session " + std::to_string(session_number) + "\r\n");
        if (reports == Reports::kNone) continue;
        const std::string parent = reports == Reports::kUnder
                                       ? "Trial " + std::to_string(t)
                                       : "Session " + std::to_string(session_number);
        WriteFile(session_folder + "/" + Numbered("Walk", t) + " Report.Report " +
                      std::to_string(t) + ".tnf",
                  "[Node Information]\r\nPARENT=" + parent + "\r\n");
      }
    }
  }
  return folder + "/Gait.tnf";
}

// The plain walk: every entry of every folder below, read with readdir.
size_t Walk(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  size_t entries = 0;
  std::vector<std::string> folders;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.' &&
        (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0')))
      continue;
    ++entries;
    if (e->d_type == DT_DIR) folders.push_back(folder + "/" + e->d_name);
  }
  ::closedir(dir);
  for (const std::string& f : folders) entries += Walk(f);
  return entries;
}

// The walk that also reads every node file, as building the levels must.
size_t WalkAndRead(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  size_t bytes = 0;
  std::vector<std::string> folders;
  char block[4096];
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.' &&
        (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0')))
      continue;
    const std::string path = folder + "/" + e->d_name;
    if (e->d_type == DT_DIR) {
      folders.push_back(path);
    } else if (path.ends_with(".tnf")) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      const ssize_t got = ::read(fd, block, sizeof block);
      if (got > 0) bytes += static_cast<size_t>(got);
      ::close(fd);
    }
  }
  ::closedir(dir);
  for (const std::string& f : folders) bytes += WalkAndRead(f);
  return bytes;
}

// Opens every node that has children, as a person opening each one would.
void ExpandAll(VTessarkCtrl& ctrl, ctl::TreeView& tree, Item item, size_t& items) {
  for (Item child = tree.next(item, ctl::tvgn::kChild); child != 0;
       child = tree.next(child, ctl::tvgn::kNext)) {
    ++items;
    const SItemInfo* node = ctrl.NodeOfItem(child);
    if (node == nullptr || node->childState != SItemInfo::kHasChildren) continue;
    ctrl.ExpandItem(child);
    ExpandAll(ctrl, tree, child, items);
  }
}

// The middle value (the mean of the two middle ones for an even count).
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t half = values.size() / 2;
  return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// New databases made for the first close: the first, then made anew four times.
constexpr int kFirstPasses = 5;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Run(benchmark::State& state, int patients, int sessions, int trials,
         Reports reports = Reports::kNone, Order order = Order::kName) {
  Program& program = TheProgram();
  const std::string folder = program.home() + "/db" + std::to_string(patients) + "x" +
                             std::to_string(sessions) + "x" + std::to_string(trials) + "r" +
                             std::to_string(static_cast<int>(reports)) + "o" +
                             std::to_string(static_cast<int>(order));
  const std::string root = WriteDatabase(folder, patients, sessions, trials, reports, order);
  const size_t nodes =
      static_cast<size_t>(patients) *
      (1 + sessions *
               (1 + trials * (reports == Reports::kBeside || reports == Reports::kUnder ? 2 : 1)));
  VTessarkPreferences::Get().SetCurrentPath(root);
  // One pass: walk, build, expand all, close; the seconds of each phase.
  struct Phases {
    double walk = 0, walk_read = 0, build = 0, expand = 0, close = 0;
  };
  size_t items = 0;
  const auto pass = [&]() {
    Phases p;
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Walk(folder));
    p.walk = Seconds(start);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(WalkAndRead(folder));
    p.walk_read = Seconds(start);

    VHierarchyDatabase db;
    start = std::chrono::steady_clock::now();
    plat::com::ComPtr<VTessarkCtrl> ctrl(new VTessarkCtrl(db));
    if (!ctrl->CreateControlWindow(program.host(), {0, 0, 380, 580}, 1170)) std::abort();
    p.build = Seconds(start);

    start = std::chrono::steady_clock::now();
    items = 0;
    ExpandAll(*ctrl, *ctrl->Tree(), ctl::tvi::kRoot, items);
    p.expand = Seconds(start);
    // The walk that reads every node file again, right after the expand: the expand is set
    // beside the mean of the two walks around it, so that a moment of load on one side alone
    // weighs half.
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(WalkAndRead(folder));
    p.walk_read = (p.walk_read + Seconds(start)) / 2;

    start = std::chrono::steady_clock::now();
    ctrl->DestroyControlWindow();
    ctrl.reset();
    p.close = Seconds(start);
    plat::ui::pump_pending();
    return p;
  };
  // The first pass over a new database also writes every node's counts into its file, once; the
  // time the writer then takes is measured on the first database alone.
  std::vector<double> first_closes, reopens;
  {
    const Phases first = pass();
    first_closes.push_back(first.close);
    const auto written_since = std::chrono::steady_clock::now();
    plat::store::wait_until_written();
    state.counters["first_close_written_ms"] = Seconds(written_since) * 1e3;
  }
  // The same database as it was made, closed a first time and opened again at once, while the
  // writer has the counts of every node still to write; made anew a few times, for a median
  // that one slow moment of a loaded machine does not decide.
  for (int again = 0; again < kFirstPasses - 1; ++again) {
    WriteDatabase(folder, patients, sessions, trials, reports, order);
    first_closes.push_back(pass().close);
    reopens.push_back(pass().build);
    plat::store::wait_until_written();
  }
  // Each iteration's phases are set beside its own walks; the ratios are the medians of the
  // iterations', both sides timed within the same iteration.
  std::vector<double> builds, expands, expand_reads, close_walks;
  std::vector<double> walk_times, expand_times, close_times, build_times;
  for (auto _ : state) {
    const Phases p = pass();
    builds.push_back(p.build / p.walk);
    expands.push_back(p.expand / p.walk);
    expand_reads.push_back(p.expand / p.walk_read);
    close_walks.push_back(p.close / p.walk);
    walk_times.push_back(p.walk);
    expand_times.push_back(p.expand);
    close_times.push_back(p.close);
    build_times.push_back(p.build);
  }
  // The tree holds the database's own node besides the nodes written.
  if (items < nodes) state.SkipWithError("nodes missing from the tree");
  const double close = Median(close_times);
  state.counters["items"] = static_cast<double>(items);
  state.counters["walk_ms"] = Median(walk_times) * 1e3;
  state.counters["build_vs_walk"] = Median(builds);
  state.counters["expand_vs_walk"] = Median(expands);
  state.counters["expand_vs_walk_read"] = Median(expand_reads);
  state.counters["expand_us_per_node"] = Median(expand_times) / static_cast<double>(nodes) * 1e6;
  state.counters["close_vs_walk"] = Median(close_walks);
  // The first close of a new database against a later close of the same one (aim: within 2).
  const double first_close = Median(first_closes);
  state.counters["first_close_ms"] = first_close * 1e3;
  if (close > 0) state.counters["first_close_vs_close"] = first_close / close;
  const double build = Median(build_times);
  if (build > 0) state.counters["reopen_vs_build"] = Median(reopens) / build;
}

void BM_ControlTreeHierarchy(benchmark::State& state) { Run(state, 100, 10, 9); }
void BM_ControlTreeFlatFolder(benchmark::State& state) {
  Run(state, 1, 1, static_cast<int>(state.range(0)));
}

// Trials kept oldest first: each takes its time from its node file (the first pass writes it
// there) and finds its place among the others by it.
void BM_ControlTreeDatedFolder(benchmark::State& state) {
  Run(state, 1, 1, static_cast<int>(state.range(0)), Reports::kNone, Order::kDate);
}

// Trials and their reports: the listing gives them in turn, but the tree keeps the reports
// together before the trials, so each report goes between the ones before it and the trials.
void BM_ControlTreeMixedFolder(benchmark::State& state) {
  Run(state, 1, 1, static_cast<int>(state.range(0)), Reports::kBeside);
}

// Trials with a report under each: the reports wait until the trials are in, then each finds its
// trial among the session's children.
void BM_ControlTreeNestedFolder(benchmark::State& state) {
  Run(state, 1, 1, static_cast<int>(state.range(0)), Reports::kUnder);
}

// Data files without node files: each trial's files are found among the session's.
void BM_ControlTreeDataFolder(benchmark::State& state) {
  Run(state, 1, 1, static_cast<int>(state.range(0)), Reports::kDataOnly);
}

BENCHMARK(BM_ControlTreeHierarchy)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ControlTreeFlatFolder)
    ->Arg(3000)
    ->Arg(12000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_ControlTreeDatedFolder)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ControlTreeMixedFolder)
    ->Arg(1500)
    ->Arg(6000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_ControlTreeNestedFolder)
    ->Arg(1500)
    ->Arg(6000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_ControlTreeDataFolder)
    ->Arg(1500)
    ->Arg(6000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  VTessarkPreferences::Release();
  return 0;
}
