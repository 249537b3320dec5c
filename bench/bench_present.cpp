// Presenting a window's picture on the screen: a full 1920x1080 frame and a 200x50 changed
// rectangle, each converted into a desktop window's surface and handed to the display, against a
// memcpy of the same pixels in the same iterations. Without a display named in the environment
// SDL's in-memory video driver stands in for the screen.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Screen.h"
#include "platform/present/Presenter.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Screen {
  SDL_Window* window = nullptr;
  Screen() {
    if (!plat::present::display_named()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // As the presenter: the display's own shared-memory images, not a 3-D texture per update.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    window = SDL_CreateWindow("bench", 0, 0, plat::gfx::kScreenSize.cx, plat::gfx::kScreenSize.cy,
                              SDL_WINDOW_BORDERLESS);
  }
  ~Screen() {
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

void present(benchmark::State& state, plat::Rect area) {
  static Screen screen;
  if (!screen.window) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(screen.window);
  if (!surface) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  auto picture = plat::gfx::Bitmap::create_filled(plat::gfx::kScreenSize, 0x00336699);
  std::vector<uint32_t> copy(static_cast<size_t>(area.width()) * area.height() * 1);
  std::vector<uint32_t> target(static_cast<size_t>(plat::gfx::kScreenSize.cx) *
                               plat::gfx::kScreenSize.cy);
  SDL_Rect rect{area.left, area.top, area.width(), area.height()};
  double present_ns = 0, memcpy_ns = 0;
  for (auto _ : state) {
    // The presenter takes the display's events between presents; so does the benchmark.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto t0 = Clock::now();
    // The area's part of the picture written whole into the area's part of the surface.
    plat::present::update_screen(*picture, area.top_left(),
                                 static_cast<uint8_t*>(surface->pixels) +
                                     static_cast<size_t>(area.top) * surface->pitch +
                                     static_cast<size_t>(area.left) * 4,
                                 surface->pitch, surface->format->format, area.size(), true);
    SDL_UpdateWindowSurfaceRects(screen.window, &rect, 1);
    auto t1 = Clock::now();
    // Baseline: the same rows copied as they lie.
    for (int32_t y = area.top; y < area.bottom; ++y) {
      std::memcpy(target.data() + static_cast<size_t>(y) * plat::gfx::kScreenSize.cx + area.left,
                  picture->scanline(y) + area.left, static_cast<size_t>(area.width()) * 4);
    }
    benchmark::DoNotOptimize(target.data());
    auto t2 = Clock::now();
    present_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    memcpy_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["present_us"] = present_ns / n / 1000;
  state.counters["memcpy_us"] = memcpy_ns / n / 1000;
  state.counters["ratio"] = memcpy_ns > 0 ? present_ns / memcpy_ns : 0;
  state.counters["pixel_format"] = surface->format->format == SDL_PIXELFORMAT_XBGR8888 ? 0 : 1;
}

void BM_PresentFullFrame(benchmark::State& state) {
  present(state, plat::Rect{0, 0, plat::gfx::kScreenSize.cx, plat::gfx::kScreenSize.cy});
}
BENCHMARK(BM_PresentFullFrame)->Unit(benchmark::kMicrosecond);

void BM_PresentDirtyRectangle(benchmark::State& state) {
  present(state, plat::Rect{600, 400, 800, 450});
}
BENCHMARK(BM_PresentDirtyRectangle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
