// Movie playback on one core: decoding 1080p frames and converting them to the drawing layer's
// 32-bit pixels, against a memcpy of the same number of picture bytes measured in the same
// iterations. The goal is playback at the clip's frame rate: the counter "playback_margin" is
// the frames decoded per second divided by the clip's rate, and must stay above 1.
//
// Two ways of reading: straight through (playing) and a jump to a frame far away each time
// (moving the report's clock while stopped), which decodes from the key frame before it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/media/MovieDecoder.h"
#include "platform/testkit/MovieClip.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kFrames = 50;
constexpr int32_t kRate = 25;

// The clip, written once per run into a temporary folder that goes at the end of the run.
struct Clip {
  std::string folder;
  std::string file;
  Clip() {
    folder = std::filesystem::temp_directory_path() / "bench-movie-XXXXXX";
    if (!::mkdtemp(folder.data())) std::abort();
    file = folder + "/walk-1080p.avi";
    plat::testkit::ClipSpec clip;
    clip.width = kWidth;
    clip.height = kHeight;
    clip.frames = kFrames;
    clip.rate = kRate;
    clip.key_frame_interval = 25;
    clip.textured = true;
    if (!plat::testkit::write_movie_clip(file, clip)) std::abort();
  }
  ~Clip() { std::filesystem::remove_all(folder); }
};

const std::string& ClipPath() {
  static const Clip clip;
  return clip.file;
}

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

// A memcpy of one decoded picture's bytes, from and to buffers of that size.
struct Baseline {
  std::vector<uint32_t> from = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0x00808080);
  std::vector<uint32_t> to = std::vector<uint32_t>(size_t(kWidth) * kHeight);
  void Copy() {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    from[0] ^= 1;
  }
};

void Report(benchmark::State& state, double frames, double measured_ns, double baseline_ns) {
  const double per_frame = measured_ns / frames;
  state.counters["ns_per_frame"] = per_frame;
  state.counters["baseline_ns_per_frame"] = baseline_ns / frames;
  state.counters["ratio"] = baseline_ns > 0 ? measured_ns / baseline_ns : 0;
  state.counters["playback_margin"] = (1e9 / per_frame) / kRate;
}

void BM_DecodeAndConvertPlaying(benchmark::State& state) {
  plat::media::MovieDecoder decoder;
  if (!decoder.open(ClipPath())) {
    state.SkipWithError(decoder.error().c_str());
    return;
  }
  Baseline baseline;
  double measured = 0, copied = 0, frames = 0;
  for (auto _ : state) {
    // From a jump to the start, then every frame in turn, as the movie plays.
    auto t0 = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < kFrames; ++i) {
      auto picture = decoder.read_frame(i);
      benchmark::DoNotOptimize(picture.get());
    }
    measured += Since(t0);
    t0 = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < kFrames; ++i) baseline.Copy();
    copied += Since(t0);
    frames += kFrames;
  }
  Report(state, frames, measured, copied);
}
BENCHMARK(BM_DecodeAndConvertPlaying)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAndConvertJumping(benchmark::State& state) {
  plat::media::MovieDecoder decoder;
  if (!decoder.open(ClipPath())) {
    state.SkipWithError(decoder.error().c_str());
    return;
  }
  Baseline baseline;
  // Frames far from each other and from their key frames.
  const int64_t order[] = {24, 3, 47, 20, 35, 10};
  double measured = 0, copied = 0, frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int64_t index : order) {
      auto picture = decoder.read_frame(index);
      benchmark::DoNotOptimize(picture.get());
    }
    measured += Since(t0);
    t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < std::size(order); ++i) baseline.Copy();
    copied += Since(t0);
    frames += static_cast<double>(std::size(order));
  }
  Report(state, frames, measured, copied);
}
BENCHMARK(BM_DecodeAndConvertJumping)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
