#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "drawing/VGraphTraceSamples.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const plat::Point kBreak = VGraphTraceSamples::kBreak;

std::vector<plat::Point> Built(int32_t count) {
  auto buffer = VGraphTraceSamples::PointBuffer();
  return {buffer.begin(), buffer.begin() + count};
}

// Samples at one per second from time 0, drawn into (0, 0, width, height) with the value axis
// 0..10 over the rectangle's height.
VGraphTraceSamples Samples(std::vector<double> values, int32_t width, int32_t height,
                           std::vector<double> deviations = {}) {
  VGraphTraceSamples samples;
  const double last = static_cast<double>(values.size() - 1);
  samples.SetSamples(std::move(values), std::move(deviations), VGraphSpan::Of(0.0, last), 1.0);
  samples.SetRect({0, 0, width, height});
  samples.SetValueAxis(VGraphSpan::Of(0.0, 10.0));
  return samples;
}

// The points of a build where samples outnumber columns, taken sample by sample: each column's
// highest and lowest point, closed by the next column's first sample; with a break counter, a gap
// closes the column it interrupts with a break (never first, never twice) and the next sample opens
// a new one. A deviation line (multiplier +1 or -1) moves each value by its deviation.
std::vector<plat::Point> Walked(const VGraphTraceSamples& samples, int32_t multiplier,
                                const VGraphSpan& window, int32_t* breaks,
                                std::optional<std::pair<int32_t, int32_t>> band = std::nullopt) {
  const plat::Rect rect = samples.GetRect();
  const int32_t width = rect.right - rect.left;
  const VGraphSpan& range = samples.GetTimeRange();
  const double rate = samples.GetRate();
  EXPECT_LE(width / window.Width(), rate) << "the walk of many samples a column";
  int32_t first_column = rect.left;
  int32_t last_column = rect.right - 1;
  if (band) {
    first_column = std::max(first_column, band->first);
    last_column = std::min(last_column, band->second);
  }
  const auto column_time = [&](int32_t column) {
    const double t =
        static_cast<double>(column - rect.left) / width * window.Width() + window.minimum;
    return std::clamp(t, range.minimum, range.maximum);
  };
  const auto index = [](double position) {
    if (std::isnan(position)) return int64_t{-1};
    return static_cast<int64_t>(std::clamp(position, -1e15, 1e15));
  };
  const std::vector<double>& values = samples.GetValues();
  const std::vector<double>& deviations = samples.GetDeviations();
  const int64_t count = static_cast<int64_t>(values.size());
  double p = (column_time(first_column) - range.minimum) * rate;
  while (index(p) < count && std::isnan(samples.ValueAt(index(p)))) p += 1.0;
  if (index(p) >= count) return {};
  const int64_t first = index(p);
  const int64_t last =
      std::min(index((column_time(last_column) - range.minimum) * rate), count - 1);
  const auto y_of = [&](int64_t i) {
    double v = values[static_cast<size_t>(i)];
    if (multiplier != 0 && !deviations.empty())
      v += multiplier * deviations[static_cast<size_t>(i)];
    return samples.ValueToY(v);
  };
  const auto x_of = [&](int64_t i) {
    return samples.TimeToX(range.minimum + static_cast<double>(i) / rate, window);
  };
  std::vector<plat::Point> points;
  int32_t column = x_of(first);
  int32_t highest = y_of(first);
  int32_t lowest = highest;
  bool restart = false;
  for (int64_t i = first; i <= last + 1 && i < count; ++i) {
    if (points.size() + 3 > static_cast<size_t>(VGraphTraceSamples::kBufferSize)) break;
    if (std::isnan(values[static_cast<size_t>(i)])) {
      if (!restart && breaks && points.size() > 1 && points.back() != kBreak) {
        points.push_back({column, std::max(highest, lowest)});
        points.push_back({column, std::min(highest, lowest)});
        points.push_back(kBreak);
        ++*breaks;
        restart = true;
      }
      continue;
    }
    const int32_t x = x_of(i);
    const int32_t y = y_of(i);
    if (restart || x != column) {
      if (!restart) {
        points.push_back({column, highest});
        points.push_back({column, lowest});
      }
      restart = false;
      column = x;
      highest = lowest = y;
      continue;
    }
    highest = std::max(highest, y);
    lowest = std::min(lowest, y);
  }
  return points;
}

TEST(GraphTraceDrawingTest, Sample_OneValuePerFrameOfTheTimeRange) {
  // 0 to 1 s at 100 frames per second: frames 0 to 100.
  VGraphTraceSamples samples;
  std::vector<int32_t> asked;
  samples.Sample(VGraphSpan::Of(0.0, 1.0), 100.0, 0.0, true, [&](int32_t frame, bool deviation) {
    if (!deviation) asked.push_back(frame);
    if (frame == 50) return kNaN;
    return deviation ? (frame == 10 ? -3.0 : kNaN) : frame * 0.1;
  });
  ASSERT_EQ(samples.GetValues().size(), 101u);
  EXPECT_EQ(asked.front(), 0);
  EXPECT_EQ(asked.back(), 100);
  EXPECT_DOUBLE_EQ(samples.GetRate(), 100.0);
  EXPECT_TRUE(std::isnan(samples.GetValues()[50]));
  EXPECT_TRUE(std::isnan(samples.GetDeviations()[50]));
  EXPECT_DOUBLE_EQ(samples.GetDeviations()[10], 3.0);  // taken absolute
  EXPECT_DOUBLE_EQ(samples.GetDeviations()[11], 0.0);  // no deviation counts as none
  EXPECT_DOUBLE_EQ(samples.GetValueRange().minimum, 0.0);
  EXPECT_DOUBLE_EQ(samples.GetValueRange().maximum, 10.0);
  EXPECT_DOUBLE_EQ(samples.GetBandRange().minimum, -2.0);  // 1.0 - 3.0
  EXPECT_DOUBLE_EQ(samples.GetBandRange().maximum, 10.0);
  EXPECT_FALSE(samples.IsBoolean());

  // An offset unit shifts the frame numbers; a reversed range leaves no samples.
  VGraphTraceSamples::Frames frames =
      VGraphTraceSamples::FramesOf(VGraphSpan::Of(0.5, 1.0), 10.0, -1.0);
  EXPECT_EQ(frames.first, 15);
  EXPECT_EQ(frames.last, 20);
  samples.Sample(VGraphSpan::Of(1.0, 0.0), 100.0, 0.0, false, [](int32_t, bool) { return 1.0; });
  EXPECT_TRUE(samples.GetValues().empty());
  EXPECT_FALSE(samples.GetValueRange().set);
  EXPECT_EQ(samples.BuildPoints(0, VGraphSpan::Of(0.0, 1.0), nullptr), 0);
}

TEST(GraphTraceDrawingTest, Points_OnePerSampleBreakAtGapsButNeverFirstOrTwice) {
  // Ten pixels per second: a point per sample at x = 10 i, y = 100 - 10 v.
  VGraphTraceSamples samples = Samples({kNaN, 1, 2, kNaN, kNaN, 3, 4}, 60, 100);
  const VGraphSpan window = VGraphSpan::Of(0.0, 6.0);
  int32_t breaks = 0;
  int32_t n = samples.BuildPoints(0, window, &breaks);
  EXPECT_EQ(Built(n), (std::vector<plat::Point>{{10, 90}, {20, 80}, kBreak, {50, 70}, {60, 60}}));
  EXPECT_EQ(breaks, 1);

  // Without a break counter the gap is only left out.
  n = samples.BuildPoints(0, window, nullptr);
  EXPECT_EQ(Built(n), (std::vector<plat::Point>{{10, 90}, {20, 80}, {50, 70}, {60, 60}}));
}

TEST(GraphTraceDrawingTest, Points_DenseSamplesKeepEachColumnsHighestAndLowest) {
  // Seven seconds over four pixels: samples share columns 0, 0, 1, 1, 2, 2, 3; the value 0 lies on
  // the last row inside, 9.
  VGraphTraceSamples samples = Samples({0, 5, 1, 3, 2, 4, 6, 0}, 4, 10);
  const VGraphSpan window = VGraphSpan::Of(0.0, 7.0);
  int32_t breaks = 0;
  int32_t n = samples.BuildPoints(0, window, &breaks);
  EXPECT_EQ(Built(n), (std::vector<plat::Point>{{0, 9}, {0, 5}, {1, 9}, {1, 7}, {2, 8}, {2, 6}}));
  EXPECT_EQ(breaks, 0);

  // A gap closes the column, breaks, and the next valid sample starts a new column.
  samples = Samples({0, 5, 1, 3, kNaN, 4, 6, 0}, 4, 10);
  n = samples.BuildPoints(0, window, &breaks);
  EXPECT_EQ(Built(n),
            (std::vector<plat::Point>{{0, 9}, {0, 5}, {1, 9}, {1, 7}, kBreak, {2, 6}, {2, 6}}));
  EXPECT_EQ(breaks, 1);
}

// Where samples outnumber columns the curve's points come from each column's extremes, found a
// column at a time and kept for the next build of the same window; they must be the points of the
// sample by sample walk on every kind of trace, window and band of columns, and again after the
// samples change.
TEST(GraphTraceDrawingTest, Points_DenseColumnsMatchTheSampleWalk) {
  struct Trace {
    const char* name;
    double (*value)(int64_t i);
  };
  const Trace traces[] = {
      {"sine", [](int64_t i) { return 5.0 + 4.5 * std::sin(static_cast<double>(i) * 0.003); }},
      {"fast sine", [](int64_t i) { return 5.0 + 6.0 * std::sin(static_cast<double>(i) * 0.7); }},
      {"noise",
       [](int64_t i) {
         return static_cast<double>((static_cast<uint64_t>(i) * 2654435761u) % 1000) / 100.0;
       }},
      {"steps", [](int64_t i) { return static_cast<double>((i / 37) % 5) * 2.5; }},
      {"constant", [](int64_t) { return 3.25; }},
      {"signed zeros", [](int64_t i) { return i % 3 == 0 ? -0.0 : (i % 3 == 1 ? 0.0 : 1e-300); }},
      {"far outside", [](int64_t i) { return (i % 7 == 0 ? 1e12 : -1e12) * (i % 2 ? 1 : -1); }},
      {"spike", [](int64_t i) { return i == 4321 ? 9.5 : 1.0; }},
  };
  struct View {
    VGraphSpan window;
    plat::Rect rect;
    VGraphSpan axis;
  };
  const View views[] = {
      {VGraphSpan::Of(0.0, 9999.0), {0, 0, 640, 200}, VGraphSpan::Of(0.0, 10.0)},
      {VGraphSpan::Of(1234.5, 7000.25), {17, 5, 1217, 405}, VGraphSpan::Of(-2.0, 12.0)},
      {VGraphSpan::Of(-500.0, 4000.0), {0, 0, 333, 99}, VGraphSpan::Of(10.0, 0.0)},  // upside down
      {VGraphSpan::Of(9000.0, 12000.0), {3, 0, 101, 50}, VGraphSpan::Of(0.0, 10.0)},
  };
  constexpr int64_t kCount = 10000;
  const auto points = [](VGraphTraceSamples& samples, int32_t multiplier, const VGraphSpan& w) {
    return Built(samples.BuildPoints(multiplier, w, nullptr));
  };
  for (const Trace& trace : traces) {
    std::vector<double> values(kCount);
    for (int64_t i = 0; i < kCount; ++i) values[static_cast<size_t>(i)] = trace.value(i);
    for (const View& view : views) {
      SCOPED_TRACE(std::string(trace.name) + " in [" + std::to_string(view.window.minimum) + ", " +
                   std::to_string(view.window.maximum) + "]");
      VGraphTraceSamples samples;
      samples.SetSamples(values, std::vector<double>(kCount, 0.0),
                         VGraphSpan::Of(0.0, static_cast<double>(kCount - 1)), 1.0);
      samples.SetRect(view.rect);
      samples.SetValueAxis(view.axis);
      const std::vector<plat::Point> walk = Walked(samples, 0, view.window, nullptr);
      ASSERT_GT(walk.size(), 2u);
      EXPECT_EQ(points(samples, 0, view.window), walk);
      EXPECT_EQ(points(samples, 0, view.window), walk) << "built again from what was kept";

      // A band of columns builds the walk's points over its own columns.
      const int32_t middle = (view.rect.left + view.rect.right) / 2;
      samples.SetColumnLimit(middle - 20, middle + 20);
      const std::vector<plat::Point> band_walk =
          Walked(samples, 0, view.window, nullptr, std::pair(middle - 20, middle + 20));
      EXPECT_EQ(points(samples, 0, view.window), band_walk);
      samples.ClearColumnLimit();
      EXPECT_EQ(points(samples, 0, view.window), walk);

      // New samples of the same count are never drawn with the old ones' extremes.
      std::vector<double> raised = values;
      for (double& v : raised) v += 1.5;
      samples.SetSamples(raised, std::vector<double>(kCount, 0.0),
                         VGraphSpan::Of(0.0, static_cast<double>(kCount - 1)), 1.0);
      const std::vector<plat::Point> raised_walk = Walked(samples, 0, view.window, nullptr);
      EXPECT_EQ(points(samples, 0, view.window), raised_walk);
      samples.Sample(VGraphSpan::Of(0.0, static_cast<double>(kCount - 1)), 1.0, 0.0, false,
                     [&values](int32_t frame, bool) { return values[static_cast<size_t>(frame)]; });
      samples.SetSamples(samples.GetValues(), std::vector<double>(kCount, 0.0),
                         samples.GetTimeRange(), samples.GetRate());
      EXPECT_EQ(points(samples, 0, view.window), walk);
    }
  }
}

// A long trace drawn through a run of windows as a person scrolls and zooms (each build after a
// window change finds its columns' extremes anew, from the blocks of samples that fit each column
// and the samples at its two ends): every build of the curve and of both deviation lines gives the
// points of the sample by sample walk, with and without a break counter, on traces with gaps of
// every length and place, and on columns of every width down to a trace that fits in one column.
// Some traces miss a deviation where the value is there: their deviation lines keep the walk's
// points too.
TEST(GraphTraceDrawingTest, Points_DenseColumnsMatchTheSampleWalkAfterScrollsAndZooms) {
  constexpr int64_t kCount = 60013;  // no whole number of blocks
  struct Trace {
    const char* name;
    double (*value)(int64_t i);
  };
  const Trace traces[] = {
      {"sine", [](int64_t i) { return 5.0 + 4.5 * std::sin(static_cast<double>(i) * 0.0004); }},
      {"noise",
       [](int64_t i) {
         return static_cast<double>((static_cast<uint64_t>(i) * 2654435761u) % 1000) / 100.0;
       }},
      {"one spike a block apart",
       [](int64_t i) { return i % 4099 == 7 ? 9.5 : (i % 4099 == 8 ? -0.5 : 1.0); }},
      {"single gaps",
       [](int64_t i) { return i % 997 == 0 ? kNaN : 5.0 + 4.0 * std::sin(i * 0.01); }},
      {"long gaps",
       [](int64_t i) {
         return (i / 1500) % 3 == 1 ? kNaN : static_cast<double>((i * 7919) % 101) / 10.0;
       }},
      {"gaps at every block edge",
       [](int64_t i) { return i % 64 == 0 || i % 512 == 511 ? kNaN : std::cos(i * 0.3) + 5.0; }},
      {"starts and ends in a gap",
       [](int64_t i) { return i < 333 || i > kCount - 50 ? kNaN : static_cast<double>(i % 9); }},
      {"infinities",
       [](int64_t i) {
         const double inf = std::numeric_limits<double>::infinity();
         return i % 29 == 0 ? inf : (i % 31 == 0 ? -inf : 5.0 + std::sin(i * 0.05));
       }},
  };
  struct View {
    VGraphSpan window;
    plat::Rect rect;
  };
  const double last = static_cast<double>(kCount - 1);
  const View views[] = {
      {VGraphSpan::Of(0.0, last), {0, 0, 1920, 300}},                // the whole trace
      {VGraphSpan::Of(600.25, last + 600.25), {0, 0, 1920, 300}},    // scrolled, past the end
      {VGraphSpan::Of(-777.5, last - 777.5), {0, 0, 1920, 300}},     // scrolled before the start
      {VGraphSpan::Of(1234.5, 31234.5), {17, 5, 1217, 405}},         // zoomed in, odd edges
      {VGraphSpan::Of(1240.0, 31240.0), {17, 5, 1217, 405}},         // and scrolled a little
      {VGraphSpan::Of(-90000.0, 150000.0), {3, 0, 1001, 60}},        // zoomed out
      {VGraphSpan::Of(12345.6, 59999.9), {0, 0, 7, 40}},             // columns of thousands
      {VGraphSpan::Of(100.0, 100.0 + 16.0 * 333), {0, 0, 333, 99}},  // sixteen a column
      {VGraphSpan::Of(100.0, 100.0 + 17.5 * 333), {0, 0, 333, 99}},
      // Columns of a few blocks each, their ends at every place in a block: as many blocks
      // between the two ends of a column as a scrolled or zoomed full screen has, and more.
      {VGraphSpan::Of(3.3, 3.3 + 46.875 * 400), {0, 0, 400, 99}},
      {VGraphSpan::Of(50.0, 50.0 + 52.083 * 400), {0, 0, 400, 99}},
      {VGraphSpan::Of(7.7, 7.7 + 101.3 * 300), {0, 0, 300, 99}},
      {VGraphSpan::Of(0.0, 180.7 * 250), {0, 0, 250, 99}},
      {VGraphSpan::Of(-1e7, 1e7), {0, 0, 200, 100}},  // the whole trace within one column
  };
  // Each trace also as recorded channels hold it, in single precision (the summary keeps such
  // samples' extremes in single precision too).
  for (const bool single : {false, true}) {
    for (const Trace& trace : traces) {
      const bool missing_deviations = &trace - traces == 1 || &trace - traces == 4;
      std::vector<double> values(kCount);
      std::vector<double> deviations(kCount);
      for (int64_t i = 0; i < kCount; ++i) {
        const double value = trace.value(i);
        values[static_cast<size_t>(i)] = single ? static_cast<float>(value) : value;
        deviations[static_cast<size_t>(i)] =
            missing_deviations && i % 1001 == 5 ? kNaN : 0.3 * static_cast<double>((i * 7) % 11);
      }
      VGraphTraceSamples samples;
      samples.SetSamples(values, deviations, VGraphSpan::Of(0.0, last), 1.0);
      samples.SetValueAxis(VGraphSpan::Of(-1.0, 11.0));
      for (const View& view : views) {
        SCOPED_TRACE(std::string(single ? "single " : "") + trace.name + " in [" +
                     std::to_string(view.window.minimum) + ", " +
                     std::to_string(view.window.maximum) + "] over " +
                     std::to_string(view.rect.right - view.rect.left));
        samples.SetRect(view.rect);
        for (const int32_t multiplier : {0, +1, -1}) {
          for (const bool counted : {true, false}) {
            SCOPED_TRACE("line " + std::to_string(multiplier) + (counted ? " counted" : ""));
            int32_t walk_breaks = 0;
            int32_t breaks = 0;
            const std::vector<plat::Point> walk =
                Walked(samples, multiplier, view.window, counted ? &walk_breaks : nullptr);
            EXPECT_EQ(
                Built(samples.BuildPoints(multiplier, view.window, counted ? &breaks : nullptr)),
                walk);
            EXPECT_EQ(breaks, walk_breaks);
          }
        }
      }
    }
  }
}

// Gaps that break every column fill the shared buffer: the build stops where the walk does.
TEST(GraphTraceDrawingTest, Points_DenseColumnsWithGapsStopWhereTheWalkStops) {
  constexpr int64_t kCount = 200000;
  std::vector<double> values(kCount);
  for (int64_t i = 0; i < kCount; ++i) values[static_cast<size_t>(i)] = i % 40 == 20 ? kNaN : 1.0;
  VGraphTraceSamples samples;
  samples.SetSamples(values, std::vector<double>(kCount, 0.0),
                     VGraphSpan::Of(0.0, static_cast<double>(kCount - 1)), 1.0);
  samples.SetRect({0, 0, 4000, 100});
  samples.SetValueAxis(VGraphSpan::Of(0.0, 10.0));
  const VGraphSpan window = VGraphSpan::Of(0.0, static_cast<double>(kCount - 1));
  int32_t walk_breaks = 0;
  int32_t breaks = 0;
  const std::vector<plat::Point> walk = Walked(samples, 0, window, &walk_breaks);
  EXPECT_GT(walk.size() + 3, static_cast<size_t>(VGraphTraceSamples::kBufferSize));
  EXPECT_EQ(Built(samples.BuildPoints(0, window, &breaks)), walk);
  EXPECT_EQ(breaks, walk_breaks);
  breaks = 0;
  EXPECT_EQ(Built(samples.BuildPoints(+1, window, &breaks)), walk) << "a line without spread";
  EXPECT_EQ(breaks, walk_breaks);
}

TEST(GraphTraceDrawingTest, Points_DeviationLinesAndWindowsWithoutData) {
  VGraphTraceSamples samples = Samples({1, 2, 3}, 30, 100, {0.5, 1.0, 1.5});
  const VGraphSpan window = VGraphSpan::Of(0.0, 3.0);
  int32_t n = samples.BuildPoints(+1, window, nullptr);
  EXPECT_EQ(Built(n), (std::vector<plat::Point>{{0, 85}, {10, 70}, {20, 55}}));
  n = samples.BuildPoints(-1, window, nullptr);
  EXPECT_EQ(Built(n), (std::vector<plat::Point>{{0, 95}, {10, 90}, {20, 85}}));

  EXPECT_EQ(samples.BuildPoints(0, VGraphSpan::Of(5.0, 9.0), nullptr), 0);
  EXPECT_EQ(samples.BuildPoints(0, VGraphSpan{}, nullptr), 0);
  EXPECT_EQ(Samples({kNaN, kNaN}, 30, 100).BuildPoints(0, window, nullptr), 0);
  samples.SetRect({5, 0, 5, 100});
  EXPECT_EQ(samples.BuildPoints(0, window, nullptr), 0);
}

TEST(GraphTraceDrawingTest, Points_NeverRunPastTheSharedBuffer) {
  // More samples than the buffer holds, each with its own pixel column.
  std::vector<double> values(20000, 1.0);
  VGraphTraceSamples samples = Samples(values, 40000, 100);
  const int32_t n = samples.BuildPoints(0, VGraphSpan::Of(0.0, 19999.0), nullptr);
  EXPECT_GT(n, 0);
  EXPECT_LE(n, VGraphTraceSamples::kBufferSize);
}

TEST(GraphTraceDrawingTest, Mapping_HugeValuesStayOutsideTheRectangle) {
  VGraphTraceSamples samples = Samples({0, 1}, 100, 100);
  // The value axis's ends lie on the rectangle's top row and its last row inside.
  EXPECT_EQ(samples.ValueToY(10.0), 0);
  EXPECT_EQ(samples.ValueToY(0.0), 99);
  EXPECT_EQ(samples.ValueToY(5.0), 50);
  EXPECT_EQ(samples.ValueToY(-5.0), 148);  // below the axis: below the rectangle
  EXPECT_LT(samples.ValueToY(1e300), -1000000);
  EXPECT_GT(samples.ValueToY(-1e300), 1000000);
  EXPECT_EQ(samples.TimeToX(0.5, VGraphSpan::Of(0.0, 1.0)), 50);
}

TEST(GraphTraceDrawingTest, CycleMean_InterpolatesEachCycleAtTheSameFraction) {
  VGraphTraceSamples samples = Samples({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 100, 100);
  const VGraphSpan cycles[] = {VGraphSpan::Of(0, 4), VGraphSpan::Of(5, 9), VGraphSpan::Of(20, 30)};
  double sd = 0.0;
  // Halfway: 2 in the first cycle, 7 in the second; the third lies past the samples.
  EXPECT_DOUBLE_EQ(samples.CycleMeanAndStdev(2.0, &sd, cycles, cycles[0]), 4.5);
  EXPECT_DOUBLE_EQ(sd, std::sqrt(12.5));
  // An eighth of the way falls between samples: 0.5 and 5.5.
  EXPECT_DOUBLE_EQ(samples.CycleMeanAndStdev(0.5, &sd, cycles, cycles[0]), 3.0);
  // One cycle alone has no spread; none gives no value.
  EXPECT_DOUBLE_EQ(samples.CycleMeanAndStdev(2.0, &sd, std::span(cycles, 1), cycles[0]), 2.0);
  EXPECT_DOUBLE_EQ(sd, 0.0);
  EXPECT_TRUE(std::isnan(samples.CycleMeanAndStdev(2.0, &sd, std::span(cycles + 2, 1), cycles[0])));
  EXPECT_TRUE(std::isnan(sd));
}

TEST(GraphTraceDrawingTest, Polyline_BreakMarkersSplitTheCurve) {
  auto bitmap = plat::gfx::Bitmap::create_filled({40, 10}, 0xFFFFFF);
  plat::gfx::DeviceContext dc(bitmap);
  const plat::Point points[] = {{0, 5}, {10, 5}, kBreak, {20, 5}, {30, 5}};
  DrawPolylineWithBreaks(dc, points, 1);
  EXPECT_EQ(bitmap->pixel(5, 5), 0x000000u);
  EXPECT_EQ(bitmap->pixel(15, 5), 0xFFFFFFu);  // the gap
  EXPECT_EQ(bitmap->pixel(25, 5), 0x000000u);
  EXPECT_EQ(bitmap->pixel(0, 0), 0xFFFFFFu);  // nothing drawn towards the marker
}

TEST(GraphTraceDrawingTest, BooleanBars_RunsOfOneAlongTheBottomEdge) {
  // Sample i at x = 10 i; runs from 10 to 30 and from 50 to the right edge, 4 pixels high.
  VGraphTraceSamples samples = Samples({0, 1, 1, 0, 0, 1}, 60, 20);
  EXPECT_TRUE(samples.IsBoolean());
  const VGraphSpan window = VGraphSpan::Of(0.0, 6.0);
  auto bitmap = plat::gfx::Bitmap::create_filled({60, 20}, 0xFFFFFF);
  plat::gfx::DeviceContext dc(bitmap);
  EXPECT_FALSE(samples.DrawBooleanBars(&dc, nullptr, 4, 0x0000FF, window));

  const struct {
    plat::Point point;
    bool in_bar;
  } cases[] = {
      {{10, 16}, true},  {{29, 19}, true}, {{30, 19}, false}, {{9, 19}, false},
      {{10, 15}, false}, {{55, 17}, true}, {{59, 19}, true},  {{40, 18}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bitmap->pixel(c.point.x, c.point.y) == 0x0000FFu, c.in_bar)
        << c.point.x << "," << c.point.y;
    EXPECT_EQ(samples.DrawBooleanBars(nullptr, &c.point, 4, 0, window), c.in_bar)
        << c.point.x << "," << c.point.y;
  }
  EXPECT_FALSE(Samples({0, 1, kNaN}, 60, 20).IsBoolean());
  EXPECT_FALSE(Samples({0, 1, 0.5}, 60, 20).IsBoolean());
}

// A flat curve at value 5 from (0, 5) to (20, 5) on a white 21 by 10 surface.
class CurveSurface {
 public:
  CurveSurface(uint32_t background = 0xFFFFFF)
      : bitmap_(plat::gfx::Bitmap::create_filled({21, 10}, background)), dc_(bitmap_) {
    dc_.set_bk_color(background);
  }
  plat::gfx::DeviceContext& dc() { return dc_; }
  uint32_t at(int32_t x, int32_t y) const { return bitmap_->pixel(x, y); }
  void set(int32_t x, int32_t y, uint32_t colour) { bitmap_->set_pixel(x, y, colour); }

 private:
  std::shared_ptr<plat::gfx::Bitmap> bitmap_;
  plat::gfx::DeviceContext dc_;
};

TEST(GraphTraceDrawingTest, Curve_SelectedTracesDrawThicker) {
  VGraphTraceSamples samples = Samples({5, 5}, 20, 10);
  const VGraphSpan window = VGraphSpan::Of(0.0, 1.0);
  const struct {
    int32_t width;
    bool selected;
    int32_t y;
    bool drawn;
  } cases[] = {
      {1, false, 5, true}, {1, false, 6, false}, {1, true, 5, true},   {1, true, 6, true},
      {1, true, 4, false}, {1, true, 7, false},  {3, false, 2, false}, {3, true, 2, true},
  };
  for (const auto& c : cases) {
    CurveSurface surface;
    samples.DrawCurve(surface.dc(), window, 0, c.width, 0x000000, c.selected);
    EXPECT_EQ(surface.at(10, c.y) == 0x000000u, c.drawn)
        << "width " << c.width << (c.selected ? " selected" : "") << " at y " << c.y;
  }
}

TEST(GraphTraceDrawingTest, Deviation_BandMasksOnLightAndMergesOnBlack) {
  // Value 5 with deviation 2: the upper line at y 3, the lower at y 7.
  VGraphTraceSamples samples = Samples({5, 5}, 20, 10, {2, 2});
  const VGraphSpan window = VGraphSpan::Of(0.0, 1.0);

  CurveSurface light;
  light.set(10, 5, 0x000000);  // a curve already drawn through the band
  samples.DrawDeviation(light.dc(), window, false, 0, 0, true, 0x00FF00);
  EXPECT_EQ(light.at(5, 5), 0x00FF00u);
  EXPECT_EQ(light.at(10, 5), 0x000000u);  // masked: what is drawn shows through
  EXPECT_EQ(light.at(5, 8), 0xFFFFFFu);
  EXPECT_EQ(light.dc().rop2(), plat::gfx::Rop2::CopyPen);

  CurveSurface dark(0x000000);
  dark.set(10, 5, 0xFFFFFF);
  samples.DrawDeviation(dark.dc(), window, false, 0, 0, true, 0x00FF00);
  EXPECT_EQ(dark.at(5, 5), 0x00FF00u);
  EXPECT_EQ(dark.at(10, 5), 0xFFFFFFu);  // merged
  EXPECT_EQ(dark.at(5, 8), 0x000000u);

  CurveSurface lines;
  samples.DrawDeviation(lines.dc(), window, true, 0, 0x0000FF, false, 0x00FF00);
  EXPECT_EQ(lines.at(5, 3), 0x0000FFu);
  EXPECT_EQ(lines.at(5, 7), 0x0000FFu);
  EXPECT_EQ(lines.at(5, 5), 0xFFFFFFu);
}

TEST(GraphTraceDrawingTest, EventLines_OneLinePerEventInTheWindow) {
  VGraphTraceSamples samples = Samples({5, 5}, 20, 10);
  const double events[] = {2.0, 5.0, 5.0 + 1e-8, 10.0, 12.0};
  int searches = 0;
  CurveSurface surface;
  samples.DrawEventLines(surface.dc(), VGraphSpan::Of(0.0, 10.0),
                         [&](double from, double to) -> std::optional<double> {
                           ++searches;
                           for (double e : events) {
                             if (e >= from && e <= to) return e;
                           }
                           return std::nullopt;
                         });
  EXPECT_EQ(searches, 4);  // 2, 5, 10 (the window's end included), then none
  for (int32_t x = 0; x < 21; ++x) {
    EXPECT_EQ(surface.at(x, 5) == 0x000000u, x == 4 || x == 10 || x == 20) << x;
  }
}

TEST(GraphTraceDrawingTest, BandColour_MixesWithTheContextColour) {
  const struct {
    uint32_t shade;
    uint32_t context;
    uint32_t expected;
  } cases[] = {
      {0x808080, 0x808080, 0x808080},
      {0x000000, 0x000000, 0x000000},  // no channel sum to scale by
      {0xE0E0E0, 0x0000FF, 0xCFCFFF},  // the red channel would pass full strength
      {0x0000C0, 0x00C000, 0x0020A0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VGraphTraceSamples::MixBandColour(c.shade, c.context), c.expected)
        << std::hex << c.shade << " with " << c.context;
  }
}

TEST(GraphTraceDrawingTest, SideBySide_PanelsShareTheWidth) {
  const plat::Rect rect{10, 0, 110, 50};
  EXPECT_EQ(VGraphTraceSamples::SideBySidePanel(rect, 3, 0), (plat::Rect{10, 0, 43, 50}));
  EXPECT_EQ(VGraphTraceSamples::SideBySidePanel(rect, 3, 1), (plat::Rect{43, 0, 76, 50}));
  EXPECT_EQ(VGraphTraceSamples::SideBySidePanel(rect, 3, 2), (plat::Rect{76, 0, 110, 50}));
  EXPECT_EQ(VGraphTraceSamples::SideBySidePanel(rect, 0, 0), plat::Rect{});
}

TEST(GraphTraceDrawingTest, HitTest_WithinSevenPixelsOfASegment) {
  auto buffer = VGraphTraceSamples::PointBuffer();
  const plat::Point points[] = {{0, 0},     {100, 0},   kBreak,    {100, 50},
                                {100, 100}, {120, 120}, {120, 120}};
  std::copy(std::begin(points), std::end(points), buffer.begin());
  const struct {
    plat::Point point;
    bool hit;
  } cases[] = {
      {{50, 7}, true},     {{50, -7}, true},   {{50, 8}, false},  // along the first segment
      {{-3, 0}, false},                                           // the foot lies outside it
      {{100, 25}, false},                                         // across the break
      {{103, 75}, true},   {{108, 75}, false},                    // the vertical segment
      {{120, 121}, false},                                        // a zero-length pair
      {{104, 104}, true},                                         // the diagonal
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VGraphTraceSamples::HitsPolyline(c.point, 7), c.hit) << c.point.x << "," << c.point.y;
  }
  EXPECT_FALSE(VGraphTraceSamples::HitsPolyline({0, 0}, 1));
}

TEST(GraphTraceDrawingTest, Picks_NearTheCurveOrInsideABar) {
  // The curve runs from (0, 90) to (60, 30) along y = 90 - x.
  VGraphTraceSamples curve = Samples({1, 2, 3, 4, 5, 6, 7}, 60, 100);
  VGraphTraceSamples bars = Samples({0, 1, 1, 0, 0, 0, 0}, 60, 100);
  const VGraphSpan window = VGraphSpan::Of(0.0, 6.0);
  const struct {
    plat::Point point;
    bool curve;
    bool bars;
  } cases[] = {
      {{30, 60}, true, false}, {{30, 67}, true, false},  {{30, 72}, false, false},
      {{15, 98}, false, true}, {{15, 89}, false, false}, {{45, 98}, false, false},
      {{58, 32}, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(curve.Picks(c.point, window, false, 10), c.curve) << c.point.x << "," << c.point.y;
    EXPECT_EQ(bars.Picks(c.point, window, true, 10), c.bars) << c.point.x << "," << c.point.y;
  }
}

}  // namespace
