// Averaging trials (Data > Average...): ten imported copies of the public gait trial, left as the
// import leaves them (the cycles it shows; kinetic data count only in cycles a plate nominated),
// each given eight analogue channels at ten samples a frame (its own analogue channels all belong
// to force plates), averaged into one averaged folder at 51 points, with and without the
// analogue data, beside the floor of any average: each source series' values interpolated at
// each of the average's points of the cycles the average takes, the series' context and cycle
// found once, timed in the same iteration. "ratio" is the average's time over the floor's. Aim:
// 1.5 or less with the analogue data. The allocator runs as in the programs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ImportSupport.h"
#include "bench/ReportSupport.h"
#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "fileio/VInterfaceList.h"
#include "units/VUnitManager.h"

namespace {

constexpr int kTrials = 10;
constexpr uint32_t kPoints = 51;

constexpr int kChannels = 8;
constexpr int kSamplesPerFrame = 10;

// Analogue signals as a trial's EMG channels hold them: `kChannels` channels sampled
// `kSamplesPerFrame` times a frame over the trial's time, in its analogue folder.
void AddAnalogueChannels(VTreeNode& trial) {
  VDataTimeSeries* marker = nullptr;
  std::vector<VTreeNode*> folders = {&trial};
  for (size_t f = 0; f < folders.size() && !marker; ++f) {
    for (int32_t i = 0; i < folders[f]->GetDataCount() && !marker; ++i)
      marker = dynamic_cast<VDataTimeSeries*>(folders[f]->GetData(i));
    for (int32_t i = 0; i < folders[f]->GetChildCount(); ++i)
      folders.push_back(folders[f]->GetChild(i));
  }
  if (!marker) std::abort();
  VRef<VTreeNode> folder = MakeRef<VTreeNode>(element_type::kAnalogueData);
  trial.AddChild(folder.get(), true);
  const VRange time = marker->GetRange();
  const int32_t samples = marker->GetValueCount() * kSamplesPerFrame;
  const VRange sample_range(0, samples - 1);
  VUnit* volts = VUnitManager::Instance().FindUnit("V");
  for (int c = 0; c < kChannels; ++c) {
    VRef<VDataTimeDoubles> channel = MakeRef<VDataTimeDoubles>();
    channel->SetName("EMG" + std::to_string(c + 1));
    channel->SetContextName(c % 2 == 0 ? "Right" : "Left");
    channel->SetProperty("TimePeriod", {}, &time);
    channel->SetProperty("FrameRange", {}, &sample_range);
    std::vector<double> values(static_cast<size_t>(samples));
    for (int32_t k = 0; k < samples; ++k) values[static_cast<size_t>(k)] = std::sin(0.01 * k + c);
    channel->StoreSamples(0, values.data(), values.size(), volts);
    channel->SetPopulation(1);
    folder->AddData(channel.get());
  }
}

bench::ImportedTrials& Trials() {
  static bench::ImportedTrials trials(bench::GaitTrialPath(), kTrials);
  static const bool with_channels = [] {
    for (VTreeNode* trial : trials.trials()) AddAnalogueChannels(*trial);
    return true;
  }();
  (void)with_channels;
  return trials;
}

// The kinds the Average dialog offers, with or without the analogue data.
std::vector<uint32_t> Kinds(bool analogue) {
  std::vector<uint32_t> kinds = {element_type::kAngles,  element_type::kForces,
                                 element_type::kMoments, element_type::kPowers,
                                 element_type::kScalars, element_type::kAnalysis};
  if (analogue) kinds.push_back(element_type::kAnalogueData);
  return kinds;
}

// The floor: each series of an averaged kind interpolated at every point of the cycle that the
// average takes (its context's first cycle shown, or nominated for kinetic data).
size_t AskEveryPoint(VTreeNode& folder, const std::vector<uint32_t>& kinds) {
  size_t asked = 0;
  bool averaged_kind = false;
  for (uint32_t kind : kinds) averaged_kind |= folder.GetElementType() == kind;
  if (averaged_kind) {
    for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
      auto* series = dynamic_cast<VDataTimeSeries*>(folder.GetData(i));
      VEventContext* context = series ? series->GetEventContext() : nullptr;
      if (!context) continue;
      const int32_t mask =
          series->IsKineticData() ? VEventContext::kExcludedMask : VEventContext::kHiddenMask;
      for (int32_t n = 0; n < context->GetCycleCount(); ++n) {
        if (!context->IsCycleIncluded(n, mask)) continue;
        const VRange range = context->GetCycleRange(n, false);
        if (!range.IsSet()) break;
        const double start = range.GetMinimum();
        const double length = range.GetMaximum() - start;
        for (uint32_t p = 0; p < kPoints; ++p) {
          const double percent = p * 100.0 / (kPoints - 1);
          const VType& value =
              series->InterpolatedValueAtTime(start + length * percent * 0.01, false);
          benchmark::DoNotOptimize(&value);
          ++asked;
        }
        break;
      }
    }
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    VTreeNode* child = folder.GetChild(i);
    if (child->GetElementType() == element_type::kAveraged) continue;
    asked += AskEveryPoint(*child, kinds);
  }
  return asked;
}

void BM_Average(benchmark::State& state) {
  bench::SetUpProgram();
  VDataClassRegistry::Instance();
  VInterfaceList::Instance();
  const bool analogue = state.range(0) != 0;
  bench::ImportedTrials& trials = Trials();
  const std::vector<uint32_t> kinds = Kinds(analogue);
  double average_seconds = 0.0, floor_seconds = 0.0;
  size_t points_asked = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    size_t asked = 0;
    for (VTreeNode* trial : trials.trials()) asked += AskEveryPoint(*trial, kinds);
    floor_seconds += bench::Seconds(start);
    if (asked == 0) state.SkipWithError("nothing to average");
    points_asked = asked;

    VRef<VTreeNodeAveraged> averaged = MakeRef<VTreeNodeAveraged>("AvgAll");
    trials.root().AddChild(averaged.get(), true);
    for (uint32_t kind : Kinds(true)) {
      const bool wanted = std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
      averaged->SetKindAveraged(kind, wanted ? 1 : 0);
    }
    averaged->SetPointCount(kPoints);
    start = std::chrono::steady_clock::now();
    for (VTreeNode* trial : trials.trials()) averaged->AddSourceTrial(*trial, kPoints, true);
    average_seconds += bench::Seconds(start);
    state.PauseTiming();
    trials.root().RemoveChild(averaged.get());
    averaged.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["average_ms"] = average_seconds / n * 1e3;
  state.counters["floor_ms"] = floor_seconds / n * 1e3;
  state.counters["points"] = static_cast<double>(points_asked);
  state.counters["ratio"] = average_seconds / floor_seconds;
}
BENCHMARK(BM_Average)->ArgName("analogue")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunReportBenchmarks(argc, argv); }
