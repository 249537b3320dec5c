#include "drawing/VGraphTraceSamples.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "drawing/VisualHelpers.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"
#include "platform/gfx/Region.h"

namespace {

using drawing::TruncatePixel;

int64_t TruncateIndex(double position) {
  constexpr double kLimit = 1e15;
  if (std::isnan(position)) return -1;
  return static_cast<int64_t>(std::clamp(position, -kLimit, kLimit));
}

// The pixel column of a time in the window, over a rectangle `width` pixels wide from `left`.
int32_t ColumnOf(double time, const VGraphSpan& window, int32_t left, int32_t width) {
  const double fraction = (time - window.minimum) / window.Width();
  return TruncatePixel(fraction * width) + left;
}

bool IsBreak(const plat::Point& point) {
  return point.x == VGraphTraceSamples::kBreak.x && point.y == VGraphTraceSamples::kBreak.y;
}

// The lowest and highest of a column's values, and whether any is missing (NaN); with a value
// missing the extremes mean nothing.
struct ColumnExtremes {
  double low;
  double high;
  bool gap;
};

// ExtremesOf for at least one value. Where the processor compares two values at once, a long run
// is taken two pairs at a time, each pair's lowest and highest kept apart until the end, so that
// no comparison waits for the one before; without a missing value the order of the comparisons
// does not change the lowest and highest (a zero and a negative zero map to the same row).
ColumnExtremes ExtremesOf(const double* from, const double* to) {
  double low = *from;
  double high = low;
  bool gap = std::isnan(low);
  const double* at = from + 1;
#if defined(__SSE2__)
  constexpr ptrdiff_t kStep = 4;
  if (to - at >= 2 * kStep) {
    __m128d low_a = _mm_set1_pd(low);
    __m128d low_b = low_a;
    __m128d high_a = low_a;
    __m128d high_b = low_a;
    __m128d missing = _mm_setzero_pd();
    for (; to - at >= kStep; at += kStep) {
      const __m128d a = _mm_loadu_pd(at);
      const __m128d b = _mm_loadu_pd(at + 2);
      missing = _mm_or_pd(missing, _mm_cmpunord_pd(a, b));
      low_a = _mm_min_pd(a, low_a);
      low_b = _mm_min_pd(b, low_b);
      high_a = _mm_max_pd(a, high_a);
      high_b = _mm_max_pd(b, high_b);
    }
    const __m128d lows = _mm_min_pd(low_a, low_b);
    const __m128d highs = _mm_max_pd(high_a, high_b);
    low = std::min(_mm_cvtsd_f64(lows), _mm_cvtsd_f64(_mm_unpackhi_pd(lows, lows)));
    high = std::max(_mm_cvtsd_f64(highs), _mm_cvtsd_f64(_mm_unpackhi_pd(highs, highs)));
    gap |= _mm_movemask_pd(missing) != 0;
  }
#endif
  for (; at < to; ++at) {
    const double value = *at;
    gap |= std::isnan(value);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  return {low, high, gap};
}

}  // namespace

std::span<plat::Point, VGraphTraceSamples::kBufferSize> VGraphTraceSamples::PointBuffer() {
  static std::array<plat::Point, kBufferSize> buffer;
  return buffer;
}

void VGraphTraceSamples::SetSamples(std::vector<double> values, std::vector<double> deviations,
                                    const VGraphSpan& time_range, double rate) {
  values_ = std::move(values);
  column_cache_.valid = false;
  deviations_ = std::move(deviations);
  if (deviations_.size() != values_.size()) deviations_.clear();
  time_range_ = time_range;
  rate_ = rate;
}

VGraphTraceSamples::Frames VGraphTraceSamples::FramesOf(const VGraphSpan& time_range, double scale,
                                                        double offset) {
  constexpr double kNudge = 1.1920928955078125e-07;
  constexpr double kLimit = 2147483647.0;
  const auto frame = [&](double time) {
    const double f = (time - offset) * scale + kNudge;
    if (std::isnan(f)) return int64_t{0};
    return static_cast<int64_t>(std::clamp(f, -kLimit, kLimit));
  };
  if (!time_range.set) return {};
  return {frame(time_range.minimum), frame(time_range.maximum)};
}

void VGraphTraceSamples::Sample(const VGraphSpan& time_range, double scale, double offset,
                                bool with_deviations,
                                const std::function<double(int32_t, bool)>& evaluate) {
  values_.clear();
  column_cache_.valid = false;
  deviations_.clear();
  value_range_ = {};
  band_range_ = {};
  time_range_ = time_range;
  rate_ = 0.0;
  const Frames frames = FramesOf(time_range, scale, offset);
  if (frames.last < frames.first) return;
  const size_t count = static_cast<size_t>(frames.last - frames.first + 1);
  rate_ = static_cast<double>(frames.last - frames.first) / time_range.Width();
  values_.assign(count, std::nan(""));
  if (with_deviations) deviations_.assign(count, std::nan(""));
  for (size_t i = 0; i < count; ++i) {
    const int32_t frame = static_cast<int32_t>(frames.first + static_cast<int64_t>(i));
    const double v = evaluate(frame, false);
    values_[i] = v;
    if (std::isnan(v)) continue;
    if (!value_range_.set) {
      value_range_ = VGraphSpan::Of(v, v);
      if (with_deviations) band_range_ = value_range_;
    } else {
      value_range_.minimum = std::min(value_range_.minimum, v);
      value_range_.maximum = std::max(value_range_.maximum, v);
    }
    if (!with_deviations) continue;
    double d = std::fabs(evaluate(frame, true));
    if (std::isnan(d)) d = 0.0;
    deviations_[i] = d;
    band_range_.minimum = std::min(band_range_.minimum, v - d);
    band_range_.maximum = std::max(band_range_.maximum, v + d);
  }
}

double VGraphTraceSamples::ValueAt(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(values_.size())) return std::nan("");
  return values_[static_cast<size_t>(index)];
}

bool VGraphTraceSamples::IsBoolean() const {
  if (values_.empty()) return false;
  return std::all_of(values_.begin(), values_.end(), [](double v) { return v == 0.0 || v == 1.0; });
}

int32_t VGraphTraceSamples::TimeToX(double time, const VGraphSpan& window) const {
  return ColumnOf(time, window, rect_.left, rect_.right - rect_.left);
}

int32_t VGraphTraceSamples::ValueToY(double value) const {
  const double fraction = (value - value_axis_.minimum) / value_axis_.Width();
  return rect_.bottom - TruncatePixel(fraction * (rect_.bottom - rect_.top));
}

int32_t VGraphTraceSamples::BuildPoints(int32_t multiplier, const VGraphSpan& window,
                                        int32_t first_column, int32_t last_column,
                                        int32_t* breaks) const {
  const int32_t width = rect_.right - rect_.left;
  if (!window.Overlaps(time_range_) || width <= 0 || !(rate_ > 0.0) || values_.empty()) return 0;
  if (first_column > last_column) {
    first_column = rect_.left;
    last_column = rect_.right - 1;
    if (column_limit_) {
      first_column = std::max(first_column, column_limit_->first);
      last_column = std::min(last_column, column_limit_->second);
      if (first_column > last_column) return 0;
    }
  }
  const auto column_time = [&](int32_t column) {
    const double t =
        static_cast<double>(column - rect_.left) / width * window.Width() + window.minimum;
    return std::clamp(t, time_range_.minimum, time_range_.maximum);
  };
  const double t0 = column_time(first_column);
  const double t1 = column_time(last_column);
  const int64_t count = static_cast<int64_t>(values_.size());

  double p = (t0 - time_range_.minimum) * rate_;
  while (TruncateIndex(p) < count && std::isnan(ValueAt(TruncateIndex(p)))) p += 1.0;
  if (TruncateIndex(p) >= count) return 0;
  const int64_t first = TruncateIndex(p);
  const int64_t last = std::min(TruncateIndex((t1 - time_range_.minimum) * rate_), count - 1);
  if (!average_cycles_.empty()) return BuildAveragePoints(multiplier, window, t0, t1);

  const bool with_deviation = multiplier != 0 && !deviations_.empty();
  const auto y_of = [&](int64_t i) {
    double v = values_[static_cast<size_t>(i)];
    if (with_deviation) v += multiplier * deviations_[static_cast<size_t>(i)];
    return ValueToY(v);
  };
  const auto x_of = [&](int64_t i) {
    return TimeToX(time_range_.minimum + static_cast<double>(i) / rate_, window);
  };

  auto buffer = PointBuffer();
  int32_t n = 0;
  // Each step adds at most three points; a build stops rather than run past the buffer.
  const auto room = [&] { return n + 3 <= kBufferSize; };
  const auto may_break = [&] { return breaks && n > 1 && !IsBreak(buffer[n - 1]); };

  if (width / window.Width() > rate_) {
    for (int64_t i = first; i <= last + 1 && i < count && room(); ++i) {
      if (std::isnan(values_[static_cast<size_t>(i)])) {
        if (may_break()) {
          buffer[n++] = kBreak;
          ++*breaks;
        }
        continue;
      }
      buffer[n++] = {x_of(i), y_of(i)};
    }
    return n;
  }

  // Samples outnumber columns: each column keeps its highest and lowest point.
  if (BuildColumnExtremes(window, first, std::min(last + 2, count), with_deviation, n)) return n;
  int32_t column = x_of(first);
  int32_t highest = y_of(first);
  int32_t lowest = highest;
  bool restart = false;
  for (int64_t i = first; i <= last + 1 && i < count && room(); ++i) {
    if (std::isnan(values_[static_cast<size_t>(i)])) {
      if (!restart && may_break()) {
        buffer[n++] = {column, std::max(highest, lowest)};
        buffer[n++] = {column, std::min(highest, lowest)};
        buffer[n++] = kBreak;
        ++*breaks;
        restart = true;
      }
      continue;
    }
    const int32_t x = x_of(i);
    const int32_t y = y_of(i);
    if (restart || x != column) {
      if (!restart) {
        buffer[n++] = {column, highest};
        buffer[n++] = {column, lowest};
      }
      restart = false;
      column = x;
      highest = lowest = y;
      continue;
    }
    highest = std::max(highest, y);
    lowest = std::min(lowest, y);
  }
  return n;
}

// Without gaps, and where both mappings only ever grow or only ever shrink with their argument
// (checked here), a column's samples are found from its left edge and its extremes are those of
// its extreme values: two time mappings a column, independent of the other columns', and two
// value mappings, instead of one of each a sample. The points are those of the sample by sample
// walk in BuildPoints; false leaves the walk to it.
bool VGraphTraceSamples::BuildColumnExtremes(const VGraphSpan& window, int64_t first, int64_t stop,
                                             bool with_deviation, int32_t& n) const {
  const int32_t width = rect_.right - rect_.left;
  const double value_width = value_axis_.Width();
  if (with_deviation || !std::isfinite(value_width) || value_width == 0.0 ||
      !std::isfinite(value_axis_.minimum) || rect_.bottom <= rect_.top) {
    return false;
  }
  if (!std::isfinite(window.Width()) || !(window.Width() > 0.0) || !std::isfinite(window.minimum) ||
      !std::isfinite(rate_) || first >= stop) {
    return false;
  }
  const double* values = values_.data();
  const auto x_of = [&](int64_t i) {
    return ColumnOf(time_range_.minimum + static_cast<double>(i) / rate_, window, rect_.left,
                    width);
  };
  const int32_t first_x = x_of(first);
  const int32_t last_x = x_of(stop - 1);
  if (last_x < first_x || last_x - first_x >= stop - first) return false;

  // The extremes of the columns depend on the samples, the window and the columns alone: a
  // repaint that changes none of them (a new layout of the same graph, the next tick of the
  // clock) takes them as the last build left them, instead of going through every sample again.
  const size_t columns = static_cast<size_t>(last_x - first_x) + 1;
  const ColumnKey key{std::bit_cast<uint64_t>(window.minimum),
                      std::bit_cast<uint64_t>(window.maximum),
                      rect_.left,
                      width,
                      first,
                      stop};
  if (!column_cache_.valid || !(column_cache_.key == key)) {
    column_cache_.valid = false;
    // starts[k]: the first sample of column first_x + k; the last entry is `stop`.
    std::vector<int64_t> starts(columns + 1);
    starts[0] = first;
    starts[columns] = stop;
    const double seconds_per_column = window.Width() / width;
    // Each column's first sample is estimated from its left edge, then checked by the columns of
    // the estimate and of the sample before it. The estimates are mapped in a pass of their own, so
    // that the mappings of neighbouring columns overlap instead of each waiting on the last one's
    // test.
    for (size_t k = 1; k < columns; ++k) {
      const int32_t x = first_x + static_cast<int32_t>(k);
      const double edge = static_cast<double>(x - rect_.left) * seconds_per_column + window.minimum;
      double estimate = std::ceil((edge - time_range_.minimum) * rate_);
      // The column's first sample lies after `first` (in first_x) and no later than the last.
      if (!(estimate >= static_cast<double>(first + 1))) estimate = static_cast<double>(first + 1);
      if (!(estimate <= static_cast<double>(stop - 1))) estimate = static_cast<double>(stop - 1);
      starts[k] = static_cast<int64_t>(estimate);
    }
    std::vector<int32_t> mapped(2 * columns);
    for (size_t k = 1; k < columns; ++k) {
      mapped[2 * k] = x_of(starts[k]);
      mapped[2 * k + 1] = x_of(starts[k] - 1);
    }
    for (size_t k = 1; k < columns; ++k) {
      const int32_t x = first_x + static_cast<int32_t>(k);
      int64_t j = starts[k];
      const bool at_or_after = mapped[2 * k] >= x;
      const bool before_is_before = mapped[2 * k + 1] < x;
      if (!at_or_after) {
        while (x_of(++j) < x) {
        }
      } else if (!before_is_before) {
        while (x_of(j - 1) >= x) --j;
      }
      starts[k] = j;
    }

    // Each column's lowest and highest value, in a pass of their own (a gap anywhere leaves the
    // build to the walk). An empty column keeps none (NaN); with no gap, every other has both.
    std::vector<double>& extremes = column_cache_.extremes;
    extremes.assign(2 * columns, std::nan(""));
    bool gap = false;
    for (size_t k = 0; k < columns; ++k) {
      const int64_t from = starts[k];
      const int64_t to = starts[k + 1];
      if (from == to) continue;
      const ColumnExtremes found = ExtremesOf(values + from, values + to);
      gap |= found.gap;
      extremes[2 * k] = found.low;
      extremes[2 * k + 1] = found.high;
    }
    column_cache_.key = key;
    column_cache_.gap = gap;
    column_cache_.valid = true;
  }
  if (column_cache_.gap) return false;
  const std::vector<double>& extremes = column_cache_.extremes;

  // Every column that a later sample leaves gets its highest and lowest point (the column of
  // the last sample gets none), while the buffer has room for a step.
  auto buffer = PointBuffer();
  for (size_t k = 0; k + 1 < columns && n + 3 <= kBufferSize; ++k) {
    if (std::isnan(extremes[2 * k])) continue;
    const int32_t a = ValueToY(extremes[2 * k]);
    const int32_t b = ValueToY(extremes[2 * k + 1]);
    const int32_t x = first_x + static_cast<int32_t>(k);
    buffer[n++] = {x, std::max(a, b)};
    buffer[n++] = {x, std::min(a, b)};
  }
  return true;
}

int32_t VGraphTraceSamples::BuildAveragePoints(int32_t multiplier, const VGraphSpan& window,
                                               double t0, double t1) const {
  const VGraphSpan* reference = nullptr;
  for (const VGraphSpan& cycle : average_cycles_) {
    if (cycle.minimum <= t0 && t0 <= cycle.maximum) reference = &cycle;
  }
  if (!reference || !(reference->Width() > 0.0)) return 0;
  auto buffer = PointBuffer();
  const double step = 1.0 / rate_;
  const double end = t1 + step;
  int32_t n = 0;
  for (int64_t k = 0; n < kBufferSize; ++k) {
    const double t = t0 + static_cast<double>(k) * step;
    if (!(t < end)) break;
    double deviation = 0.0;
    const double mean = CycleMeanAndStdev(t, &deviation, average_cycles_, *reference);
    if (std::isnan(mean)) continue;
    const double value =
        multiplier != 0 && !std::isnan(deviation) ? mean + multiplier * deviation : mean;
    buffer[n++] = {TimeToX(t, window), ValueToY(value)};
  }
  return n;
}

double VGraphTraceSamples::CycleMeanAndStdev(double time, double* deviation,
                                             std::span<const VGraphSpan> cycles,
                                             const VGraphSpan& reference) const {
  const double nan = std::nan("");
  const double q = (time - reference.minimum) / reference.Width();
  const int64_t count = static_cast<int64_t>(values_.size());
  double mean = 0.0;
  double variance = 0.0;
  int64_t k = 0;
  for (const VGraphSpan& cycle : cycles) {
    const double g = (cycle.Width() * q + cycle.minimum - time_range_.minimum) * rate_;
    if (std::isnan(g) || g < 0.0 || g > static_cast<double>(count - 1)) continue;
    const int64_t i = TruncateIndex(g);
    const double fraction = g - static_cast<double>(i);
    const double x =
        fraction == 0.0 ? ValueAt(i) : ValueAt(i) + (ValueAt(i + 1) - ValueAt(i)) * fraction;
    if (std::isnan(x)) continue;
    ++k;
    const double previous_mean = mean;
    mean += (x - mean) / static_cast<double>(k);
    if (k == 1) {
      variance = 0.0;
    } else {
      const double kd = static_cast<double>(k);
      variance =
          ((kd - 2.0) * variance + (kd - 1.0) * (previous_mean - mean) * (previous_mean - mean) +
           (x - mean) * (x - mean)) /
          (kd - 1.0);
    }
  }
  if (k == 0) {
    if (deviation) *deviation = nan;
    return nan;
  }
  if (deviation) *deviation = std::sqrt(variance);
  return mean;
}

bool VGraphTraceSamples::DrawBooleanBars(plat::gfx::DeviceContext* dc, const plat::Point* point,
                                         int32_t height, uint32_t colour,
                                         const VGraphSpan& window) const {
  const int32_t width = rect_.right - rect_.left;
  if (width <= 0 || !window.set || !(rate_ > 0.0) || values_.empty()) return false;
  const double t0 = std::max(window.minimum, time_range_.minimum);
  const double t1 =
      std::min(static_cast<double>(width - 1) / width * window.Width() + window.minimum,
               time_range_.maximum);
  const int64_t count = static_cast<int64_t>(values_.size());
  int64_t i = std::max<int64_t>(0, TruncateIndex((t0 - time_range_.minimum) * rate_));
  while (i < count && std::isnan(values_[static_cast<size_t>(i)])) ++i;
  const int64_t last = TruncateIndex((t1 - time_range_.minimum) * rate_) + 1;

  const plat::gfx::Brush brush = plat::gfx::Brush::solid(colour);
  const auto bar = [&](int32_t from, int32_t to) {
    const plat::Rect r{from, rect_.bottom - height, to, rect_.bottom};
    if (point) {
      return point->x >= r.left && point->x < r.right && point->y >= r.top && point->y < r.bottom;
    }
    if (dc) dc->fill_rect(r, brush);
    return false;
  };

  bool open = false;
  int32_t start = 0;
  for (; i <= last && i < count; ++i) {
    const double v = values_[static_cast<size_t>(i)];
    const int32_t column = TimeToX(time_range_.minimum + static_cast<double>(i) / rate_, window);
    if (v == 1.0 && !open) {
      open = true;
      start = column;
    } else if (v == 0.0 && open) {
      open = false;
      if (bar(start, column)) return true;
    }
  }
  return open && bar(start, rect_.right);
}

void VGraphTraceSamples::DrawCurve(plat::gfx::DeviceContext& dc, const VGraphSpan& window,
                                   uint32_t style, int32_t width, uint32_t colour,
                                   bool selected) const {
  int32_t breaks = 0;
  const int32_t n = BuildPoints(0, window, &breaks);
  if (n == 0) return;
  auto points = PointBuffer().first(static_cast<size_t>(n));
  const int32_t pen_width = width > 1 && selected ? width * 2 : std::max(width, 1);
  const plat::gfx::Pen previous = dc.select_pen({style, pen_width, colour});
  DrawPolylineWithBreaks(dc, points, breaks);
  if (width <= 1 && selected) {
    const plat::Point moves[] = {{1, 0}, {0, 1}, {-1, 0}};
    for (const plat::Point& move : moves) {
      for (plat::Point& p : points) {
        if (IsBreak(p)) continue;
        p.x += move.x;
        p.y += move.y;
      }
      DrawPolylineWithBreaks(dc, points, breaks);
    }
  }
  dc.select_pen(previous);
}

void VGraphTraceSamples::DrawDeviation(plat::gfx::DeviceContext& dc, const VGraphSpan& window,
                                       bool lines, uint32_t line_style, uint32_t line_colour,
                                       bool shade, uint32_t band_colour) const {
  const plat::gfx::Rop2 previous_rop =
      dc.set_rop2(dc.bk_color() != 0 ? plat::gfx::Rop2::MaskPen : plat::gfx::Rop2::MergePen);
  const plat::gfx::Pen previous_pen = dc.select_pen({line_style, 1, line_colour});
  auto buffer = PointBuffer();
  const int32_t n = BuildPoints(+1, window, nullptr);
  if (lines && n > 0) dc.polyline(buffer.first(static_cast<size_t>(n)));
  if (n > 0 && 2 * n <= kBufferSize) {
    std::reverse_copy(buffer.begin(), buffer.begin() + n, buffer.begin() + n);
    // The lower line is built from the buffer's start and keeps the upper one reversed above.
    const int32_t lower = BuildPoints(-1, window, nullptr);
    if (lower == n) {
      if (lines) dc.polyline(buffer.first(static_cast<size_t>(n)));
      if (shade) {
        // The closed outline filled through the raster operation, without an edge.
        dc.select_pen(plat::gfx::Pen::null());
        const plat::gfx::Brush previous_brush =
            dc.select_brush(plat::gfx::Brush::solid(band_colour));
        const plat::gfx::FillMode previous_mode =
            dc.set_poly_fill_mode(plat::gfx::FillMode::Alternate);
        dc.polygon(buffer.first(static_cast<size_t>(2 * n)));
        dc.set_poly_fill_mode(previous_mode);
        dc.select_brush(previous_brush);
      }
    }
  }
  dc.select_pen(previous_pen);
  dc.set_rop2(previous_rop);
}

void VGraphTraceSamples::DrawEventLines(
    plat::gfx::DeviceContext& dc, const VGraphSpan& window,
    const std::function<std::optional<double>(double, double)>& next_event) const {
  constexpr double kPast = 1.1920928955078125e-07;
  std::optional<double> event = next_event(window.minimum, window.maximum);
  // Each search starts past the last event found, so the walk ends; the bound guards a
  // finder that answers outside the range it was given.
  for (int guard = 0; event && *event <= window.maximum && guard < 100000; ++guard) {
    const int32_t x = TimeToX(*event, window);
    dc.move_to({x, rect_.top});
    dc.line_to({x, rect_.bottom});
    event = next_event(*event + kPast, window.maximum);
  }
}

uint32_t VGraphTraceSamples::MixBandColour(uint32_t shade, uint32_t context) {
  const auto channel = [](uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; };
  uint32_t mixed[3];
  uint32_t shade_sum = 0;
  uint32_t mixed_sum = 0;
  for (int c = 0; c < 3; ++c) {
    mixed[c] = (channel(context, 8 * c) + 5 * channel(shade, 8 * c)) / 6;
    shade_sum += channel(shade, 8 * c);
    mixed_sum += mixed[c];
  }
  if (mixed_sum == 0) return shade & 0xFFFFFFu;
  uint32_t result = 0;
  // A channel scaled past full strength stays at full strength rather than wrapping round.
  for (int c = 0; c < 3; ++c) {
    result |= std::min(mixed[c] * shade_sum / mixed_sum, 0xFFu) << (8 * c);
  }
  return result;
}

plat::Rect VGraphTraceSamples::SideBySidePanel(const plat::Rect& rect, int32_t count,
                                               int32_t index) {
  if (count <= 0) return {};
  const double width = static_cast<double>(rect.right - rect.left) / count;
  const double left = rect.left + width * index;
  return {static_cast<int32_t>(left), rect.top, static_cast<int32_t>(left + width), rect.bottom};
}

bool VGraphTraceSamples::Picks(plat::Point point, const VGraphSpan& window, bool boolean,
                               int32_t bar_height) const {
  if (boolean) return DrawBooleanBars(nullptr, &point, bar_height, 0, window);
  int32_t breaks = 0;
  const int32_t n = BuildPoints(0, window, point.x - kHitColumns, point.x + kHitColumns, &breaks);
  return HitsPolyline(point, n);
}

bool VGraphTraceSamples::HitsPolyline(plat::Point point, int32_t count) {
  const auto buffer = PointBuffer();
  count = std::min(count, kBufferSize);
  for (int32_t k = 0; k + 1 < count; ++k) {
    const plat::Point a = buffer[k];
    const plat::Point b = buffer[k + 1];
    if (IsBreak(a) || IsBreak(b) || (a.x == b.x && a.y == b.y)) continue;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t = ((point.x - a.x) * dx + (point.y - a.y) * dy) / (dx * dx + dy * dy);
    const double fx = a.x + t * dx;
    const double fy = a.y + t * dy;
    if (fx < std::min(a.x, b.x) || fx > std::max(a.x, b.x)) continue;
    if (fy < std::min(a.y, b.y) || fy > std::max(a.y, b.y)) continue;
    if (std::hypot(point.x - fx, point.y - fy) <= kHitDistance) return true;
  }
  return false;
}

void DrawPolylineWithBreaks(plat::gfx::DeviceContext& dc, std::span<const plat::Point> points,
                            int32_t breaks) {
  // The points step forward in time, so a wide pen can draw them column by column.
  if (breaks <= 0) {
    dc.polyline_columns(points);
    return;
  }
  size_t start = 0;
  for (size_t i = 0; i <= points.size(); ++i) {
    if (i < points.size() && !IsBreak(points[i])) continue;
    if (i - start >= 2) dc.polyline_columns(points.subspan(start, i - start));
    start = i + 1;
  }
}
