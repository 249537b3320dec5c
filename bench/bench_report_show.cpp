// Opening a report shown on a desktop beside the same open headless: a report of 100,000 data
// objects (1,000 trials of ten folders of ten marker series each) read from its file, and then
// shown in the data bar's tree control as the data bar shows a newly opened report: its page
// made for the report's root, the page brought up to date for the report (a tree that already
// mirrors the report is left as it is), the items' texts refreshed, the windows painted after
// each step. The viewer's frame (1600x1000, caption, the data bar beside a pane) stands on a
// desktop through the presenter, SDL's in-memory video driver standing in for the display: a
// shown open also composes and presents the frame's picture after each step, as the program's
// loop does between its messages. "ratio" is the shown open (headless open and presenting) over
// the headless open (read, tree and painting), timed in the same iteration (aim: 1.3 or less);
// "cpu_ratio" is the same in this thread's processor time; "tree_ms" is the tree's part of the
// headless open, "present_ms" the presenter's part.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/TreeView.h"
#include "platform/present/Presenter.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace {

namespace ctl = plat::ctl;
namespace ui = plat::ui;
using bench::Seconds;

constexpr int kObjects = 100'000;
constexpr int kFoldersPerTrial = 10;
constexpr int kObjectsPerFolder = 10;

// Trials of ten folders of ten marker series each.
constexpr bench::ReportShape kShape = {.objects = kObjects,
                                       .series_per_trial = kFoldersPerTrial * kObjectsPerFolder,
                                       .folders_per_trial = kFoldersPerTrial,
                                       .frames = 10};

// The viewer's frame: the data bar's window holding the tree control at its left, a pane beside.
class ViewerFrame {
 public:
  ViewerFrame() {
    for (const char* name : {"KorvathBenchFrame", "KorvathBenchDataBar", "KorvathBenchPane"}) {
      ui::WindowClass window_class;
      window_class.name = name;
      window_class.background = plat::rgb(255, 255, 255);
      ui::register_class(window_class);
    }
    ui::WindowSpec frame;
    frame.class_name = "KorvathBenchFrame";
    frame.text = "Report - ValdrinViewer";
    frame.style = ui::ws::kOverlappedWindow | ui::ws::kVisible;
    frame.rect = {0, 0, 1600, 1000};
    frame_ = ui::create_window(std::move(frame));
    ui::WindowSpec bar;
    bar.class_name = "KorvathBenchDataBar";
    bar.style = ui::ws::kChild | ui::ws::kVisible;
    bar.rect = {0, 0, 300, 950};
    bar.parent = frame_;
    bar_ = ui::create_window(std::move(bar));
    ui::WindowSpec pane;
    pane.class_name = "KorvathBenchPane";
    pane.style = ui::ws::kChild | ui::ws::kVisible | ui::ws::kBorder;
    pane.rect = {304, 0, 1580, 950};
    pane.parent = frame_;
    ui::create_window(std::move(pane));
    ui::pump_pending();
  }
  ~ViewerFrame() {
    ui::destroy_window(frame_);
    ui::pump_pending();
  }
  plat::Handle data_bar() const { return bar_; }

 private:
  plat::Handle frame_ = plat::kNullHandle;
  plat::Handle bar_ = plat::kNullHandle;
};

void BM_ReportOpenShown(benchmark::State& state) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  const bench::SavedReport file(kShape, "bench_report_show");
  // Whatever display the environment names, the desktop here is SDL's in-memory one.
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string why;
  std::unique_ptr<plat::present::Presenter> presenter = plat::present::Presenter::open(&why);
  if (!presenter) {
    state.SkipWithError(why.c_str());
    return;
  }
  ViewerFrame frame;
  presenter->present_all();
  double headless_seconds = 0, tree_seconds = 0, present_seconds = 0;
  // The same in this thread's processor time: steadier on a shared machine, where the wall time
  // of a step also counts the time other programs had the core.
  double headless_cpu = 0, present_cpu = 0;
  size_t items = 0;
  // The windows paint what the step changed (headless too), then the presenter shows it.
  const auto paint_and_present = [&]() {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = bench::ThreadSeconds();
    ui::pump_pending();
    headless_cpu += bench::ThreadSeconds() - cpu_start;
    headless_seconds += Seconds(start);
    tree_seconds += Seconds(start);
    start = std::chrono::steady_clock::now();
    cpu_start = bench::ThreadSeconds();
    presenter->present_all();
    present_cpu += bench::ThreadSeconds() - cpu_start;
    present_seconds += Seconds(start);
  };
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpu_start = bench::ThreadSeconds();
    std::unique_ptr<VDataSource> report = bench::OpenReport(file.path());
    headless_cpu += bench::ThreadSeconds() - cpu_start;
    headless_seconds += Seconds(start);

    auto tree = std::make_unique<VDataTreeCtrl>();
    start = std::chrono::steady_clock::now();
    cpu_start = bench::ThreadSeconds();
    tree->Create(frame.data_bar(), {0, 0, 300, 950}, 1001,
                 ui::ws::kVisible | ctl::tvs::kHasButtons | ctl::tvs::kHasLines);
    headless_cpu += bench::ThreadSeconds() - cpu_start;
    headless_seconds += Seconds(start);
    tree_seconds += Seconds(start);
    paint_and_present();

    start = std::chrono::steady_clock::now();
    cpu_start = bench::ThreadSeconds();
    tree->SetRootNode(report->GetRoot());
    tree->SetRootNode(report->GetRoot());
    headless_cpu += bench::ThreadSeconds() - cpu_start;
    headless_seconds += Seconds(start);
    tree_seconds += Seconds(start);
    paint_and_present();

    start = std::chrono::steady_clock::now();
    cpu_start = bench::ThreadSeconds();
    tree->RefreshItemTexts(static_cast<VDataTreeCtrl::Item>(
        ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0)));
    headless_cpu += bench::ThreadSeconds() - cpu_start;
    headless_seconds += Seconds(start);
    tree_seconds += Seconds(start);
    paint_and_present();

    items = static_cast<size_t>(ui::send_message(tree->handle(), ctl::tvm::kGetCount, 0, 0));
    tree.reset();
    report.reset();
    ui::pump_pending();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(items);
  state.counters["headless_ms"] = headless_seconds / n * 1e3;
  state.counters["tree_ms"] = tree_seconds / n * 1e3;
  state.counters["present_ms"] = present_seconds / n * 1e3;
  state.counters["ratio"] = (headless_seconds + present_seconds) / headless_seconds;
  state.counters["cpu_ratio"] = (headless_cpu + present_cpu) / headless_cpu;
  if (items != static_cast<size_t>(kObjects / kObjectsPerFolder * 11 / 10))
    state.SkipWithError("the tree does not show every folder");
}
BENCHMARK(BM_ReportOpenShown)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return bench::RunReportBenchmarks(argc, argv); }
