#include "drawing/VGraphTraceSamples.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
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

// Samples in a block of level 0 of a summary kept in single precision: half a line of memory, so
// that a column's ragged ends take two vectors each.
constexpr int kSingleBlock = 8;
static_assert(kSingleBlock == VGraphTraceSamples::kSummaryBlock);
// Runs of whole blocks are taken two pairs at a time.
static_assert(VGraphTraceSamples::kSummaryBlock % 4 == 0);

// A running lowest value and negated highest value, so that one comparison keeps both (the
// summary keeps its blocks as such pairs), and whether a value was missing. Without a missing
// value the order of the values taken does not change the lowest and highest.
class Extent {
 public:
  // Each call inlined where it is used: a column's extremes take a few of them.
  // The pairs (lowest, negated highest) [pairs, pairs + 2 count); a pair of NaN is missing.
  [[gnu::always_inline]] void TakePairs(const double* pairs, int64_t count) {
#if defined(__SSE2__)
    for (int64_t k = 0; k < count; ++k) {
      const __m128d pair = _mm_loadu_pd(pairs + 2 * k);
      missing_ = _mm_or_pd(missing_, _mm_cmpunord_pd(pair, pair));
      extent_ = _mm_min_pd(pair, extent_);
    }
#else
    for (int64_t k = 0; k < count; ++k) {
      missing_ |= std::isnan(pairs[2 * k]);
      low_ = std::min(low_, pairs[2 * k]);
      negated_high_ = std::min(negated_high_, pairs[2 * k + 1]);
    }
#endif
  }
  // The samples [block + first, block + end) of a block of kSummaryBlock samples, read whole.
  [[gnu::always_inline]] void TakeLanes(const double* block, int64_t first, int64_t end) {
    static_assert(VGraphTraceSamples::kSummaryBlock == 8);
#if defined(__SSE2__)
    // kLanesFrom[r]: all bits set in the lanes from r on.
    alignas(16) static constexpr uint64_t kLanesFrom[9][8] = {
        {~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull},
        {0, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull},
        {0, 0, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull},
        {0, 0, 0, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull},
        {0, 0, 0, 0, ~0ull, ~0ull, ~0ull, ~0ull},
        {0, 0, 0, 0, 0, ~0ull, ~0ull, ~0ull},
        {0, 0, 0, 0, 0, 0, ~0ull, ~0ull},
        {0, 0, 0, 0, 0, 0, 0, ~0ull},
        {0, 0, 0, 0, 0, 0, 0, 0}};
    const __m128d inf = _mm_set1_pd(std::numeric_limits<double>::infinity());
    const __m128d negative_inf = _mm_set1_pd(-std::numeric_limits<double>::infinity());
    __m128d lows = inf;
    __m128d highs = negative_inf;
    for (int lane = 0; lane < 8; lane += 2) {
      const __m128d keep =
          _mm_andnot_pd(_mm_load_pd(reinterpret_cast<const double*>(&kLanesFrom[end][lane])),
                        _mm_load_pd(reinterpret_cast<const double*>(&kLanesFrom[first][lane])));
      const __m128d v = _mm_loadu_pd(block + lane);
      missing_ = _mm_or_pd(missing_, _mm_and_pd(keep, _mm_cmpunord_pd(v, v)));
      const __m128d kept = _mm_and_pd(keep, v);
      lows = _mm_min_pd(_mm_or_pd(kept, _mm_andnot_pd(keep, inf)), lows);
      highs = _mm_max_pd(_mm_or_pd(kept, _mm_andnot_pd(keep, negative_inf)), highs);
    }
    const __m128d low = _mm_min_sd(lows, _mm_unpackhi_pd(lows, lows));
    const __m128d high = _mm_max_sd(highs, _mm_unpackhi_pd(highs, highs));
    const __m128d pair = _mm_unpacklo_pd(low, _mm_xor_pd(high, _mm_set1_pd(-0.0)));
    extent_ = _mm_min_pd(pair, extent_);
#else
    for (int64_t k = first; k < end; ++k) {
      missing_ |= std::isnan(block[k]);
      low_ = std::min(low_, block[k]);
      negated_high_ = std::min(negated_high_, -block[k]);
    }
#endif
  }
  // The same for a block of kSingleBlock samples kept in single precision, within a line of memory.
  [[gnu::always_inline]] void TakeLanes(const float* block, int64_t first, int64_t end) {
#if defined(__SSE2__)
    const __m128i from = _mm_set1_epi32(static_cast<int32_t>(first));
    const __m128i until = _mm_set1_epi32(static_cast<int32_t>(end));
    const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 negative_inf = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 lows = inf;
    __m128 highs = negative_inf;
    __m128 missing = _mm_setzero_ps();
    __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    for (int at = 0; at < kSingleBlock; at += 4) {
      const __m128 keep = _mm_castsi128_ps(
          _mm_andnot_si128(_mm_cmplt_epi32(lane, from), _mm_cmplt_epi32(lane, until)));
      lane = _mm_add_epi32(lane, _mm_set1_epi32(4));
      const __m128 v = _mm_load_ps(block + at);
      missing = _mm_or_ps(missing, _mm_and_ps(keep, _mm_cmpunord_ps(v, v)));
      const __m128 kept = _mm_and_ps(keep, v);
      lows = _mm_min_ps(_mm_or_ps(kept, _mm_andnot_ps(keep, inf)), lows);
      highs = _mm_max_ps(_mm_or_ps(kept, _mm_andnot_ps(keep, negative_inf)), highs);
    }
    lows = _mm_min_ps(lows, _mm_movehl_ps(lows, lows));
    lows = _mm_min_ss(lows, _mm_shuffle_ps(lows, lows, 1));
    highs = _mm_max_ps(highs, _mm_movehl_ps(highs, highs));
    highs = _mm_max_ss(highs, _mm_shuffle_ps(highs, highs, 1));
    missing = _mm_or_ps(missing, _mm_movehl_ps(missing, missing));
    missing = _mm_or_ps(missing, _mm_shuffle_ps(missing, missing, 1));
    const __m128 pair = _mm_unpacklo_ps(lows, _mm_xor_ps(highs, _mm_set1_ps(-0.0f)));
    missing_ = _mm_or_pd(missing_, _mm_castps_pd(_mm_unpacklo_ps(missing, missing)));
    extent_ = _mm_min_pd(_mm_cvtps_pd(pair), extent_);
#else
    for (int64_t k = first; k < end; ++k) {
      missing_ |= std::isnan(block[k]);
      low_ = std::min(low_, static_cast<double>(block[k]));
      negated_high_ = std::min(negated_high_, -static_cast<double>(block[k]));
    }
#endif
  }
  // The same for pairs kept in single precision; lowest and highest are those of the pairs read
  // as doubles.
  [[gnu::always_inline]] void TakePairs(const float* pairs, int64_t count) {
#if defined(__SSE2__)
    const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 extent = inf;
    __m128 missing = _mm_setzero_ps();
    int64_t k = 0;
    for (; k + 2 <= count; k += 2) {
      const __m128 two = _mm_loadu_ps(pairs + 2 * k);
      missing = _mm_or_ps(missing, _mm_cmpunord_ps(two, two));
      extent = _mm_min_ps(two, extent);
    }
    if (k < count) {
      const __m128 one = _mm_loadl_pi(inf, reinterpret_cast<const __m64*>(pairs + 2 * k));
      missing = _mm_or_ps(missing, _mm_cmpunord_ps(one, one));
      extent = _mm_min_ps(one, extent);
    }
    extent = _mm_min_ps(extent, _mm_movehl_ps(extent, extent));
    missing = _mm_or_ps(missing, _mm_movehl_ps(missing, missing));
    missing_ = _mm_or_pd(missing_, _mm_castps_pd(_mm_unpacklo_ps(missing, missing)));
    extent_ = _mm_min_pd(_mm_cvtps_pd(extent), extent_);
#else
    for (int64_t k = 0; k < count; ++k) {
      missing_ |= std::isnan(pairs[2 * k]);
      low_ = std::min(low_, static_cast<double>(pairs[2 * k]));
      negated_high_ = std::min(negated_high_, static_cast<double>(pairs[2 * k + 1]));
    }
#endif
  }
  // Two runs of `count` pairs each.
  [[gnu::always_inline]] void TakeRuns(const double* first, const double* second, int64_t count) {
    TakePairs(first, count);
    TakePairs(second, count);
  }
  // The same in single precision for an even count: the runs' pairs are taken side by side and
  // the result is reduced once.
  [[gnu::always_inline]] void TakeRuns(const float* first, const float* second, int64_t count) {
#if defined(__SSE2__)
    __m128 extent = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 missing = _mm_setzero_ps();
    for (int64_t k = 0; k + 2 <= count; k += 2) {
      const __m128 a = _mm_loadu_ps(first + 2 * k);
      const __m128 b = _mm_loadu_ps(second + 2 * k);
      missing = _mm_or_ps(missing, _mm_cmpunord_ps(a, b));
      extent = _mm_min_ps(_mm_min_ps(a, b), extent);
    }
    extent = _mm_min_ps(extent, _mm_movehl_ps(extent, extent));
    missing = _mm_or_ps(missing, _mm_movehl_ps(missing, missing));
    missing_ = _mm_or_pd(missing_, _mm_castps_pd(_mm_unpacklo_ps(missing, missing)));
    extent_ = _mm_min_pd(_mm_cvtps_pd(extent), extent_);
#else
    TakePairs(first, count);
    TakePairs(second, count);
#endif
  }
  // A block split between two neighbouring columns: its samples [block, block + split) into this
  // extent, and those from `split` to the block's end into `after`, which starts anew.
  [[gnu::always_inline]] void SplitLanes(const double* block, int64_t split, Extent& after) {
    TakeLanes(block, 0, split);
    after = Extent();
    after.TakeLanes(block, split, VGraphTraceSamples::kSummaryBlock);
  }
  // The same for a block of kSingleBlock samples in single precision, whose line is read once for
  // both columns. Each sample is bounded by +-infinity, by lane, so that it counts only on its own
  // side of the split (min(v, +inf) and max(v, -inf) are v, the others the side's neutral value),
  // and a block holding a missing value is taken lane by lane instead.
  [[gnu::always_inline]] void SplitLanes(const float* block, int64_t split, Extent& after) {
#if defined(__SSE2__)
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // From kBounds + kSingleBlock - split on: +inf in the lanes before the split, -inf from it.
    alignas(64) static constexpr std::array<float, 2 * kSingleBlock> kBounds = [] {
      std::array<float, 2 * kSingleBlock> bounds{};
      for (int k = 0; k < 2 * kSingleBlock; ++k) bounds[k] = k < kSingleBlock ? kInf : -kInf;
      return bounds;
    }();
    const float* bounds = kBounds.data() + kSingleBlock - split;
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 lows_before = _mm_set1_ps(kInf);
    __m128 highs_before = _mm_set1_ps(-kInf);
    __m128 lows_after = lows_before;
    __m128 highs_after = highs_before;
    __m128 missing = _mm_setzero_ps();
    for (int at = 0; at < kSingleBlock; at += 4) {
      const __m128 v = _mm_load_ps(block + at);
      const __m128 bound = _mm_loadu_ps(bounds + at);
      const __m128 negated = _mm_xor_ps(bound, sign);
      missing = _mm_or_ps(missing, _mm_cmpunord_ps(v, v));
      lows_before = _mm_min_ps(_mm_max_ps(v, negated), lows_before);
      highs_before = _mm_max_ps(_mm_min_ps(v, bound), highs_before);
      lows_after = _mm_min_ps(_mm_max_ps(v, bound), lows_after);
      highs_after = _mm_max_ps(_mm_min_ps(v, negated), highs_after);
    }
    if (_mm_movemask_ps(missing) != 0) {
      TakeLanes(block, 0, split);
      after = Extent();
      after.TakeLanes(block, split, kSingleBlock);
      return;
    }
    // Each side's (lowest, negated highest), before in the low half and after in the high half.
    const __m128 negated_before = _mm_xor_ps(highs_before, sign);
    const __m128 negated_after = _mm_xor_ps(highs_after, sign);
    const __m128 before = _mm_min_ps(_mm_unpacklo_ps(lows_before, negated_before),
                                     _mm_unpackhi_ps(lows_before, negated_before));
    const __m128 behind = _mm_min_ps(_mm_unpacklo_ps(lows_after, negated_after),
                                     _mm_unpackhi_ps(lows_after, negated_after));
    const __m128 both = _mm_min_ps(_mm_movelh_ps(before, behind), _mm_movehl_ps(behind, before));
    extent_ = _mm_min_pd(_mm_cvtps_pd(both), extent_);
    after.extent_ = _mm_cvtps_pd(_mm_movehl_ps(both, both));
    after.missing_ = _mm_setzero_pd();
#else
    TakeLanes(block, 0, split);
    after = Extent();
    after.TakeLanes(block, split, kSingleBlock);
#endif
  }
  [[gnu::always_inline]] void Take(const ColumnExtremes& found) {
    const double pair[2] = {found.gap ? std::nan("") : found.low,
                            found.gap ? std::nan("") : -found.high};
    TakePairs(pair, 1);
  }
  [[gnu::always_inline]] ColumnExtremes Result() const {
#if defined(__SSE2__)
    return {_mm_cvtsd_f64(extent_), -_mm_cvtsd_f64(_mm_unpackhi_pd(extent_, extent_)),
            _mm_movemask_pd(missing_) != 0};
#else
    return {low_, -negated_high_, missing_};
#endif
  }

 private:
#if defined(__SSE2__)
  __m128d extent_ = _mm_set1_pd(std::numeric_limits<double>::infinity());
  __m128d missing_ = _mm_setzero_pd();
#else
  double low_ = std::numeric_limits<double>::infinity();
  double negated_high_ = std::numeric_limits<double>::infinity();
  bool missing_ = false;
#endif
};

// Samples in a block of level 0 of a summary whose pairs are of the type.
template <typename Pair>
constexpr int64_t FirstBlock() {
  return std::is_same_v<Pair, float> ? kSingleBlock : VGraphTraceSamples::kSummaryBlock;
}

// The extremes of the samples [from, to) through the blocks' summary (see the header): the
// samples of the range in the blocks at its two ends, then at each level the blocks at the ends of
// the whole blocks that fit, up to the level whose blocks that fit are few. Lowest and highest do
// not mind a value taken twice, so those ends are taken as the first and the last few whole blocks,
// overlapping where the blocks are few: a like amount of work for ranges of like length, and one
// line of memory at each end of the range. The same extremes as ExtremesOf over the samples, and
// the same gap. `blocks` holds the samples of level 0's blocks, in the summary's precision.
// Neighbouring columns share the block at the edge between them: with `carried` set, `carry`
// holds the extremes of the samples from `from` to the end of its block, and each call leaves
// there those from `to` to the end of its block (setting `carried`) where it read that block.
template <typename Pair>
ColumnExtremes SummaryExtremes(const std::vector<std::vector<Pair>>& levels, int64_t origin,
                               const Pair* blocks, const double* values, int64_t count,
                               int64_t from, int64_t to, Extent& carry, bool& carried) {
  constexpr int64_t kBlock = VGraphTraceSamples::kSummaryBlock;
  constexpr int64_t kFirst = FirstBlock<Pair>();
  const bool was_carried = carried;
  carried = false;
  if (levels.empty() || to - from < 2 * kFirst) return ExtremesOf(values + from, values + to);
  Extent extent;
  // The whole blocks [a, b) of level 0, and the samples on either side of them.
  int64_t a = 0;
  if (from < origin) {
    extent.Take(ExtremesOf(values + from, values + origin));
  } else {
    // Neither difference is negative here: a division of unsigned numbers by a power of two.
    const uint64_t offset = static_cast<uint64_t>(from - origin);
    a = static_cast<int64_t>((offset + kFirst - 1) / kFirst);
    const int64_t lane = static_cast<int64_t>(offset % kFirst);
    if (lane != 0) {
      if (was_carried) {
        extent = carry;
      } else {
        extent.TakeLanes(blocks + (a - 1) * kFirst, lane, kFirst);
      }
    }
  }
  // The range ends past `origin`, which lies within the first line of samples: the range is
  // longer.
  int64_t b = static_cast<int64_t>(static_cast<uint64_t>(to - origin) / kFirst);
  const int64_t lanes = static_cast<int64_t>(static_cast<uint64_t>(to - origin) % kFirst);
  if (lanes != 0) {
    if (origin + (b + 1) * kFirst <= count) {
      extent.SplitLanes(blocks + b * kFirst, lanes, carry);
      carried = true;
    } else {
      extent.Take(ExtremesOf(values + origin + b * kFirst, values + to));
    }
  }
  for (size_t level = 0;; ++level) {
    const Pair* pairs = levels[level].data();
    const int64_t whole = b - a;
    if (whole >= kBlock / 2 && whole < 2 * kBlock) {
      // Two runs of a fixed length that together cover the blocks.
      const int64_t run = whole < kBlock ? kBlock / 2 : kBlock;
      extent.TakeRuns(pairs + 2 * a, pairs + 2 * (b - run), run);
      return extent.Result();
    }
    if (whole < 2 * kBlock || level + 1 == levels.size()) {
      extent.TakePairs(pairs + 2 * a, whole);
      return extent.Result();
    }
    extent.TakeRuns(pairs + 2 * a, pairs + 2 * (b - kBlock), kBlock);
    a = (a + kBlock - 1) / kBlock;
    b /= kBlock;
  }
}

}  // namespace

std::span<plat::Point, VGraphTraceSamples::kBufferSize> VGraphTraceSamples::PointBuffer() {
  static std::array<plat::Point, kBufferSize> buffer;
  return buffer;
}

void VGraphTraceSamples::SetSamples(std::vector<double> values, std::vector<double> deviations,
                                    const VGraphSpan& time_range, double rate) {
  values_ = std::move(values);
  lines_ = {};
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
  lines_ = {};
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
  // The value axis spans the rectangle's rows: its maximum on the top row, its minimum on the
  // last row inside. The bottom edge lies outside the rectangle (on the time axis line under a
  // graph), where a curve at its lowest value would be clipped away.
  const int32_t last_row = rect_.bottom - 1;
  const double fraction = (value - value_axis_.minimum) / value_axis_.Width();
  return last_row - TruncatePixel(fraction * (last_row - rect_.top));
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
  if (BuildColumnExtremes(window, first, std::min(last + 2, count), with_deviation ? multiplier : 0,
                          breaks, n))
    return n;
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

// Where both mappings only ever grow or only ever shrink with their argument (checked here), a
// column's samples are found from its left edge and, without a gap, its extremes are those of its
// extreme values: two time mappings a column, independent of the other columns', and two value
// mappings, instead of one of each a sample. The points are those of the sample by sample walk in
// BuildPoints; false leaves the walk to it. A deviation line (multiplier +1 or -1) is built so from
// the values moved by the deviations where its columns hold many samples each.
bool VGraphTraceSamples::BuildColumnExtremes(const VGraphSpan& window, int64_t first, int64_t stop,
                                             int32_t multiplier, int32_t* breaks,
                                             int32_t& n) const {
  const int32_t width = rect_.right - rect_.left;
  const double value_width = value_axis_.Width();
  if (!std::isfinite(value_width) || value_width == 0.0 || !std::isfinite(value_axis_.minimum) ||
      rect_.bottom <= rect_.top) {
    return false;
  }
  if (!std::isfinite(window.Width()) || !(window.Width() > 0.0) || !std::isfinite(window.minimum) ||
      !std::isfinite(rate_) || first >= stop) {
    return false;
  }
  const int64_t count = static_cast<int64_t>(values_.size());
  const auto x_of = [&](int64_t i) {
    return ColumnOf(time_range_.minimum + static_cast<double>(i) / rate_, window, rect_.left,
                    width);
  };
  const int32_t first_x = x_of(first);
  const int32_t last_x = x_of(stop - 1);
  if (last_x < first_x || last_x - first_x >= stop - first) return false;
  // Columns of many samples each, worth a summary.
  const size_t columns = static_cast<size_t>(last_x - first_x) + 1;
  const bool summarised = stop - first >= static_cast<int64_t>(2 * columns) * kSummaryBlock;
  Line& line = lines_[static_cast<size_t>(multiplier + 1)];
  const double* values = values_.data();
  if (multiplier != 0) {
    if (!summarised) return false;
    values = MovedSamples(line, multiplier);
    if (!values) return false;
  }
  ColumnCache& cache = line.columns;
  const Summary& summary = line.summary;

  // The extremes of the columns depend on the samples, the window and the columns alone: a
  // repaint that changes none of them (a new layout of the same graph, the next tick of the
  // clock) takes them as the last build left them, instead of going through every sample again.
  const ColumnKey key{std::bit_cast<uint64_t>(window.minimum),
                      std::bit_cast<uint64_t>(window.maximum),
                      rect_.left,
                      width,
                      first,
                      stop};
  if (!cache.valid || !(cache.key == key)) {
    cache.valid = false;
    // starts[k]: the first sample of column first_x + k; the last entry is `stop`. The buffers
    // of the last build are filled again, so that a repaint asks for no new memory.
    std::vector<int64_t>& starts = cache.starts;
    starts.resize(columns + 1);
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
    // One scratch buffer for every trace, as the point buffer is.
    static std::vector<int32_t> mapped;
    mapped.resize(2 * columns);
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

    // Each column's lowest and highest value, in a pass of their own: NaN for a column without
    // samples or with a gap, whose samples the build walks one by one.
    if (summarised) EnsureSummary(line.summary, values);
    std::vector<double>& extremes = cache.extremes;
    extremes.resize(2 * columns);
    // The line at the first sample of a column some way ahead, and its first blocks, are asked
    // for early: the columns' ends lie too far apart for the processor to foresee them.
    constexpr size_t kAhead = 24;
    const auto find_extremes = [&](const auto& levels, const auto* blocks) {
      const int64_t origin = summary.origin;
      Extent carry;
      bool carried = false;
      for (size_t k = 0; k < columns; ++k) {
        const int64_t from = starts[k];
        const int64_t to = starts[k + 1];
        if (k + kAhead < columns) {
          const int64_t ahead = starts[k + kAhead];
          if (levels.empty()) {
            __builtin_prefetch(values + ahead);
          } else {
            // The line of the blocks' samples that holds it. The whole blocks' extremes are read
            // in order, as the processor foresees; a sample outside the blocks asks for a line
            // that is not read, which does no harm.
            __builtin_prefetch(reinterpret_cast<const void*>(
                reinterpret_cast<uintptr_t>(blocks) +
                static_cast<uintptr_t>(ahead - origin) * sizeof(*blocks)));
          }
        }
        extremes[2 * k] = extremes[2 * k + 1] = std::nan("");
        if (from == to) continue;
        const ColumnExtremes found =
            SummaryExtremes(levels, origin, blocks, values, count, from, to, carry, carried);
        if (found.gap) continue;
        extremes[2 * k] = found.low;
        extremes[2 * k + 1] = found.high;
      }
    };
    // Without a summary the levels are empty and each column is read sample by sample.
    if (summary.float_levels.empty()) {
      find_extremes(summary.levels, values + summary.origin);
    } else {
      find_extremes(summary.float_levels,
                    summary.float_samples.data() + summary.float_samples_start);
    }
    cache.key = key;
    cache.valid = true;
  }
  const std::vector<double>& extremes = cache.extremes;
  const std::vector<int64_t>& starts = cache.starts;

  // The walk of BuildPoints, a column at a time where the column has no gap: a column's first
  // sample closes the column before it (its highest and lowest point) unless a gap just did, and
  // its other samples only widen it; the column of the last sample gets no points. A gap closes
  // the column it interrupts with a break, once, after the first points; the next sample opens a
  // new column. A build stops rather than run past the buffer.
  auto buffer = PointBuffer();
  int32_t column = first_x;
  int32_t highest = ValueToY(values[first]);
  int32_t lowest = highest;
  bool restart = false;
  const auto take = [&](int32_t x, int32_t high_y, int32_t low_y) {
    if (restart || x != column) {
      if (!restart) {
        if (n + 3 > kBufferSize) return false;
        buffer[n++] = {column, highest};
        buffer[n++] = {column, lowest};
      }
      restart = false;
      column = x;
      highest = high_y;
      lowest = low_y;
      return true;
    }
    highest = std::max(highest, high_y);
    lowest = std::min(lowest, low_y);
    return true;
  };
  for (size_t k = 0; k < columns; ++k) {
    const int32_t x = first_x + static_cast<int32_t>(k);
    const int64_t from = starts[k];
    const int64_t to = starts[k + 1];
    if (from == to) continue;
    if (!std::isnan(extremes[2 * k])) {
      const int32_t a = ValueToY(extremes[2 * k]);
      const int32_t b = ValueToY(extremes[2 * k + 1]);
      if (!take(x, std::max(a, b), std::min(a, b))) return true;
      continue;
    }
    for (int64_t i = from; i < to; ++i) {
      const double value = values[i];
      if (!std::isnan(value)) {
        const int32_t y = ValueToY(value);
        if (!take(x, y, y)) return true;
        continue;
      }
      if (restart || !breaks || n <= 1 || IsBreak(buffer[n - 1])) continue;
      if (n + 3 > kBufferSize) return true;
      buffer[n++] = {column, std::max(highest, lowest)};
      buffer[n++] = {column, std::min(highest, lowest)};
      buffer[n++] = kBreak;
      ++*breaks;
      restart = true;
    }
  }
  return true;
}

const double* VGraphTraceSamples::MovedSamples(Line& line, int32_t multiplier) const {
  if (!line.moved_made) {
    // The values moved as the sample by sample walk moves them. A deviation that is missing where
    // the value is not leaves a point the walk draws but a summary would take for a gap: such a
    // line is left to the walk.
    line.moved.resize(values_.size());
    line.moved_usable = true;
    for (size_t i = 0; i < values_.size(); ++i) {
      double v = values_[i];
      v += multiplier * deviations_[i];
      line.moved[i] = v;
      if (std::isnan(v) && !std::isnan(values_[i])) line.moved_usable = false;
    }
    line.moved_made = true;
    if (!line.moved_usable) line.moved = {};
  }
  return line.moved_usable ? line.moved.data() : nullptr;
}

void VGraphTraceSamples::EnsureSummary(Summary& summary, const double* values) const {
  if (summary.valid) return;
  summary.levels.clear();
  summary.float_levels.clear();
  summary.float_samples.clear();
  // Level 0 from the samples, its blocks on whole lines of memory where the samples allow; each
  // level above from the one below, while a level keeps enough blocks to be worth one more.
  constexpr uintptr_t kLine = 64;
  const uintptr_t address = reinterpret_cast<uintptr_t>(values);
  summary.origin = address % sizeof(double) != 0
                       ? 0
                       : static_cast<int64_t>((kLine - address % kLine) % kLine / sizeof(double));
  if (summary.origin >= static_cast<int64_t>(values_.size())) summary.origin = 0;
  // Samples that are all single-precision numbers (as recorded channels are) have extremes that
  // are too, and their summary takes half the memory that a build reads.
  const bool single = std::all_of(values, values + values_.size(), [](double v) {
    if (std::isnan(v) || std::isinf(v)) return true;
    return std::fabs(v) <= std::numeric_limits<float>::max() &&
           static_cast<double>(static_cast<float>(v)) == v;
  });
  const auto build = [&](auto& levels) {
    using Pair = typename std::remove_reference_t<decltype(levels)>::value_type::value_type;
    const double* samples = values + summary.origin;
    const Pair* below = nullptr;
    size_t below_count = values_.size() - static_cast<size_t>(summary.origin);
    constexpr size_t kFirst = FirstBlock<Pair>();
    while (below_count >= 2 * (below ? kSummaryBlock : kFirst)) {
      const size_t blocks = below_count / (below ? kSummaryBlock : kFirst);
      std::vector<Pair> level(2 * blocks);
      for (size_t k = 0; k < blocks; ++k) {
        Extent extent;
        if (!below) {
          extent.Take(ExtremesOf(samples + k * kFirst, samples + (k + 1) * kFirst));
        } else {
          extent.TakePairs(below + 2 * k * kSummaryBlock, kSummaryBlock);
        }
        const ColumnExtremes found = extent.Result();
        const double nan = std::nan("");
        level[2 * k] = static_cast<Pair>(found.gap ? nan : found.low);
        level[2 * k + 1] = static_cast<Pair>(found.gap ? nan : -found.high);
      }
      levels.push_back(std::move(level));
      below = levels.back().data();
      below_count = blocks;
    }
  };
  if (single) {
    // The samples of the whole blocks in single precision too, no block across two lines.
    const size_t blocks = (values_.size() - static_cast<size_t>(summary.origin)) / kSingleBlock;
    if (blocks >= 2) {
      std::vector<float>& copy = summary.float_samples;
      copy.assign(blocks * kSingleBlock + kLine / sizeof(float), 0.0f);
      const uintptr_t at = reinterpret_cast<uintptr_t>(copy.data());
      summary.float_samples_start = (kLine - at % kLine) % kLine / sizeof(float);
      const double* from = values + summary.origin;
      std::transform(from, from + blocks * kSingleBlock, copy.begin() + summary.float_samples_start,
                     [](double v) { return static_cast<float>(v); });
    }
    build(summary.float_levels);
  } else {
    build(summary.levels);
  }
  summary.valid = true;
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
