#pragma once
// Small helpers the drawing layer's visuals share: unit comparisons, value spans and pixel
// clamping. Internal to the drawing library.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "datamodel/VRange.h"
#include "drawing/VGraphTraceSamples.h"
#include "drawing/VisualCodes.h"
#include "platform/res/ResourceModule.h"
#include "units/VUnit.h"

namespace drawing {

inline std::string Text(uint32_t id) { return plat::res::load_string(id); }

inline bool StartsWith(const std::string& text, const std::string& prefix) {
  return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

inline bool IsPercent(const VUnit* unit) { return unit && unit->GetSymbol() == "%"; }

// Two units of one quantity; no unit is of the same quantity only as no unit.
inline bool SameQuantity(const VUnit* a, const VUnit* b) {
  if (!a || !b) return a == b;
  return a == b || a->IsQuantity(b->GetQuantityName());
}

inline VGraphSpan SpanOf(const VRange& range) {
  if (!range.IsSet()) return {};
  return VGraphSpan::Of(range.GetMinimum(), range.GetMaximum());
}

// A pixel offset truncated toward zero; offsets too large for the surface's coordinates (and
// NaN) are held far outside any rectangle instead of overflowing.
inline int32_t TruncatePixel(double offset) {
  constexpr double kLimit = 1 << 28;
  if (std::isnan(offset)) return static_cast<int32_t>(kLimit);
  return static_cast<int32_t>(std::clamp(offset, -kLimit, kLimit));
}

// A pixel coordinate kept inside kPixelLimit; NaN gives 0.
inline int32_t ToPixel(double offset) {
  if (std::isnan(offset)) return 0;
  return static_cast<int32_t>(std::clamp(offset, -kPixelLimit, kPixelLimit));
}

}  // namespace drawing
