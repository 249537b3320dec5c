#pragma once
// The samples of a graph trace (one value per frame, NaN for a gap, and optional absolute
// deviations) and the geometry that turns them into pixels inside the trace's drawing
// rectangle: the polyline points of the curve or of a deviation line, the boolean bars along
// the bottom edge, and the test whether a mouse point lies near the curve.
//
// Times and values are in base units. Sample i lies at time time_minimum + i / rate.
//
// User-interface thread only: every build writes the one point buffer shared by all traces.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/base/Geometry.h"

namespace plat::gfx {
class DeviceContext;
}

// A closed span of time or value; unset spans take part in nothing.
struct VGraphSpan {
  double minimum = 0.0;
  double maximum = 0.0;
  bool set = false;

  static VGraphSpan Of(double minimum, double maximum) { return {minimum, maximum, true}; }
  double Width() const { return maximum - minimum; }
  bool Overlaps(const VGraphSpan& other) const {
    return set && other.set && minimum <= other.maximum && other.minimum <= maximum;
  }
};

class VGraphTraceSamples {
 public:
  // Slots of the shared point buffer.
  static constexpr int32_t kBufferSize = 8192;
  // The point that separates polyline pieces at a gap, and that value queries give for none.
  static constexpr plat::Point kBreak{-500, -500};
  // How near (in pixels) a mouse point must come to the curve to pick it.
  static constexpr double kHitDistance = 7.0;
  static constexpr int32_t kHitColumns = 7;
  // Samples in a block of the extremes' summary, and blocks in a block of the level above.
  static constexpr int64_t kSummaryBlock = 8;

  // The buffer every build writes from its start.
  static std::span<plat::Point, kBufferSize> PointBuffer();

  // --- the samples
  // First and last frame of a time range in a unit of `scale` frames per base unit from
  // `offset`, each truncated toward zero after a nudge of one single-precision step.
  struct Frames {
    int64_t first = 0;
    int64_t last = -1;
  };
  static Frames FramesOf(const VGraphSpan& time_range, double scale, double offset);
  // Evaluates every frame of the time range (evaluate(frame, false) the value, (frame, true)
  // the deviation, taken absolute, NaN as 0) and keeps the value range and, with deviations,
  // the band range (value minus to value plus deviation). A range without frames, or one whose
  // last frame comes before its first, leaves no samples.
  void Sample(const VGraphSpan& time_range, double scale, double offset, bool with_deviations,
              const std::function<double(int32_t frame, bool deviation)>& evaluate);
  const VGraphSpan& GetValueRange() const { return value_range_; }
  const VGraphSpan& GetBandRange() const { return band_range_; }
  void SetSamples(std::vector<double> values, std::vector<double> deviations,
                  const VGraphSpan& time_range, double rate);
  const std::vector<double>& GetValues() const { return values_; }
  const std::vector<double>& GetDeviations() const { return deviations_; }
  const VGraphSpan& GetTimeRange() const { return time_range_; }
  double GetRate() const { return rate_; }
  // The sample at the index, NaN outside 0..count - 1.
  double ValueAt(int64_t index) const;
  // True when there are samples and every one is exactly 0.0 or 1.0.
  bool IsBoolean() const;

  // --- where the samples are drawn
  void SetRect(const plat::Rect& rect) { rect_ = rect; }
  const plat::Rect& GetRect() const { return rect_; }
  void SetValueAxis(const VGraphSpan& axis) { value_axis_ = axis; }
  const VGraphSpan& GetValueAxis() const { return value_axis_; }

  // The cycles whose mean (the curve) and deviation (the deviation lines) the builds show in
  // place of the samples themselves; none for the ordinary curve.
  void SetAverageCycles(std::vector<VGraphSpan> cycles) { average_cycles_ = std::move(cycles); }
  const std::vector<VGraphSpan>& GetAverageCycles() const { return average_cycles_; }
  // The pixel columns that builds over the whole rectangle cover (a redraw of a band of the
  // rectangle builds only the band's columns); the whole rectangle after ClearColumnLimit.
  void SetColumnLimit(int32_t first, int32_t last) { column_limit_ = {first, last}; }
  void ClearColumnLimit() { column_limit_.reset(); }

  int32_t TimeToX(double time, const VGraphSpan& window) const;
  // The value axis maps onto the rectangle from its last row (minimum) to its top row
  // (maximum); values outside the value axis map outside the rectangle and are not clipped here.
  int32_t ValueToY(double value) const;

  // Fills the point buffer with the curve (multiplier 0) or the upper (+1) or lower (-1)
  // deviation line over the window between the pixel columns (the whole rectangle when
  // first_column > last_column, or its column limit) and returns the number of points. With
  // average cycles, one point per sample step of the mean (plus or minus the multiplier times
  // the deviation) across the cycles, at the same fraction of each cycle as of the last cycle
  // holding the window's first time; no point where no cycle gives a value. Where samples outnumber
  // pixel columns each column holds its highest and lowest point. With a break counter, a gap
  // inside the data adds a break marker (never first, never after another) and counts it.
  int32_t BuildPoints(int32_t multiplier, const VGraphSpan& window, int32_t first_column,
                      int32_t last_column, int32_t* breaks) const;
  int32_t BuildPoints(int32_t multiplier, const VGraphSpan& window, int32_t* breaks) const {
    return BuildPoints(multiplier, window, 0, -1, breaks);
  }

  // The mean and the sample standard deviation across cycles at a time taken as the same
  // fraction of each cycle as of the reference cycle; both NaN when no cycle gives a value.
  double CycleMeanAndStdev(double time, double* deviation, std::span<const VGraphSpan> cycles,
                           const VGraphSpan& reference) const;

  // The runs of 1 along the bottom edge, `height` pixels high, filled with the brush colour.
  // With a point and no context: true when the point lies in a bar (right and bottom edges
  // excluded).
  bool DrawBooleanBars(plat::gfx::DeviceContext* dc, const plat::Point* point, int32_t height,
                       uint32_t colour, const VGraphSpan& window) const;

  // The curve in the pen's style and colour. Width 1: a selected curve is drawn three more
  // times, moved right, down and left, covering two by two pixels. Wider: a selected curve
  // takes twice the width.
  void DrawCurve(plat::gfx::DeviceContext& dc, const VGraphSpan& window, uint32_t style,
                 int32_t width, uint32_t colour, bool selected) const;
  // The deviation lines (with `line_style` and `line_colour`, one pixel wide) and the band
  // between them filled in `band_colour`. On a non-black background the band is masked into
  // what is drawn, on black it is merged. The band is left out when it would not fit the
  // shared buffer.
  void DrawDeviation(plat::gfx::DeviceContext& dc, const VGraphSpan& window, bool lines,
                     uint32_t line_style, uint32_t line_colour, bool shade,
                     uint32_t band_colour) const;
  // A vertical line across the rectangle at every event time that `next_event(from, to)`
  // finds in the window (both ends included), searching on just past each one found.
  void DrawEventLines(
      plat::gfx::DeviceContext& dc, const VGraphSpan& window,
      const std::function<std::optional<double>(double from, double to)>& next_event) const;
  // The band colour mixed with an event context's colour: each channel (context + 5 shade) / 6,
  // scaled back to the shade colour's channel sum (at most full strength). Black mixed with
  // black stays black.
  static uint32_t MixBandColour(uint32_t shade, uint32_t context);
  // Panel `index` of `count` side by side across the rectangle.
  static plat::Rect SideBySidePanel(const plat::Rect& rect, int32_t count, int32_t index);

  // True when the point picks the samples drawn over the window: inside a bar of a boolean
  // trace (`bar_height` high), else within the hit distance of the curve built over the pixel
  // columns around the point.
  bool Picks(plat::Point point, const VGraphSpan& window, bool boolean, int32_t bar_height) const;

  // True when the point lies within the hit distance of a segment between two consecutive of
  // the first `count` buffer points (segments touching a break marker are left out).
  static bool HitsPolyline(plat::Point point, int32_t count);

 private:
  // BuildPoints' walk where samples outnumber columns, over the samples [first, stop), a column
  // at a time; false (nothing built) where it does not apply.
  bool BuildColumnExtremes(const VGraphSpan& window, int64_t first, int64_t stop,
                           int32_t multiplier, int32_t* breaks, int32_t& n) const;
  std::vector<double> values_;
  std::vector<double> deviations_;
  VGraphSpan time_range_;
  double rate_ = 0.0;
  VGraphSpan value_range_;
  VGraphSpan band_range_;
  int32_t BuildAveragePoints(int32_t multiplier, const VGraphSpan& window, double t0,
                             double t1) const;

  plat::Rect rect_;
  VGraphSpan value_axis_;
  std::vector<VGraphSpan> average_cycles_;
  std::optional<std::pair<int32_t, int32_t>> column_limit_;

  // What BuildColumnExtremes found for a window (its ends' bits), the columns' left edge and
  // width, and the samples [first, stop): each column's first sample (and `stop` after the last
  // column) and its lowest and highest value (NaN for a column without samples or with a gap).
  // Any change of the samples drops it.
  struct ColumnKey {
    uint64_t window_minimum = 0;
    uint64_t window_maximum = 0;
    int32_t left = 0;
    int32_t width = 0;
    int64_t first = 0;
    int64_t stop = 0;
    bool operator==(const ColumnKey&) const = default;
  };
  struct ColumnCache {
    bool valid = false;
    ColumnKey key;
    std::vector<int64_t> starts;
    std::vector<double> extremes;
  };

  // The lowest and highest sample of every block of kSummaryBlock samples (level 0), of every
  // block of kSummaryBlock level-0 blocks (level 1), and so on, as pairs of the lowest value and
  // the negated highest; a block holding a gap has a pair of NaN. Only whole blocks are kept. Made
  // by the first build whose columns hold many samples each, so that the extremes of any columns (a
  // scrolled or zoomed window) come from a few blocks and the samples at their two ends; any change
  // of the samples drops it.
  struct Summary {
    bool valid = false;
    // The first sample of the first level-0 block.
    int64_t origin = 0;
    std::vector<std::vector<double>> levels;
    // The same levels in single precision, in place of `levels`, where every sample is a
    // single-precision number.
    std::vector<std::vector<float>> float_levels;
    // With `float_levels`, the samples of the level-0 blocks in single precision, from
    // `float_samples_start` on, where no block lies across two lines of memory.
    std::vector<float> float_samples;
    size_t float_samples_start = 0;
  };
  // What the builds of one line keep: the curve's (index 1) and the lower (0) and upper (2)
  // deviation lines', whose samples are the values moved by the deviations (made by the line's
  // first build with a summary; none where a deviation is missing and its value is not).
  struct Line {
    ColumnCache columns;
    Summary summary;
    std::vector<double> moved;
    bool moved_made = false;
    bool moved_usable = false;
  };
  mutable std::array<Line, 3> lines_;
  // The samples of a deviation line, null where the line is left to the sample by sample walk.
  const double* MovedSamples(Line& line, int32_t multiplier) const;
  void EnsureSummary(Summary& summary, const double* values) const;
};

// Draws the points as separate polylines split at break markers (one polyline when there are
// no breaks). Points that step forward draw column by column with a wide pen.
void DrawPolylineWithBreaks(plat::gfx::DeviceContext& dc, std::span<const plat::Point> points,
                            int32_t breaks);
