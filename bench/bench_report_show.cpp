// Opening a report shown in a program beside the same open headless: a report of 100,000 data
// objects (1,000 trials of ten folders of ten marker series each) read from its file, and then
// shown in the data bar's tree control as the data bar shows a newly opened report: its page
// made for the report's root, the page brought up to date for the report (a tree that already
// mirrors the report is left as it is) and the items' texts refreshed. "ratio" is the
// shown open (read and tree) over the headless open (read alone), timed in the same iteration
// (aim: 1.3 or less); "tree_ms" is the tree's part.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/TreeView.h"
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

// The data bar's window holding the tree control, headless.
class DataBarWindow {
 public:
  DataBarWindow() {
    ui::WindowClass window_class;
    window_class.name = "KorvathBenchDataBar";
    ui::register_class(window_class);
    ui::WindowSpec window;
    window.class_name = "KorvathBenchDataBar";
    window.style = ui::ws::kPopup | ui::ws::kVisible;
    window.rect = {0, 0, 300, 900};
    parent_ = ui::create_window(std::move(window));
  }
  ~DataBarWindow() {
    ui::destroy_window(parent_);
    ui::pump_pending();
  }
  plat::Handle handle() const { return parent_; }

 private:
  plat::Handle parent_ = plat::kNullHandle;
};

void BM_ReportOpenShown(benchmark::State& state) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  const bench::SavedReport file(kShape, "bench_report_show");
  DataBarWindow bar;
  double headless_seconds = 0, tree_seconds = 0;
  size_t items = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<VDataSource> report = bench::OpenReport(file.path());
    headless_seconds += Seconds(start);

    auto tree = std::make_unique<VDataTreeCtrl>();
    start = std::chrono::steady_clock::now();
    tree->Create(bar.handle(), {0, 0, 280, 880}, 1001,
                 ui::ws::kVisible | ctl::tvs::kHasButtons | ctl::tvs::kHasLines);
    tree->SetRootNode(report->GetRoot());
    tree->SetRootNode(report->GetRoot());
    tree->RefreshItemTexts(static_cast<VDataTreeCtrl::Item>(
        ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0)));
    tree_seconds += Seconds(start);
    items = static_cast<size_t>(ui::send_message(tree->handle(), ctl::tvm::kGetCount, 0, 0));
    tree.reset();
    report.reset();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(items);
  state.counters["headless_ms"] = headless_seconds / n * 1e3;
  state.counters["tree_ms"] = tree_seconds / n * 1e3;
  state.counters["ratio"] = (headless_seconds + tree_seconds) / headless_seconds;
  if (items != static_cast<size_t>(kObjects / kObjectsPerFolder * 11 / 10))
    state.SkipWithError("the tree does not show every folder");
}
BENCHMARK(BM_ReportOpenShown)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return bench::RunReportBenchmarks(argc, argv); }
