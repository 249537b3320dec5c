// Importing a C3D trial into a report: the program's own import (VInterfaceFileC3D building the
// trial's folders and filling its series) beside the reader alone over the same file, a receiver
// that takes whole frames and only counts them, timed in the same iteration. "ratio" is import
// time over reader time (wall clock), "cpu_ratio" the same in this thread's processor time. The
// files:
// - the synthetic trial of 200 markers x 60,000 frames with 16 analogue channels at 1 kHz (about
//   230 MB);
// - the public samples of the project's test data: the largest (a gait trial, 171 points, 60
//   analogue samples a frame, one plate), TYPE-2a and TYPE-4a (one plate described as type 2 and
//   as type 4, 20 channels at 16 samples a frame), TYPE-3 (two plates of type 2 and two of type
//   3) and Walking_Hybrid_1_1 (two type-3 plates);
// - two trials of many channels and plates written here as a force-plate laboratory writes them
//   (integer samples with their scales): 128 channels, 112 of them on 14 type-3 plates, and 34
//   channels, 18 of them on three type-2 plates whose moments are declared in newton metres (so
//   that the import checks their unit), each with 16 EMG channels, 40 markers and 600 frames at
//   100 Hz with ten analogue samples a frame.
// Aim: 3 or less on every file. The allocator runs as in the programs. The first import of each
// file, which also pays for taking its memory from the system afresh, is left out of the ratio
// and shown as "first_import_ms".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/C3DSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VInterfaceFileC3D.h"
#include "fileio/VInterfaceList.h"
#include "fileio/tests/C3DTestWriter.h"
#include "foundation/PathUtilities.h"

namespace {

using namespace bench::c3d;

// A trial of `plates` force plates of the type (3: eight channels each; 2: six, moments in
// newton metres) and 16 EMG channels beside them, as a laboratory's system writes it: integer
// samples, each channel with its scale, 40 markers in millimetres, 600 frames at 100 Hz, ten
// analogue samples a frame. The feet stand on the plates by turns, from frame 100 to 500.
class PlateTrial {
 public:
  PlateTrial(const std::string& stem, int plates, int type) {
    constexpr int kMarkers = 40;
    constexpr int kEmg = 16;
    constexpr int kFrames = 600;
    constexpr int kPerFrame = 10;
    const int per_plate = type == 3 ? 8 : 6;
    const int channels = plates * per_plate + kEmg;
    c3dtest::C3DTestWriter w;
    w.floatData = false;
    w.scale = 0.1f;
    w.frameRate = 100.0f;
    w.analogSamplesPerFrame = kPerFrame;
    w.AddGroup("POINT");
    w.AddGroup("ANALOG");
    w.AddGroup("FORCE_PLATFORM");
    w.AddInts("POINT", "USED", {kMarkers});
    w.AddFloats("POINT", "RATE", {100.0f});
    w.AddFloats("POINT", "SCALE", {0.1f});
    w.AddStrings("POINT", "UNITS", {"mm"});
    std::vector<std::string> markers;
    for (int m = 0; m < kMarkers; ++m) markers.push_back("M" + std::to_string(m + 1));
    w.AddStrings("POINT", "LABELS", markers);
    w.AddInts("ANALOG", "USED", {static_cast<int16_t>(channels)});
    w.AddFloats("ANALOG", "RATE", {100.0f * kPerFrame});
    w.AddFloats("ANALOG", "GEN_SCALE", {1.0f});
    std::vector<std::string> labels, units;
    std::vector<float> scales;
    std::vector<int16_t> offsets;
    std::vector<int16_t> plate_channels;
    for (int p = 0; p < plates; ++p) {
      for (int c = 0; c < per_plate; ++c) {
        labels.push_back("FP" + std::to_string(p + 1) + "_" + std::to_string(c + 1));
        const bool moment = type == 2 && c >= 3;
        units.push_back(moment ? "Nm" : "N");
        scales.push_back(moment ? 0.01f : 0.1f);
        offsets.push_back(0);
        plate_channels.push_back(static_cast<int16_t>(p * per_plate + c + 1));
      }
    }
    for (int e = 0; e < kEmg; ++e) {
      labels.push_back("EMG" + std::to_string(e + 1));
      units.push_back("V");
      scales.push_back(0.0001f);
      offsets.push_back(0);
    }
    w.AddStrings("ANALOG", "LABELS", labels);
    w.AddStrings("ANALOG", "UNITS", units);
    w.AddFloats("ANALOG", "SCALE", scales);
    w.AddInts("ANALOG", "OFFSET", offsets);
    w.AddInts("FORCE_PLATFORM", "USED", {static_cast<int16_t>(plates)});
    w.AddInts("FORCE_PLATFORM", "TYPE", std::vector<int16_t>(plates, static_cast<int16_t>(type)));
    w.AddInts("FORCE_PLATFORM", "ZERO", {1, 10});
    w.AddInts("FORCE_PLATFORM", "CHANNEL", plate_channels,
              {static_cast<uint8_t>(per_plate), static_cast<uint8_t>(plates)});
    std::vector<float> corners, origins;
    for (int p = 0; p < plates; ++p) {
      // Plates of 400 x 600 mm side by side along the walkway.
      const float x = 500.0f * p;
      for (float c : {x + 400, 600.f, 0.f, x, 600.f, 0.f, x, 0.f, 0.f, x + 400, 0.f, 0.f})
        corners.push_back(c);
      for (float o : {type == 3 ? 120.0f : 0.0f, type == 3 ? 200.0f : 0.0f, -40.0f})
        origins.push_back(o);
    }
    w.AddFloats("FORCE_PLATFORM", "CORNERS", corners, {3, 4, static_cast<uint8_t>(plates)});
    w.AddFloats("FORCE_PLATFORM", "ORIGIN", origins, {3, static_cast<uint8_t>(plates)});

    std::vector<c3dtest::PointSample> points(kMarkers);
    std::vector<float> analog(static_cast<size_t>(channels) * kPerFrame);
    for (int f = 0; f < kFrames; ++f) {
      for (int m = 0; m < kMarkers; ++m) {
        points[static_cast<size_t>(m)] = {static_cast<float>(m * 10 + f), static_cast<float>(m),
                                          900.0f + static_cast<float>(m), 2};
      }
      for (int s = 0; s < kPerFrame; ++s) {
        const double t = (f * kPerFrame + s) / (100.0 * kPerFrame);
        float* sample = analog.data() + static_cast<size_t>(s) * channels;
        for (int p = 0; p < plates; ++p) {
          // A foot on the plate for 0.8 s of each 1.6 s, the plates taking turns.
          const double phase = std::fmod(t + 0.4 * p, 1.6);
          const double load = f >= 100 && f < 500 && phase < 0.8 ? std::sin(phase / 0.8 * M_PI) : 0;
          float* channel = sample + p * per_plate;
          if (type == 3) {
            for (int c = 0; c < 4; ++c)
              channel[c] = static_cast<float>(load * 20.0 * (c % 2 ? -1 : 1));
            for (int c = 4; c < 8; ++c) channel[c] = static_cast<float>(load * 1500.0 + c);
          } else {
            channel[0] = static_cast<float>(load * 40.0);
            channel[1] = static_cast<float>(load * -60.0);
            channel[2] = static_cast<float>(load * 7000.0);
            // Moments that put the force 5 cm off the plate's centre, in newton metres.
            channel[3] = static_cast<float>(load * 700.0 * 0.05 * 100.0);
            channel[4] = static_cast<float>(load * -700.0 * 0.05 * 100.0);
            channel[5] = static_cast<float>(load * 300.0);
          }
          // The sensors' noise of a count or two, unloaded too.
          for (int c = 0; c < per_plate; ++c)
            channel[c] += static_cast<float>((f * 31 + s * 17 + p * 7 + c * 3) % 5 - 2);
        }
        for (int e = 0; e < kEmg; ++e) {
          sample[plates * per_plate + e] = static_cast<float>(3000.0 * std::sin(40.0 * t + e));
        }
      }
      // The writer rounds the samples of an integer file: they are given as the file's words.
      w.AddFrame(points, analog);
    }
    path_ = "/tmp/" + stem + "_" + std::to_string(::getpid()) + ".c3d";
    std::ofstream(path_, std::ios::binary) << w.Write();
  }
  ~PlateTrial() { std::remove(path_.c_str()); }
  PlateTrial(const PlateTrial&) = delete;
  PlateTrial& operator=(const PlateTrial&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Imports the file as the program does into a trial folder named after it; the folder is let go
// outside the time measured.
Timing Import(const std::string& path, VRef<VTreeNode>& trial) {
  trial = MakeRef<VTreeNode>(GetFileNamePart(path), 1);
  const Stopwatch watch;
  auto importer = std::make_unique<VInterfaceFileC3D>();
  importer->SetPath(path);
  VOperationDataLoad operation(trial.get(), std::move(importer));
  operation.Redo();
  const Timing took = watch.Elapsed();
  if (operation.GetResult() == 0) std::abort();
  return took;
}

void RunImport(benchmark::State& state, const std::string& path, bool synthetic) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  VInterfaceList::Instance();
  double reader_seconds = 0.0, import_seconds = 0.0, reader_cpu = 0.0, import_cpu = 0.0;
  double first_import = -1.0;
  double counted = 0.0;
  std::vector<double> ratios;
  for (auto _ : state) {
    const Timing reader = ReaderRead<FrameSummingReceiver>(path, synthetic);
    VRef<VTreeNode> trial;
    const Timing import = Import(path, trial);
    state.PauseTiming();
    trial.reset();
    state.ResumeTiming();
    // The first import of the file takes its memory fresh from the system; it is reported apart.
    if (first_import < 0.0) {
      first_import = import.wall;
      if (state.max_iterations > 1) continue;
    }
    ++counted;
    reader_seconds += reader.wall;
    reader_cpu += reader.cpu;
    import_seconds += import.wall;
    import_cpu += import.cpu;
    ratios.push_back(import.wall / reader.wall);
  }
  state.counters["first_import_ms"] = first_import * 1e3;
  state.counters["import_ms"] = import_seconds * 1e3 / std::max(counted, 1.0);
  state.counters["ratio"] = import_seconds / reader_seconds;
  state.counters["cpu_ratio"] = import_cpu / reader_cpu;
  bench::ReportPairedRatios(state, std::move(ratios));
}

std::string Sample(const std::string& name) {
  return std::string(KORVATH_BENCH_TESTDATA) + "/c3d/" + name;
}

void BM_C3DImport_LongTrial(benchmark::State& state) { RunImport(state, Trial().path(), true); }

void BM_C3DImport_Sample(benchmark::State& state, const std::string& name) {
  RunImport(state, Sample(name), false);
}

void BM_C3DImport_Plates128(benchmark::State& state) {
  static const PlateTrial trial("bench_plates128", 14, 3);
  RunImport(state, trial.path(), false);
}

void BM_C3DImport_Plates34(benchmark::State& state) {
  static const PlateTrial trial("bench_plates34", 3, 2);
  RunImport(state, trial.path(), false);
}

BENCHMARK(BM_C3DImport_LongTrial)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_C3DImport_Sample, GaitTrial, "CGM24_Walking01.c3d")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_C3DImport_Sample, Type2a, "TYPE-2a.c3d")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_C3DImport_Sample, Type4a, "TYPE-4a.c3d")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_C3DImport_Sample, Type3, "TYPE-3.c3d")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_C3DImport_Sample, Hybrid, "Walking_Hybrid_1_1.c3d")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_C3DImport_Plates128)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_C3DImport_Plates34)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) { return bench::RunReportBenchmarks(argc, argv); }
