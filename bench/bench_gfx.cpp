// Drawing throughput on a full virtual screen (1920x1080): fills, lines and text, and the
// full-surface copy blit against a memcpy of the same bytes measured in the same iterations.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Screen.h"

namespace {

using plat::gfx::Bitmap;
using plat::gfx::DeviceContext;

// Measures drawing calls on an off-screen bitmap, white at first, that each benchmark creates for
// itself, so no drawing carries over between them. Pens, brushes, fonts and points are prepared
// before the loop. The work of one iteration, in pixels, points, glyphs or bytes, is multiplied by
// the iterations and reported as a rate, which the library divides by the measured time. The blit
// benchmark instead times its own steps with seconds_since.
std::shared_ptr<Bitmap> screen_surface() {
  return Bitmap::create_filled(plat::gfx::kScreenSize, 0xFFFFFF);
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Baseline: a plain loop storing one colour into every pixel.
void BM_FillBaselineLoop(benchmark::State& state) {
  auto bm = screen_surface();
  uint32_t c = 0;
  for (auto _ : state) {
    uint32_t* p = bm->data();
    size_t n = bm->size_in_bytes() / 4;
    for (size_t i = 0; i < n; ++i) p[i] = c;
    benchmark::DoNotOptimize(p);
    // Flips between 0 and 0xFFFFFF; as the surface starts white, each pass changes the pixels it
    // stores.
    c ^= 0x00FFFFFF;
  }
  state.counters["pixels/s"] = benchmark::Counter(
      double(bm->width()) * bm->height() * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillBaselineLoop);

void BM_FillRect(benchmark::State& state) {
  auto bm = screen_surface();
  DeviceContext dc(bm);
  uint32_t c = 0;
  for (auto _ : state) {
    dc.fill_solid_rect(bm->rect(), c);
    c ^= 0x00FFFFFF;
  }
  state.counters["pixels/s"] = benchmark::Counter(
      double(bm->width()) * bm->height() * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillRect);

void BM_FillRectXorHatched(benchmark::State& state) {
  auto bm = screen_surface();
  DeviceContext dc(bm);
  dc.set_rop2(plat::gfx::Rop2::XorPen);
  dc.select_pen(plat::gfx::Pen::null());
  dc.select_brush(plat::gfx::Brush::hatched(plat::gfx::Hatch::DiagonalCross, 0xFF8040));
  // In GDI, a rectangle drawn with a null pen ends one pixel short at the right and bottom, and
  // the extra 1 on each side makes up for that. XOR drawing cancels itself, so every second pass
  // restores the surface.
  for (auto _ : state) dc.rectangle({0, 0, bm->width() + 1, bm->height() + 1});
  state.counters["pixels/s"] = benchmark::Counter(
      double(bm->width()) * bm->height() * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillRectXorHatched);

// One-pixel lines in every direction; counts the pixels the lines cover.
void BM_Lines(benchmark::State& state) {
  auto bm = screen_surface();
  DeviceContext dc(bm);
  dc.select_pen(plat::gfx::Pen::solid(0x0000FF));
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> x(0, 1919), y(0, 1079);
  std::vector<plat::Point> pts(1024);
  double pixels = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    // A braced list is evaluated left to right, so x is drawn before y, and the fixed seed repeats
    // the same points with a given standard library.
    pts[i] = {x(rng), y(rng)};
    if (i > 0) {
      // A one-pixel line advances one pixel per step along its longer axis: from (0, 0) to (100,
      // 40) counts 100, leaving the shared end point to the next segment.
      pixels += std::max(std::abs(pts[i].x - pts[i - 1].x), std::abs(pts[i].y - pts[i - 1].y));
    }
  }
  for (auto _ : state) dc.polyline(pts);
  state.counters["pixels/s"] =
      benchmark::Counter(pixels * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Lines);

void BM_WideTrace(benchmark::State& state) {
  auto bm = screen_surface();
  DeviceContext dc(bm);
  dc.select_pen(plat::gfx::Pen::solid(0x0000FF, 3));
  std::vector<plat::Point> pts;
  // Gives 960 points, two columns apart, in a steep sawtooth between y = 340 and 739: i = 10 gives
  // 710, and i = 12 drops to 384.
  for (int32_t i = 0; i < 1920; i += 2) pts.push_back({i, 540 + (i * 37 % 400) - 200});
  for (auto _ : state) dc.polyline(pts);
  state.counters["points/s"] =
      benchmark::Counter(double(pts.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WideTrace);

void BM_Text(benchmark::State& state) {
  auto bm = screen_surface();
  DeviceContext dc(bm);
  dc.select_font(plat::gfx::Font::named("Arial", -13));
  dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  const char* line = "Left knee flexion 42.7 deg at 63% of the gait cycle (stride 5)";
  size_t glyphs = std::strlen(line);
  int32_t row = 0;
  for (auto _ : state) {
    dc.text_out({10, row}, line);
    // After row 1056 comes 1072 % 1060 = 12, so the text never starts below row 1056 of the 1080.
    row = (row + 16) % 1060;
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(double(glyphs) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Text);

// The copy blit and a memcpy of the same bytes, timed alternately in the same iterations; the
// "vs_memcpy" counter is blit time over memcpy time (the goal: at most 2).
void BM_BlitSrcCopyVsMemcpy(benchmark::State& state) {
  auto src = screen_surface();
  src->fill(0x336699);
  auto dst = screen_surface();
  DeviceContext dc(dst);
  std::vector<uint32_t> raw_dst(src->size_in_bytes() / 4);
  double blit = 0, copy = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::memcpy(raw_dst.data(), src->data(), src->size_in_bytes());
    benchmark::DoNotOptimize(raw_dst.data());
    copy += seconds_since(t0);
    auto t1 = std::chrono::steady_clock::now();
    dc.bit_blt({0, 0}, src->size(), *src, {0, 0}, plat::gfx::rop::SrcCopy);
    benchmark::DoNotOptimize(dst->data());
    double b = seconds_since(t1);
    blit += b;
    state.SetIterationTime(b);
  }
  state.counters["vs_memcpy"] = copy > 0 ? blit / copy : 0;
  state.counters["bytes/s"] = benchmark::Counter(double(src->size_in_bytes()) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
// Makes the library use the SetIterationTime values, so the memcpy in the loop counts towards
// neither the reported time nor bytes/s.
BENCHMARK(BM_BlitSrcCopyVsMemcpy)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
