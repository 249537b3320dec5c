// Repainting a graph pane of a full screen (1920x1080): 20 traces of 10,000 samples each under
// one root node with its time cursor, drawn whole (a new layout) and for one step of the
// playback clock (the cursor alone), with pens 1 and 3 pixels wide. Each figure stands beside a
// memset of the same surface measured in the same iterations. Goal: a full repaint inside one
// playback tick (20 ms), a cursor step within 2 ms; and with 100,000 samples a trace, a full
// repaint within 1.2 times that of 10,000, also when the window has just been scrolled or zoomed,
// and also for traces drawn as deviation bands; a graph of bands repainted within the tick as well.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

#include "bench/BenchSupport.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"

namespace {

constexpr int kTraces = 20;
constexpr int kSamples = 10000;
constexpr int kDenseSamples = 100000;
constexpr double kSeconds = 100.0;
constexpr plat::Rect kScreen{0, 0, 1920, 1080};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of this thread: on a core shared with another program, the time it runs.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

VUnit* Seconds() { return VUnitManager::Instance().FindUnit("s"); }

// A pane of the traces (each a sine of its own phase over 0..100 s, `samples` samples long) and
// the time cursor; with `band`, each sample has a deviation, drawn as a shaded band between
// deviation lines.
class GraphPane {
 public:
  explicit GraphPane(int32_t width, int samples = kSamples, bool band = false) {
    bench::SetUpProgram();
    surface_ = plat::gfx::Bitmap::create_filled({kScreen.right, kScreen.bottom}, 0xFFFFFF);
    dc_ = std::make_unique<plat::gfx::DeviceContext>(surface_);
    dc_->set_bk_color(0xFFFFFF);
    root_ = new VVisualRootNode("", 0);
    auto* graph = new VVisualGraphCache;
    root_->AddChild(graph);
    graph->Release();
    for (int k = 0; k < kTraces; ++k) {
      VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
      const VDouble period(kSeconds, Seconds());
      series->SetProperty("TimePeriod", "", &period);
      const VDouble frames(samples - 1);
      series->SetProperty("FrameRange", "", &frames);
      const double step = kSeconds / samples;
      for (int i = 0; i < samples; ++i) {
        series->AppendValue(
            std::make_unique<VDouble>(std::sin(i * step + k) * 10.0 + k),
            band ? std::make_unique<VDouble>(1.0 + 0.5 * std::cos(i * step * 3.0 + k)) : nullptr);
      }
      auto* trace = new VVisualGraphTrace(series.get(), nullptr, 0x101010u * (k % 12));
      graph->AddChild(trace);
      trace->Release();
      // A trace takes commands while its option flag is set.
      trace->SetOption(1);
      for (int32_t w = 1; w < width; ++w)
        trace->OnCommand(VVisualGraphTrace::kCommandIncreaseWidth, 0);
      trace->SetOption(0);
      series_[k] = series;
    }
    cursor_ = new VVisualTimeCursor;
    root_->AddCursor(cursor_);
    cursor_->Release();
    root_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0.0, kSeconds, Seconds()));
    const VUnit* value_unit = FirstTrace()->GetValueRange().GetUnit();
    root_->SetProperty(VVisualGraphTrace::kPropertyValueAxis,
                       VRange(-12.0, 32.0, const_cast<VUnit*>(value_unit)));
    FullRepaint();
  }
  ~GraphPane() { root_->Release(); }

  VVisualGraphTrace* FirstTrace() {
    return static_cast<VVisualGraphTrace*>(root_->ChildAt(0)->ChildAt(0));
  }
  void FullRepaint() {
    root_->Invalidate(VVisualArea::kStateLayout);
    root_->Paint(*dc_, kScreen);
  }
  void CursorStep() {
    time_ += 0.02;
    if (time_ > kSeconds) time_ = 0.0;
    root_->SetProperty(VVisualGraphTrace::kPropertyCurrentTime, VDouble(time_, Seconds()));
    root_->Paint(*dc_, kScreen);
  }
  // Shows the window [from, to] instead.
  void SetWindow(double from, double to) {
    root_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(from, to, Seconds()));
  }
  void Memset() {
    std::memset(surface_->data(), static_cast<int>(time_) & 0xFF, surface_->size_in_bytes());
    benchmark::DoNotOptimize(surface_->data());
  }

 private:
  std::shared_ptr<plat::gfx::Bitmap> surface_;
  std::unique_ptr<plat::gfx::DeviceContext> dc_;
  VVisualRootNode* root_ = nullptr;
  VVisualTimeCursor* cursor_ = nullptr;
  VRef<VDataTimeDoubles> series_[kTraces];
  double time_ = 0.0;
};

template <typename Step>
void Measure(benchmark::State& state, GraphPane& pane, Step step) {
  double measured = 0.0;
  double baseline = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    step();
    measured += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    pane.Memset();
    baseline += SecondsSince(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = measured / n * 1e3;
  state.counters["memset_ms"] = baseline / n * 1e3;
  state.counters["ratio_to_memset"] = baseline > 0 ? measured / baseline : 0;
}

void BM_GraphFullRepaint(benchmark::State& state) {
  GraphPane pane(static_cast<int32_t>(state.range(0)));
  Measure(state, pane, [&] { pane.FullRepaint(); });
}
BENCHMARK(BM_GraphFullRepaint)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_GraphCursorStep(benchmark::State& state) {
  GraphPane pane(static_cast<int32_t>(state.range(0)));
  Measure(state, pane, [&] { pane.CursorStep(); });
}
BENCHMARK(BM_GraphCursorStep)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The same graph with ten times the samples a trace (the same sines, sampled ten times as
// densely) repainted whole beside the graph of 10,000 samples in the same iterations, each
// iteration first moving both windows with `move` (when given): "vs_10k" is the dense repaint's
// time over the other's (aim: 1.2 or less), and "cpu_vs_10k" the same of the thread's processor
// time, which a core shared with another program leaves as it is.
void MeasureDenseRepaint(benchmark::State& state,
                         const std::function<void(GraphPane&, GraphPane&)>& move = {},
                         bool band = false) {
  const int32_t width = static_cast<int32_t>(state.range(0));
  GraphPane pane(width, kSamples, band);
  GraphPane dense(width, kDenseSamples, band);
  double measured = 0.0;
  double baseline = 0.0;
  double processor = 0.0;
  double processor_baseline = 0.0;
  for (auto _ : state) {
    if (move) move(dense, pane);
    const double before = ThreadSeconds();
    auto start = std::chrono::steady_clock::now();
    dense.FullRepaint();
    measured += SecondsSince(start);
    const double between = ThreadSeconds();
    start = std::chrono::steady_clock::now();
    pane.FullRepaint();
    baseline += SecondsSince(start);
    processor += between - before;
    processor_baseline += ThreadSeconds() - between;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = measured / n * 1e3;
  state.counters["ms_10k"] = baseline / n * 1e3;
  state.counters["vs_10k"] = baseline > 0 ? measured / baseline : 0;
  state.counters["cpu_vs_10k"] = processor_baseline > 0 ? processor / processor_baseline : 0;
}

void BM_GraphDenseRepaint(benchmark::State& state) { MeasureDenseRepaint(state); }
BENCHMARK(BM_GraphDenseRepaint)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The same, with the window moved before each repaint, so that no column keeps its samples: zoomed
// (the whole time range and all but its last second, in turn) or scrolled (a 90-second window
// moved on by 0.37 s, back to the start at the end).
void BM_GraphDenseRepaintNewWindow(benchmark::State& state) {
  const bool scroll = state.range(1) != 0;
  bool whole = false;
  double start_time = 0.0;
  MeasureDenseRepaint(state, [&](GraphPane& dense, GraphPane& pane) {
    if (scroll) {
      start_time += 0.37;
      if (start_time > kSeconds - 90.0) start_time = 0.0;
      dense.SetWindow(start_time, start_time + 90.0);
      pane.SetWindow(start_time, start_time + 90.0);
    } else {
      whole = !whole;
      const double seconds = whole ? kSeconds : kSeconds - 1.0;
      dense.SetWindow(0.0, seconds);
      pane.SetWindow(0.0, seconds);
    }
  });
}
BENCHMARK(BM_GraphDenseRepaintNewWindow)
    ->ArgNames({"pen", "scroll"})
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({1, 1})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond);

// Traces with a deviation at every sample, each drawn as its band between deviation lines,
// scrolled as above before each repaint.
void BM_GraphDenseBandRepaintScrolled(benchmark::State& state) {
  double start_time = 0.0;
  MeasureDenseRepaint(
      state,
      [&](GraphPane& dense, GraphPane& pane) {
        start_time += 0.37;
        if (start_time > kSeconds - 90.0) start_time = 0.0;
        dense.SetWindow(start_time, start_time + 90.0);
        pane.SetWindow(start_time, start_time + 90.0);
      },
      true);
}
BENCHMARK(BM_GraphDenseBandRepaintScrolled)->ArgName("pen")->Arg(1)->Unit(benchmark::kMillisecond);

// A graph of traces drawn as deviation bands beside the same graph of plain traces (the same
// sines without deviations), at 10,000 and 100,000 samples a trace, both scrolled as above before
// each repaint: "ms" is the band repaint's time (aim: well inside a 20 ms playback tick, under
// 10 ms), "cpu_ms" the thread's processor time for it (which a core shared with another program
// leaves as it is), and "vs_plain" and "cpu_vs_plain" each over the plain repaint's.
void BM_GraphBandRepaint(benchmark::State& state) {
  const int samples = static_cast<int>(state.range(0));
  GraphPane bands(1, samples, true);
  GraphPane plain(1, samples, false);
  double measured = 0.0;
  double baseline = 0.0;
  double processor = 0.0;
  double processor_baseline = 0.0;
  double start_time = 0.0;
  for (auto _ : state) {
    start_time += 0.37;
    if (start_time > kSeconds - 90.0) start_time = 0.0;
    bands.SetWindow(start_time, start_time + 90.0);
    plain.SetWindow(start_time, start_time + 90.0);
    const double before = ThreadSeconds();
    auto start = std::chrono::steady_clock::now();
    bands.FullRepaint();
    measured += SecondsSince(start);
    const double between = ThreadSeconds();
    start = std::chrono::steady_clock::now();
    plain.FullRepaint();
    baseline += SecondsSince(start);
    processor += between - before;
    processor_baseline += ThreadSeconds() - between;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = measured / n * 1e3;
  state.counters["cpu_ms"] = processor / n * 1e3;
  state.counters["plain_ms"] = baseline / n * 1e3;
  state.counters["vs_plain"] = baseline > 0 ? measured / baseline : 0;
  state.counters["cpu_vs_plain"] = processor_baseline > 0 ? processor / processor_baseline : 0;
}
BENCHMARK(BM_GraphBandRepaint)
    ->ArgName("samples")
    ->Arg(kSamples)
    ->Arg(kDenseSamples)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
