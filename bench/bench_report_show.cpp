// Opening a report shown on a desktop beside the same open headless, timed in the same iteration:
// a report of 100,000 data objects (1,000 trials of ten folders of ten marker series each), or
// 1,000 or 10,000, read from its file, and then shown in the data bar's tree control as the data
// bar shows a newly opened report: its page made for the report's root, the page brought up to
// date for the report (a tree that already mirrors the report is left as it is), the items'
// texts refreshed.
//
// Each open makes the viewer's frame afresh as the viewer does when it starts on a report: its
// bars (tool bar, status bar, time bar, and the data bar, shown here as a person shows it) take
// their sizes when they are made, the frame is laid out, maximised on a 1920x1080 screen, laid
// out again and its own client area painted at once. The report is then read, its frame made
// maximised in the area beside the data bar (the viewer maximises a report's frame before it is
// first painted), the data bar's tree filled, and only then is everything painted, as the
// viewer's loop does once the open has run: each window is painted only at the size it keeps,
// headless and shown alike. Shown, the loop then takes the desktop's events and presents as it
// does before it waits (at most once a frame, what it holds back presented when the frame is
// due); the open ends with the frame presented as the idle loop presents it once the frame is
// due (the wait itself is not timed: nothing runs then). SDL's in-memory video driver stands in
// for the display.
//
// "ratio" is the shown open over the headless one in wall time (aim: 1.3 or less), "cpu_ratio"
// the same in this thread's processor time (steadier on a shared machine, where the wall time of
// a step also counts the time other programs had the core); "headless_ms" and "shown_ms" are the
// opens, "present_ms" the presenter's part of the shown one, and the "_cpu_ms" counters the same
// in processor time.
//
// The display's own floor is measured in the same iteration: the least any display needs to show
// the frame once, a desktop window of the frame's settled size made on the same driver, its
// surface taken and every pixel of it written once from a picture of the same size. "floor_ms"
// is that ("floor_surface_cpu_ms" the window and its surface made, "floor_write_cpu_ms" the pixels
// written and handed to the display), "floor_ratio" (headless + floor) over headless in
// processor time: the best ratio any shown open could have. "above_floor_cpu_ms" is what the
// shown open pays beyond the headless open and the floor.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "bench/BenchSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "platform/base/Color.h"
#include "platform/ctl/TreeView.h"
#include "platform/gfx/Bitmap.h"
#include "platform/present/Presenter.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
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
// control at the left, and beside it the area of the reports' frames, which holds the report's
// frame with a pane and a view once a report is open. Its layout sizes them to its client area, as
// the viewer's frame does whenever its size changes. The sizes are those the viewer's windows take
// on a 1920x1080 screen.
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
    tool_bar_ = Child(frame_, "KorvathBenchBar", 0);
    status_bar_ = Child(frame_, "KorvathBenchBar", 0);
    time_bar_ = Child(frame_, "KorvathBenchBar", 0);
    bar_ = Child(frame_, "KorvathBenchBar", 0);
    reports_ = Child(frame_, "KorvathBenchPane", 0);
    lay_out();
    ui::show_window(frame_, ui::sw::kShowMaximized);
    lay_out();
  }
  ~ViewerFrame() { ui::destroy_window(frame_); }
  ViewerFrame(const ViewerFrame&) = delete;
  ViewerFrame& operator=(const ViewerFrame&) = delete;

  plat::Handle handle() const { return frame_; }
  plat::Handle data_bar() const { return bar_; }

  // The report's frame, its pane and view, made maximised in the reports' area.
  void open_report() {
    report_ = Child(reports_, "KorvathBenchPane", ui::ws::kBorder);
    pane_ = Child(report_, "KorvathBenchPane", 0);
    view_ = Child(pane_, "KorvathBenchPane", 0);
    lay_out();
  }

 private:
  static plat::Handle Child(plat::Handle parent, const char* class_name, uint32_t style) {
    ui::WindowSpec window;
    window.class_name = class_name;
    window.style = ui::ws::kChild | ui::ws::kVisible | style;
    window.rect = {0, 0, 1, 1};
    window.parent = parent;
    return ui::create_window(std::move(window));
  }

  void lay_out() {
    const plat::Rect c = ui::client_rect(frame_);
    const auto place = [](plat::Handle h, plat::Rect r) {
      r.right = std::max(r.right, r.left + 1);
      r.bottom = std::max(r.bottom, r.top + 1);
      ui::move_window(h, r);
    };
    place(tool_bar_, {0, 0, c.right, kToolBar});
    place(status_bar_, {0, c.bottom - kStatusBar, c.right, c.bottom});
    place(time_bar_, {0, c.bottom - kStatusBar - kTimeBar, c.right, c.bottom - kStatusBar});
    const int32_t top = kToolBar, bottom = c.bottom - kStatusBar - kTimeBar;
    place(bar_, {0, top, kDataBar, bottom});
    place(reports_, {kDataBar, top, c.right, bottom});
    if (report_ == plat::kNullHandle) return;
    place(report_, ui::client_rect(reports_));
    const plat::Rect r = ui::client_rect(report_);
    place(pane_, {0, 0, r.right, r.bottom});
    place(view_, {3, 3, r.right - 3, r.bottom - 3});
  }

  static constexpr int32_t kToolBar = 26, kStatusBar = 20, kTimeBar = 81, kDataBar = 195;
  plat::Handle frame_ = plat::kNullHandle;
  plat::Handle tool_bar_ = plat::kNullHandle, status_bar_ = plat::kNullHandle;
  plat::Handle time_bar_ = plat::kNullHandle, bar_ = plat::kNullHandle;
  plat::Handle reports_ = plat::kNullHandle;
  plat::Handle report_ = plat::kNullHandle, pane_ = plat::kNullHandle, view_ = plat::kNullHandle;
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

// What an open showed: the items of the data bar's tree and the frame's settled rectangle.
struct Opened {
  size_t items = 0;
  plat::Rect frame;
};

// One open of the report: the frame made and painted, the report read and shown in the data
// bar's tree, and everything painted once the open has run. Shown, every painting is presented;
// `open` and `present` take the times.
Opened OpenReport(const std::string& path, plat::present::Presenter* presenter, Spent& open,
                  Spent& present) {
  // Headless, nothing is presented: painting asks no display to present.
  ui::set_display_link(presenter);
  const auto paint = [&]() {
    open.add([] { ui::pump_pending(); });
    if (presenter) present.add([&] { presenter->pump(); });
  };
  // The frame is made, shown maximised and painted at once (its own client area: its children
  // paint once the open has run).
  std::unique_ptr<ViewerFrame> frame;
  open.add([&] {
    frame = std::make_unique<ViewerFrame>(plat::Rect{0, 0, 1016, 740});
    ui::update_window(frame->handle());
  });
  std::unique_ptr<VDataSource> report;
  open.add([&] { report = bench::OpenReport(path); });
  open.add([&] { frame->open_report(); });
  // The data bar's tree page, at the size the viewer's data bar gives it.
  auto tree = std::make_unique<VDataTreeCtrl>();
  open.add([&] {
    tree->Create(frame->data_bar(), {11, 22, 176, 398}, 1001,
                 ui::ws::kVisible | ctl::tvs::kHasButtons | ctl::tvs::kHasLines);
    tree->SetRootNode(report->GetRoot());
    tree->SetRootNode(report->GetRoot());
    tree->RefreshItemTexts(static_cast<VDataTreeCtrl::Item>(
        ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0)));
  });
  paint();
  if (presenter) present.add([&] { presenter->present_all(); });
  Opened opened;
  opened.items = static_cast<size_t>(ui::send_message(tree->handle(), ctl::tvm::kGetCount, 0, 0));
  opened.frame = ui::window_rect(frame->handle());
  tree.reset();
  report.reset();
  frame.reset();
  ui::pump_pending();
  if (presenter) presenter->present_all();
  return opened;
}

// The least any display needs to show a frame once: a desktop window of its size on the same
// driver, made as the presenter makes one, its surface taken and every pixel written once from a
// picture of the same size. The window goes untimed, as the shown open's frame does.
// `surface` takes the part that makes the window and its surface, `write` the rest.
void ShowOnce(const plat::Rect& place, const plat::gfx::Bitmap& picture, Spent& surface_made,
              Spent& written) {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  surface_made.add([&] {
    window = SDL_CreateWindow("", place.left, place.top, place.width(), place.height(),
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE);
    if (!window) return;
    SDL_ShowWindow(window);
    surface = SDL_GetWindowSurface(window);
  });
  if (surface)
    written.add([&] {
      const int rows = std::min(surface->h, picture.size().cy);
      const size_t bytes = static_cast<size_t>(std::min(surface->w, picture.size().cx)) * 4;
      for (int y = 0; y < rows; ++y) {
        std::memcpy(
            static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch,
            picture.scanline(y), bytes);
      }
      SDL_UpdateWindowSurface(window);
    });
  if (window) SDL_DestroyWindow(window);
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
  Spent headless, shown, present, floor_surface, floor_written;
  size_t items = 0;
  std::shared_ptr<plat::gfx::Bitmap> picture;
  for (auto _ : state) {
    ui::set_desktop(kScreen, {0, 0, kScreen.right, kScreen.bottom - 30});
    Spent unused;
    items = OpenReport(file.path(), nullptr, headless, unused).items;
    const plat::Rect frame = OpenReport(file.path(), presenter.get(), shown, present).frame;
    // A headless open (not counted) comes between the shown open and the floor as one comes
    // before the shown open: the floor's desktop window meets the memory it is made in as the
    // shown open's does (the display library's blocks given back by the window before, other work
    // since).
    OpenReport(file.path(), nullptr, unused, unused);
    // The floor's picture is made once, at the frame's settled size, and filled again before
    // each showing, as the windows' pictures are painted just before theirs.
    const plat::Rect place = plat::present::desktop_place(frame, kScreen);
    if (!picture || picture->size() != place.size())
      picture = plat::gfx::Bitmap::create(place.size());
    picture->fill(plat::rgb(240, 240, 240));
    ShowOnce(place, *picture, floor_surface, floor_written);
  }
  ui::set_desktop(screen, work);
  const double n = static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(items);
  state.counters["headless_ms"] = headless.wall / n * 1e3;
  state.counters["shown_ms"] = (shown.wall + present.wall) / n * 1e3;
  state.counters["present_ms"] = present.wall / n * 1e3;
  state.counters["headless_cpu_ms"] = headless.cpu / n * 1e3;
  state.counters["shown_cpu_ms"] = (shown.cpu + present.cpu) / n * 1e3;
  state.counters["present_cpu_ms"] = present.cpu / n * 1e3;
  state.counters["ratio"] = (shown.wall + present.wall) / headless.wall;
  state.counters["cpu_ratio"] = (shown.cpu + present.cpu) / headless.cpu;
  const Spent floor{floor_surface.wall + floor_written.wall, floor_surface.cpu + floor_written.cpu};
  state.counters["floor_ms"] = floor.wall / n * 1e3;
  state.counters["floor_cpu_ms"] = floor.cpu / n * 1e3;
  state.counters["floor_surface_cpu_ms"] = floor_surface.cpu / n * 1e3;
  state.counters["floor_write_cpu_ms"] = floor_written.cpu / n * 1e3;
  state.counters["floor_ratio"] = (headless.cpu + floor.cpu) / headless.cpu;
  state.counters["above_floor_cpu_ms"] =
      (shown.cpu + present.cpu - headless.cpu - floor.cpu) / n * 1e3;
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
