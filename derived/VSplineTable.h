#pragma once
// What the spline functions ("DD", "DW" and the muscle kinds built on "DD") share: the frames of
// an input that they tabulate, and one GCV spline fit of the valid samples evaluated at every
// one of those frames.
//
// Frames: the input's frame unit has a scale s (frames per second) and an offset o (the time of
// frame 0); frame i lies at i / s + o. The input's time range gives the first frame
// f0 = (int)((min - o) s) and the last f1 = (int)((max - o) s), both truncated toward zero;
// table index k stands for frame f0 + k.
//
// User-interface thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "derived/gcv/GcvSpline.h"

class VData;
class VUnit;

// The unit of a derivative: the unit (the default unit for null) divided by "s" once per
// order.
VUnit* DerivativeUnit(VUnit* unit, int32_t order);

// The mode value the fit is given for samples held in base units. The mean-squared-error mode's
// value is the variance of the noise in the channel's own unit (0.02 for 0.02 square millimetres
// of a marker in millimetres), so it is divided by the square of the unit's scale; every other
// mode's value does not depend on the unit of the samples and is returned as it is.
double FitModeValue(int32_t mode, double mode_value, const VUnit* unit);

struct VFrameSpan {
  double scale = 1.0;
  double offset = 0.0;
  int32_t first = 0;
  int32_t last = -1;

  // The span of the input's time range; none when the range has no value, the input has no
  // frame unit, or the unit's scale is not a positive number of frames per second.
  static std::optional<VFrameSpan> Of(const VData& data);

  int32_t Count() const { return last - first + 1; }
  double TimeOf(int32_t frame) const { return frame / scale + offset; }
  bool Contains(int32_t frame) const { return frame >= first && frame <= last; }
};

// The valid samples of one curve, in frame order, and the first and last frame that gave one.
class VSplinePoints {
 public:
  void Append(int32_t frame, double time, double value);
  bool Empty() const { return times_.empty(); }
  int32_t Count() const { return static_cast<int32_t>(times_.size()); }

  // Fits a spline of half order m (degree 2m - 1) to the points, the smoothing chosen by the
  // mode (1 given parameter, 2 generalised cross-validation, 3 mean-squared error of a known
  // variance, 4 given degrees of freedom) with the mode value. False when the fit cannot be made
  // (too few points for the order, a mode or mode value out of range, a half order outside
  // 1 .. kMaxHalfOrder).
  bool Fit(int32_t half_order, int32_t mode, double mode_value);

  // Fills `table` (span.Count() entries) with derivative `derivative` of the fit at each frame
  // of the span: not-a-number before the first and after the last valid frame, and everywhere
  // when the last Fit failed. Frames without a value between them are bridged by the spline.
  void Tabulate(const VFrameSpan& span, int32_t derivative, std::vector<double>& table) const;

  // A larger half order than any smoothing needs; it bounds the work arrays that a damaged
  // record could otherwise size.
  static constexpr int32_t kMaxHalfOrder = 16;

 private:
  std::vector<double> times_;
  std::vector<double> values_;
  std::vector<double> coefficients_;
  // The fit written out as polynomial pieces once, for the tables of every derivative.
  gcv::SplinePieces pieces_;
  int32_t first_valid_ = 0;
  int32_t last_valid_ = -1;
  int32_t half_order_ = 0;
  bool fitted_ = false;
};
