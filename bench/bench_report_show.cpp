// Opening a report shown on a desktop beside the same open headless, timed in the same iteration:
// a report of 100,000 data objects (1,000 trials of ten folders of ten marker series each), or
// 1,000 or 10,000, read from its file, and then shown in the data bar's tree control as the data
// bar shows a newly opened report: its page made for the report's root, the page brought up to
// date for the report (a tree that already mirrors the report is left as it is), the items'
// texts refreshed, the windows painted after each step.
//
// Each open makes the viewer's frame afresh (caption, bars, the data bar beside a pane holding a
// view), maximised on a 1920x1080 screen, and its bars settle, each step painted. Shown, the
// frame also settles as the viewer's does on a display: the data bar takes its width in steps
// while the bars settle, so that the report frame, the pane and the view pass through the sizes
// they are left, painted at each; and after each step's painting the loop takes the desktop's
// events and presents as it does before it waits (at most once a frame, what it holds back
// presented when the frame is due). The open ends with the frame as it settled presented, as the
// idle loop presents it once the frame is due (the wait itself is not timed: nothing runs then).
// SDL's in-memory video driver stands in for the display.
//
// "ratio" is the shown open over the headless one in wall time (aim: 1.3 or less), "cpu_ratio"
// the same in this thread's processor time (steadier on a shared machine, where the wall time of
// a step also counts the time other programs had the core); "headless_ms" and "shown_ms" are the
// opens, "present_ms" the presenter's part of the shown one, "settle_ms" the painting of the data
// bar's widths that only the shown open passes through.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "bench/BenchSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/TreeView.h"
#include "platform/present/Presenter.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace {

namespace ctl = plat::ctl;
namespace ui = plat::ui;
using bench::Seconds;

constexpr int kFoldersPerTrial = 10;
constexpr int kObjectsPerFolder = 10;

// Trials of ten folders of ten marker series each.
constexpr bench::ReportShape ShapeOf(int objects) {
  return {.objects = objects,
          .series_per_trial = kFoldersPerTrial * kObjectsPerFolder,
          .folders_per_trial = kFoldersPerTrial,
          .frames = 10};
}

constexpr plat::Rect kScreen{0, 0, 1920, 1080};

// The viewer's frame: bars along its top and bottom, the data bar's window holding the tree
// control at the left, and the report's frame beside it holding a pane with a view. Its layout
// sizes them to its client area, as the viewer's frame does whenever its size or its bars change.
class ViewerFrame {
 public:
  explicit ViewerFrame(plat::Rect rect) {
    for (const char* name : {"KorvathBenchFrame", "KorvathBenchBar", "KorvathBenchPane"}) {
      if (ui::find_class(name, nullptr)) continue;
      ui::WindowClass window_class;
      window_class.name = name;
      window_class.background = plat::rgb(255, 255, 255);
      ui::register_class(window_class);
    }
    ui::WindowSpec frame;
    frame.class_name = "KorvathBenchFrame";
    frame.text = "Report - ValdrinViewer";
    frame.style = ui::ws::kOverlappedWindow;
    frame.rect = rect;
    frame_ = ui::create_window(std::move(frame));
    const auto child = [](plat::Handle parent, const char* class_name, uint32_t style) {
      ui::WindowSpec window;
      window.class_name = class_name;
      window.style = ui::ws::kChild | ui::ws::kVisible | style;
      window.rect = {0, 0, 1, 1};
      window.parent = parent;
      return ui::create_window(std::move(window));
    };
    tool_bar_ = child(frame_, "KorvathBenchBar", 0);
    status_bar_ = child(frame_, "KorvathBenchBar", 0);
    time_bar_ = child(frame_, "KorvathBenchBar", 0);
    bar_ = child(frame_, "KorvathBenchBar", 0);
    report_ = child(frame_, "KorvathBenchPane", ui::ws::kBorder);
    pane_ = child(report_, "KorvathBenchPane", 0);
    view_ = child(pane_, "KorvathBenchPane", 0);
    lay_out();
    ui::show_window(frame_, ui::sw::kShowMaximized);
    lay_out();
  }
  ~ViewerFrame() { ui::destroy_window(frame_); }
  ViewerFrame(const ViewerFrame&) = delete;
  ViewerFrame& operator=(const ViewerFrame&) = delete;

  plat::Handle data_bar() const { return bar_; }

  // The data bar's width as the display's fonts and the screen's size give it, laid out again.
  void set_side(int32_t width) {
    side_ = width;
    lay_out();
  }

  // The bars' heights as they settle (the tool bar's buttons, the time bar's row), each step
  // laid out again.
  void set_bars(int32_t tool, int32_t time) {
    tool_ = tool;
    time_ = time;
    lay_out();
  }

 private:
  void lay_out() {
    const plat::Rect c = ui::client_rect(frame_);
    const auto place = [](plat::Handle h, plat::Rect r) {
      r.right = std::max(r.right, r.left + 1);
      r.bottom = std::max(r.bottom, r.top + 1);
      ui::move_window(h, r);
    };
    place(tool_bar_, {0, 0, c.right, tool_});
    place(status_bar_, {0, c.bottom - 20, c.right, c.bottom});
    place(time_bar_, {0, c.bottom - 20 - time_, c.right, c.bottom - 20});
    const int32_t top = tool_, bottom = c.bottom - 20 - time_;
    place(bar_, {0, top, side_, bottom});
    place(report_, {side_ + 4, top, c.right, bottom});
    const plat::Rect r = ui::client_rect(report_);
    place(pane_, {0, 0, r.right, r.bottom});
    place(view_, {3, 3, r.right - 3, r.bottom - 3});
  }

  plat::Handle frame_ = plat::kNullHandle;
  plat::Handle tool_bar_ = plat::kNullHandle, status_bar_ = plat::kNullHandle;
  plat::Handle time_bar_ = plat::kNullHandle, bar_ = plat::kNullHandle;
  plat::Handle report_ = plat::kNullHandle, pane_ = plat::kNullHandle, view_ = plat::kNullHandle;
  int32_t tool_ = 26, time_ = 75, side_ = 300;
};

// Time spent in parts of an open, wall and processor.
struct Spent {
  double wall = 0, cpu = 0;
  template <typename Step>
  void add(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = bench::ThreadSeconds();
    step();
    cpu += bench::ThreadSeconds() - cpu_start;
    wall += Seconds(start);
  }
};

// One open of the report: the frame made, the report read and shown in the data bar's tree.
// Shown, every step is presented once painted; `open` and `present` take the times.
size_t OpenReport(const std::string& path, plat::present::Presenter* presenter, Spent& open,
                  Spent& present, Spent& settle) {
  const bool shown = presenter != nullptr;
  // Headless, nothing is presented: painting asks no display to present.
  ui::set_display_link(presenter);
  const auto paint = [&]() {
    open.add([] { ui::pump_pending(); });
    if (presenter) present.add([&] { presenter->pump(); });
  };
  std::unique_ptr<ViewerFrame> frame;
  open.add([&] { frame = std::make_unique<ViewerFrame>(plat::Rect{0, 0, 1016, 740}); });
  paint();
  // The frame settles: its bars take their sizes one after another. On a display the data bar
  // also takes the width the display's fonts give it in steps, so that the report frame, its
  // pane and its view pass through several sizes.
  const int32_t sides[] = {317, 300, 294};
  int step = 0;
  for (auto [tool, time] : {std::pair{20, 0}, std::pair{26, 0}, std::pair{26, 75}}) {
    open.add([&, tool = tool, time = time] { frame->set_bars(tool, time); });
    paint();
    if (shown) {
      const Spent before = open;
      open.add([&] { frame->set_side(sides[step++]); });
      paint();
      settle.wall += open.wall - before.wall;
      settle.cpu += open.cpu - before.cpu;
    }
  }
  if (shown) {
    const Spent before = open;
    open.add([&] { frame->set_side(300); });
    paint();
    settle.wall += open.wall - before.wall;
    settle.cpu += open.cpu - before.cpu;
  }
  std::unique_ptr<VDataSource> report;
  open.add([&] { report = bench::OpenReport(path); });
  auto tree = std::make_unique<VDataTreeCtrl>();
  open.add([&] {
    tree->Create(frame->data_bar(), {0, 0, 300, 950}, 1001,
                 ui::ws::kVisible | ctl::tvs::kHasButtons | ctl::tvs::kHasLines);
  });
  paint();
  open.add([&] {
    tree->SetRootNode(report->GetRoot());
    tree->SetRootNode(report->GetRoot());
  });
  paint();
  open.add([&] {
    tree->RefreshItemTexts(static_cast<VDataTreeCtrl::Item>(
        ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0)));
  });
  paint();
  if (presenter) present.add([&] { presenter->present_all(); });
  const auto items =
      static_cast<size_t>(ui::send_message(tree->handle(), ctl::tvm::kGetCount, 0, 0));
  tree.reset();
  report.reset();
  frame.reset();
  ui::pump_pending();
  if (presenter) presenter->present_all();
  return items;
}

void BM_ReportOpenShown(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  const bench::SavedReport file(ShapeOf(objects), "bench_report_show");
  // Whatever display the environment names, the desktop here is SDL's in-memory one.
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string why;
  std::unique_ptr<plat::present::Presenter> presenter = plat::present::Presenter::open(&why);
  if (!presenter) {
    state.SkipWithError(why.c_str());
    return;
  }
  // The screen of the display the viewer is measured on.
  const plat::Rect screen = ui::desktop_rect(), work = ui::work_area();
  Spent headless, shown, present, settle;
  size_t items = 0;
  for (auto _ : state) {
    ui::set_desktop(kScreen, {0, 0, kScreen.right, kScreen.bottom - 30});
    Spent unused, none;
    items = OpenReport(file.path(), nullptr, headless, unused, none);
    OpenReport(file.path(), presenter.get(), shown, present, settle);
  }
  ui::set_desktop(screen, work);
  const double n = static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(items);
  state.counters["headless_ms"] = headless.wall / n * 1e3;
  state.counters["shown_ms"] = (shown.wall + present.wall) / n * 1e3;
  state.counters["present_ms"] = present.wall / n * 1e3;
  state.counters["settle_ms"] = settle.wall / n * 1e3;
  state.counters["ratio"] = (shown.wall + present.wall) / headless.wall;
  state.counters["cpu_ratio"] = (shown.cpu + present.cpu) / headless.cpu;
  if (items != static_cast<size_t>(objects / kObjectsPerFolder * 11 / 10))
    state.SkipWithError("the tree does not show every folder");
}
BENCHMARK(BM_ReportOpenShown)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return bench::RunReportBenchmarks(argc, argv); }
