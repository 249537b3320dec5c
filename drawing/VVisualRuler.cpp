/*
 * Turns an axis range held in base units into ticks, labels and a selection band, and passes range
 * changes to the tree through the root. A range arriving in SetProperty goes to ApplyRange, which
 * stores it, announces its unit and invalidates the ruler. Measure sizes the ruler from its label
 * texts; Draw works out format and extent again for the current range and hands them to
 * LayoutTicks. Erase has to run before the next Draw, because it undoes the band and pixels that
 * Draw remembered. After Load the limits stay in stored form until ResolveAttachments converts
 * them.
 */
#include "drawing/VVisualRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VisualCodes.h"
#include "drawing/VisualHelpers.h"
#include "platform/base/AsciiCase.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Pen.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// Units are compared by address, and a missing unit counts as not percent. SaveRecord and
// ResolveAttachments both ask here, so writer and reader agree on which axes have converted
// limits.
bool AxisInPercent(const VUnit* unit) {
  return unit && unit == VUnitManager::Instance().GetPercentUnit();
}

// A range that limits can be expressed as percentages of.
bool HasMeasurableWidth(const VRange& range) {
  const double width = range.GetMaximum() - range.GetMinimum();
  // Two finite limits can differ by more than a double holds, as 1e308 and -1e308 do, so the width
  // itself is tested. A NaN width fails the comparison with zero.
  return range.IsSet() && width > 0.0 && std::isfinite(width);
}

using drawing::SameQuantity;
using drawing::ToPixel;

// Pixels from the axis line to a minor tick's end and to the labels.
constexpr int32_t kMinorTick = 4;
constexpr int32_t kLabelGap = 8;

double DisplayValue(double base, const VUnit* unit) { return unit ? unit->FromBase(base) : base; }

// The first (or last) multiple of the step at or inside the display limit; see LayoutTicks.
double FirstMultiple(double m, double s) {
  // Truncation goes towards zero, so a positive limit needs an extra step up and a negative one
  // does not: with s = 5, m = 12 gives k = 2 and returns 15, while m = -12 returns -10. The
  // epsilon keeps a quotient such as 1.9999999999 from truncating to 1.
  constexpr double e = VVisualRuler::kEpsilon;
  if (m >= 0) {
    const double k = std::trunc(m / s + e);
    return m == k * s ? k * s : (k + 1) * s;
  }
  return std::trunc(m / s - e) * s;
}

double LastMultiple(double n, double s) {
  // The mirror case, where the negative side needs the extra step: with s = 5, n = 12 returns 10
  // and n = -12 returns -15.
  constexpr double e = VVisualRuler::kEpsilon;
  if (n >= 0) return std::trunc(n / s + e) * s;
  const double k = std::trunc(n / s - e);
  return n == k * s ? k * s : (k - 1) * s;
}

int32_t CountSteps(double first, double last, double s) {
  constexpr double e = VVisualRuler::kEpsilon;
  // From 15 to 40 in steps of 5 this gives 6. When no multiple lies in the range, as for 11..14
  // with s = 5, last (10) is one step below first (15) and the count is 0. The epsilon takes the
  // sign of the difference so that rounding does not lose a step.
  const double count = std::trunc((last - first + (last < first ? -e : e)) / s) + 1;
  // One tick per pixel at most is ever asked for; anything beyond is a degenerate range.
  return static_cast<int32_t>(std::clamp(count, 0.0, 100000.0));
}

}  // namespace

VVisualRuler::VVisualRuler() {
  SetHorizontal(1);
  SetStretch(1, 1);
}

// A zero `vertical` makes the ruler horizontal. Draw consults ticks_down for a horizontal ruler
// alone; a vertical one has its ticks to the left of the axis line.
VVisualRuler::VVisualRuler(int32_t vertical, int32_t stretch_x, int32_t stretch_y,
                           int32_t ticks_down)
    : ticks_down_(ticks_down) {
  SetHorizontal(!vertical);
  SetStretch(stretch_x, stretch_y);
}

VVisualRuler::~VVisualRuler() {
  // The captured visual is shared by all visuals, so the pointer is cleared if it names this
  // ruler; otherwise it would outlast the object.
  if (VVisualRootNode::GetCapturedVisual() == this) VVisualRootNode::SetCapturedVisual(nullptr);
}

const std::string& VVisualRuler::GetClassCode() const {
  static const std::string code = "RUL";
  return code;
}

// ---------------------------------------------------------------- scale

std::string VVisualRuler::LabelFormat(double span) {
  // Written as a negated comparison so that a NaN span also takes the default format.
  if (!(span >= kEpsilon) || !std::isfinite(span)) return "%2.1f";
  if (span >= 50.0) return "%2.0f";
  int decimals = 6;
  for (int n = 1; n <= 6; ++n) {
    // Takes the fewest decimals that divide the span into at least 50 steps of the last digit: a
    // span of 5 reaches 50 at n = 1, while 0.3 gives 3, then 30, then 300 and so gets three
    // decimals. Spans too small for that keep six.
    if (static_cast<int64_t>(span * std::pow(10.0, n)) >= 50) {
      decimals = n;
      break;
    }
  }
  return "%2." + std::to_string(decimals) + "f";
}

VVisualRuler::Ticks VVisualRuler::LayoutTicks(double minimum, double maximum, const VUnit* unit,
                                              bool horizontal, int32_t origin, int32_t length,
                                              int32_t label_extent) {
  Ticks ticks;
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || length <= 0) return ticks;
  const double m = DisplayValue(minimum, unit);
  const double n = DisplayValue(maximum, unit);
  const int32_t end = horizontal ? origin + length : origin - length;
  // The width is compared in base units although the two labels are in display units. A zero or
  // reversed range also ends here, so the step search below does not see it.
  if (maximum - minimum < kNarrowestRange) {
    ticks.major_positions = {origin, end};
    ticks.major_values = {m, n};
    return ticks;
  }
  const double span = n - m;
  if (!std::isfinite(span) || !(span > 0.0)) return ticks;
  // The pixel distance aimed at between labelled ticks: a label 25 pixels long gives 80. It is at
  // least 30, so the integer divisions by 5 and 10 below do not yield zero.
  const int32_t spacing = 2 * (std::max(0, label_extent) + 15);
  const double vpp = span / length;

  // Candidates 1, 2, 5 times a power of ten; index c stands for mantissa[c mod 3] x 10^(c div 3).
  static constexpr double kMantissa[] = {1.0, 2.0, 5.0};
  static constexpr int32_t kSubdivisions[] = {10, 5, 10};
  static constexpr double kSlack[] = {2.0, 2.5, 2.0};
  const auto slot = [](int32_t c) { return ((c % 3) + 3) % 3; };
  const auto minor_of = [&](int32_t c) {
    // Rounds the division down for negative indices too: c = -1 gives power -1 and mantissa 5, so
    // 0.5, and c = -3 gives 0.1.
    const int32_t power = c >= 0 ? c / 3 : -((-c + 2) / 3);
    return kMantissa[slot(c)] * std::pow(10.0, power);
  };
  // Doubles reach from 1e-308 to 1e308: the search never needs more steps than that.
  constexpr int32_t kLimit = 1000;
  // Coarsens the minor step until it covers its share of the spacing. For a span of 100 over 400
  // pixels and spacing 80, one pixel is 0.25: step 1 is below 8 pixels' worth (2), step 2 is below
  // 16 pixels' worth (4), and step 5 passes, so c becomes 2.
  int32_t c = 0;
  while (c < kLimit && (spacing / kSubdivisions[slot(c)]) * vpp > minor_of(c)) ++c;
  // Goes back to a finer step when the chosen one is too wide. In the same example 5 exceeds 8 * 2
  // * 0.25 = 4, so c returns to 1, where 2 is within 16 * 2.5 * 0.25 = 10. The result is a minor
  // step of 2 and a major step of 10. Small spans, for which c = 0 is already too coarse, reach
  // negative indices here.
  while (c > -kLimit && minor_of(c) > (spacing / kSubdivisions[slot(c)]) * kSlack[slot(c)] * vpp)
    --c;
  const double minor = minor_of(c);
  const double major = kSubdivisions[slot(c)] * minor;
  // At the far ends of the search the power of ten can underflow to zero or overflow, and dividing
  // by such a step would be meaningless.
  if (!(minor > 0.0) || !std::isfinite(major)) return ticks;

  const double first_major = FirstMultiple(m, major);
  const int32_t major_count = CountSteps(first_major, LastMultiple(n, major), major);
  const double first_minor = FirstMultiple(m, minor);
  const int32_t all_count = CountSteps(first_minor, LastMultiple(n, minor), minor);
  // Major ticks are also multiples of the minor step, so the minor ticks are what remains of the
  // full count. Both counts act as quotas in the loop below.
  const int32_t minor_count = std::max(0, all_count - major_count);

  constexpr double e = kEpsilon;
  for (int32_t k = 0; k < all_count; ++k) {
    // Multiplying from the first tick keeps rounding errors from adding up along the axis.
    const double v = first_minor + k * minor;
    const int32_t offset = ToPixel(std::trunc((v - m) * length / span));
    const int32_t pixel = horizontal ? origin + offset : origin - offset;
    const double z = v >= 0 ? std::trunc((v + e) / major) : std::trunc((v - e) / major);
    // A value is on a major tick when its quotient lies within the epsilon of a whole number,
    // since v and major are rounded and an exact test could miss it.
    const bool on_major = v / major - e <= z && z <= v / major + e;
    const auto placed_major = static_cast<int32_t>(ticks.major_positions.size());
    const auto placed_minor = static_cast<int32_t>(ticks.minor_positions.size());
    if (on_major && placed_major < major_count) {
      ticks.major_positions.push_back(pixel);
      ticks.major_values.push_back(v);
    } else if (placed_minor < minor_count) {
      // A tick on a major multiple also lands here once the major quota is full. The branch after
      // this one does the reverse, so a tick misjudged through rounding still fills a free place.
      ticks.minor_positions.push_back(pixel);
    } else if (placed_major < major_count) {
      ticks.major_positions.push_back(pixel);
      ticks.major_values.push_back(v);
    }
  }
  return ticks;
}

// Interpolates along the rectangle without clamping, so a point outside it gives a value beyond
// the range, which dragging relies on. With left 100, right 500 and a range of 0..20, x = 200
// gives 5. A vertical axis counts up from the bottom because pixel rows grow downwards.
double VVisualRuler::ValueAt(plat::Point point) const {
  const plat::Rect& rect = GetRect();
  const double minimum = range_.GetMinimum();
  const double width = range_.GetMaximum() - minimum;
  if (IsHorizontal()) {
    if (rect.right == rect.left || !std::isfinite(width)) return minimum;
    return minimum + width * (point.x - rect.left) / (rect.right - rect.left);
  }
  if (rect.bottom == rect.top || !std::isfinite(width)) return minimum;
  return minimum + width * (rect.bottom - point.y) / (rect.bottom - rect.top);
}

// The inverse of ValueAt, also without clamping; SelectionRect does its own clipping. The width is
// the divisor here, so a zero, negative or non-finite one is answered with the start edge.
int32_t VVisualRuler::PixelOf(double value) const {
  const plat::Rect& rect = GetRect();
  const double minimum = range_.GetMinimum();
  const double width = range_.GetMaximum() - minimum;
  const bool degenerate = !(width > 0.0) || !std::isfinite(width);
  if (IsHorizontal()) {
    if (degenerate) return rect.left;
    return rect.left + ToPixel((value - minimum) * (rect.right - rect.left) / width);
  }
  if (degenerate) return rect.bottom;
  return rect.bottom - ToPixel((value - minimum) * (rect.bottom - rect.top) / width);
}

// ---------------------------------------------------------------- properties

void VVisualRuler::Broadcast(int32_t code, const VType& value) {
  GetRoot()->SetProperty(code, value);
}

void VVisualRuler::AnnounceUnit() {
  VString announcement(kSetUnitText);
  announcement.SetUnit(range_.GetUnit());
  Broadcast(UnitCode(), announcement);
}

// The unit goes out under its own code, which SetProperty does not act on, so announcing it does
// not lead back into this method.
void VVisualRuler::ApplyRange(const VRange& range) {
  range_ = range;
  if (range_.IsSet()) {
    selection_.SetUnit(range_.GetUnit());
    AnnounceUnit();
  }
  Invalidate(kStateContent);
}

VRange VVisualRuler::FullDataRange(VUnit* unit) {
  VRange full(0.0, 0.0, unit);
  VVisual* root = GetRoot();
  // When the ruler is itself the root, asking would just return its own axis state, so the answer
  // is an unset range.
  if (root == this) return VRange();
  // The result is not checked: without an answer the range keeps the zero width it was given, and
  // HasMeasurableWidth turns it down.
  root->GetProperty(FullRangeCode(), full);
  return full;
}

void VVisualRuler::SetProperty(int32_t code, const VType& value) {
  if (IsDrawingLocked()) return;
  const bool horizontal = IsHorizontal();
  switch (code) {
    case kPropertyAxisColour:
      SetColour(static_cast<uint32_t>(value.AsInt()));
      Invalidate(kStateContent);
      return;
    case kPropertySideBySide: {
      const VUnit* unit = range_.GetUnit();
      if (!horizontal || !unit || !unit->IsTime()) return;
      const int32_t count = value.AsInt();
      // Within one pass the count can only grow; Layout and Draw reset it to zero. It is stored
      // before the broadcast, so the same count coming in again is ignored. Three cycles show as
      // 0..300 percent.
      if (count <= cycle_count_) return;
      cycle_count_ = count;
      Broadcast(kPropertyXRange,
                VRange(0.0, cycle_count_ * 100.0, VUnitManager::Instance().GetPercentUnit()));
      return;
    }
    case kPropertyRefit: {
      if (!horizontal || !value.IsSet()) return;
      if (range_.IsSet() && !SameQuantity(value.GetUnit(), range_.GetUnit())) return;
      const VRange full = FullDataRange(range_.GetUnit());
      const double width = full.GetMaximum() - full.GetMinimum();
      // The full range of the data wins; the range passed in is used when the data has no width.
      range_ = full.IsSet() && width != 0.0 ? full : value.AsVRange();
      Broadcast(kPropertyXRange, range_);
      return;
    }
    case kPropertyLoopStart:
    case kPropertyLoopEnd: {
      if (!stick_to_replay_loop_) return;
      if (!value.IsSet()) {
        // An unset loop limit means there is no loop to follow, so the tie is dropped and the
        // range stays as it is.
        stick_to_replay_loop_ = 0;
        return;
      }
      if (!range_.IsSet() || !SameQuantity(value.GetUnit(), range_.GetUnit())) return;
      VRange moved = range_;
      const double limit = value.AsDouble();
      if (code == kPropertyLoopStart) {
        // Moves one limit and drags the other along if they would cross: with a range of 0..10, a
        // loop start of 12 gives 12..12.
        moved.Set(limit, std::max(limit, range_.GetMaximum()));
      } else {
        moved.Set(std::min(limit, range_.GetMinimum()), limit);
      }
      Broadcast(kPropertyXRange, moved);
      return;
    }
    default:
      break;
  }
  // The range code depends on the orientation, so it cannot be a case label. The other axis's
  // range falls through without effect.
  if (code == RangeCode()) ApplyRange(value.AsVRange());
}

int32_t VVisualRuler::GetProperty(int32_t code, VType& value) {
  if (code == kPropertyAxisColour) {
    value.AssignInteger(VInteger(static_cast<int32_t>(GetColour()), nullptr));
    return 1;
  }
  if (code == RangeCode() && range_.IsSet()) {
    value.AssignRange(range_);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- layout and drawing

std::string VVisualRuler::FormatLabel(double display_value) const {
  char text[64];
  // The format comes from LabelFormat or the member's default, so it takes exactly one double. A
  // text longer than 63 characters is cut off.
  std::snprintf(text, sizeof text, label_format_.c_str(), display_value);
  return text;
}

// Needs the label font selected and label_format_ up to date, because both decide the sizes. Width
// and height are maximised separately and may come from different labels.
plat::Size VVisualRuler::LabelExtent(plat::gfx::DeviceContext& dc) const {
  const VUnit* unit = range_.GetUnit();
  std::vector<double> values = {DisplayValue(0.0, unit)};
  if (range_.IsSet()) {
    values.push_back(DisplayValue(range_.GetMaximum(), unit));
    values.push_back(DisplayValue(range_.GetMinimum(), unit));
  }
  plat::Size extent;
  for (double value : values) {
    const plat::Size size = dc.text_extent(FormatLabel(value));
    extent.cx = std::max(extent.cx, size.cx);
    extent.cy = std::max(extent.cy, size.cy);
  }
  return extent;
}

void VVisualRuler::Measure(plat::gfx::DeviceContext& dc) {
  const plat::gfx::Font font = CreateAreaFont(dc, 400, false, "");
  const plat::gfx::Font previous = dc.select_font(font);
  if (range_.IsSet()) {
    const VUnit* unit = range_.GetUnit();
    // The format has to be set before LabelExtent runs, as the number of decimals changes the
    // label width. A span is a difference of two values, so the scale alone is applied to it.
    label_format_ =
        LabelFormat((range_.GetMaximum() - range_.GetMinimum()) * (unit ? unit->GetScale() : 1.0));
  }
  plat::Size size = LabelExtent(dc);
  dc.select_font(previous);
  if (IsHorizontal()) {
    size.cy += kLabelGap;
  } else {
    size.cx += kLabelGap;
  }
  SetSize(size);
}

void VVisualRuler::Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page,
                          plat::Rect* extent) {
  // The remembered areas belong to the old placement; left in place, Erase would invert or fill
  // pixels there.
  cycle_count_ = 0;
  touched_ = {};
  selection_rect_ = {};
  VVisualArea::Layout(dc, page, extent);
}

plat::Rect VVisualRuler::SelectionRect() const {
  if (!selection_.IsSet() || !range_.IsSet()) return {};
  const plat::Rect& rect = GetRect();
  const int32_t a = PixelOf(selection_.GetMinimum());
  const int32_t b = PixelOf(selection_.GetMaximum());
  // Pixels run against the values on a vertical axis, so the two ends are put in order before the
  // band is built.
  plat::Rect band = IsHorizontal()
                        ? plat::Rect{std::min(a, b), rect.top, std::max(a, b), rect.bottom}
                        : plat::Rect{rect.left, std::min(a, b), rect.right, std::max(a, b)};
  return band.intersected(rect);
}

plat::Rect VVisualRuler::Draw(plat::gfx::DeviceContext& dc) {
  const plat::Rect rect = GetRect();
  const int32_t state = GetState();
  cycle_count_ = 0;
  // A clean ruler keeps its remembered areas because its pixels are still in place. A ruler that
  // needs drawing but cannot be drawn forgets them.
  if (rect.is_empty() || state == kStateClean || !range_.IsSet() || !IsShown()) {
    if (state != kStateClean) {
      touched_ = {};
      selection_rect_ = {};
    }
    return {};
  }
  plat::Rect dirty;
  // In the light state the ticks and labels stay, and just the selection band is drawn again.
  if (state != kStateLight) {
    const plat::gfx::Pen pen = plat::gfx::Pen::solid(GetColour());
    const plat::gfx::Pen previous_pen = dc.select_pen(pen);
    const plat::gfx::Font font = CreateAreaFont(dc, 400, false, "");
    const plat::gfx::Font previous_font = dc.select_font(font);
    const plat::Color previous_text = dc.set_text_color(GetColour());
    const VUnit* unit = range_.GetUnit();
    const bool horizontal = IsHorizontal();
    label_format_ =
        LabelFormat((range_.GetMaximum() - range_.GetMinimum()) * (unit ? unit->GetScale() : 1.0));
    const plat::Size extent = LabelExtent(dc);
    ticks_ =
        LayoutTicks(range_.GetMinimum(), range_.GetMaximum(), unit, horizontal,
                    horizontal ? rect.left : rect.bottom, horizontal ? rect.width() : rect.height(),
                    horizontal ? extent.cx : extent.cy);
    const int32_t depth = horizontal ? rect.height() : rect.width();
    // Right and bottom edges are exclusive, so the axis line sits one pixel inside them.
    const int32_t baseline =
        horizontal ? (ticks_down_ ? rect.top : rect.bottom - 1) : rect.right - 1;
    const int32_t down = horizontal && ticks_down_ ? 1 : -1;
    if (draw_axis_line_) {
      if (horizontal) {
        dc.move_to({rect.left, baseline});
        dc.line_to({rect.right, baseline});
      } else {
        dc.move_to({baseline, rect.bottom});
        dc.line_to({baseline, rect.top});
      }
    }
    for (int32_t p : ticks_.minor_positions) {
      if (horizontal) {
        dc.move_to({p, baseline});
        dc.line_to({p, baseline + down * kMinorTick});
      } else {
        dc.move_to({baseline, p});
        dc.line_to({baseline - kMinorTick, p});
      }
    }
    dirty = rect;
    for (size_t i = 0; i < ticks_.major_positions.size(); ++i) {
      const int32_t p = ticks_.major_positions[i];
      const std::string text = FormatLabel(ticks_.major_values[i]);
      const plat::Size size = dc.text_extent(text);
      plat::Point at;
      if (horizontal) {
        at.x = p - size.cx / 2;
        // The label sits at the lower edge but at least the gap below the line: with depth 20 and
        // text height 16 it starts at 8 instead of 4 and overhangs by 4 pixels.
        at.y = ticks_down_ ? std::max(baseline + depth - size.cy, baseline + kLabelGap)
                           : baseline - depth;
        dc.move_to({p, baseline});
        dc.line_to({p, ticks_down_ ? at.y : at.y + size.cy});
      } else {
        at.y = p - size.cy / 2;
        at.x = baseline - depth;
        // A label too wide for the space is pushed left, past the rectangle if need be, so that
        // the gap to the axis line stays.
        if (at.x + size.cx > baseline - kLabelGap) at.x = baseline - kLabelGap - size.cx;
        dc.move_to({baseline, p});
        dc.line_to({at.x + size.cx, p});
      }
      dc.text_out(at, text);
      // Labels are centred on their ticks, so those at the ends reach past the rectangle; Erase
      // needs their area as well.
      dirty = dirty.united(plat::Rect::from_origin(at, size));
    }
    dc.set_text_color(previous_text);
    dc.select_font(previous_font);
    dc.select_pen(previous_pen);
    touched_ = dirty;
  }
  // The band comes last so that it inverts the finished ticks and labels. Its rectangle is kept
  // because Erase has to invert exactly the same pixels.
  selection_rect_ = SelectionRect();
  if (!selection_rect_.is_empty()) {
    dc.invert_rect(selection_rect_);
    dirty = dirty.united(selection_rect_);
  }
  return dirty;
}

plat::Rect VVisualRuler::Erase(plat::gfx::DeviceContext& dc) {
  if (GetLastDrawn().is_empty() && touched_.is_empty()) return {};
  plat::Rect erased;
  if (!selection_rect_.is_empty()) {
    // Inverting a second time restores the pixels beneath, which is all that a light redraw needs.
    dc.invert_rect(selection_rect_);
    erased = selection_rect_;
    selection_rect_ = {};
  }
  if (GetState() != kStateLight && !touched_.is_empty()) {
    dc.fill_solid_rect(touched_, dc.bk_color());
    erased = erased.united(touched_);
    touched_ = {};
  }
  return erased;
}

VVisual* VVisualRuler::HitTest(int32_t x, int32_t y) {
  if (!IsShown() || !GetRect().contains(plat::Point{x, y})) return nullptr;
  return this;
}

// ---------------------------------------------------------------- record

void VVisualRuler::SaveRecord(VObjectStreamer& stream, bool normalise) {
  // The order of the writes is the record format and has to match the reads in Load.
  stream.WriteByte(kRulerRecordVersion);
  VVisualArea::Save(stream);
  const VUnit* unit = range_.GetUnit();
  std::string unit_text;
  if (unit) unit_text = unit->GetSymbol().empty() ? unit->GetName() : unit->GetSymbol();
  stream.WriteString(unit_text);
  stream.WriteBool(ticks_down_);
  stream.WriteBool(draw_axis_line_);
  stream.WriteBool(pan_mode_);
  stream.WriteBool(stick_to_replay_loop_);
  VRange range = range_;
  VRange selection = selection_;
  // An axis in percent (a graph normalised to the cycle) is stored as it is: its limits are
  // percentages already, and the full range in percent it would be measured against depends on
  // the traces' cycles, which a report being read does not know yet.
  if (normalise && range_.IsSet() && !AxisInPercent(range_.GetUnit())) {
    // Against a full range without width the limits are stored as they are: a percentage of
    // nothing has no meaning.
    const VRange full = FullDataRange(range_.GetUnit());
    if (HasMeasurableWidth(full)) {
      // Copies are converted, so saving leaves the live axis alone. With a full range of 0..200,
      // limits of 50..150 are stored as 25..75. The fixed range is written unconverted.
      range.NormaliseTo(full);
      selection.NormaliseTo(full);
    }
  }
  stream.WriteValue(range);
  stream.WriteValue(selection);
  stream.WriteValue(fixed_range_);
}

void VVisualRuler::Save(VObjectStreamer& stream) { SaveRecord(stream, true); }

void VVisualRuler::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
  // The unit text is kept for ResolveStoredUnit, which looks through the ranges of the tree and so
  // cannot run while the record is being read.
  stream.ReadString(unit_text_);
  stream.ReadBool(ticks_down_);
  stream.ReadBool(draw_axis_line_);
  stream.ReadBool(pan_mode_);
  // Version 1 records lack this flag, so it is cleared before the conditional read.
  stick_to_replay_loop_ = 0;
  if (version >= 2) stream.ReadBool(stick_to_replay_loop_);
  stream.ReadValue(range_);
  stream.ReadValue(selection_);
  stream.ReadValue(fixed_range_);
  ticks_ = {};
  touched_ = {};
  selection_rect_ = {};
}

VUnit* VVisualRuler::ResolveStoredUnit() {
  VUnit* found = nullptr;
  if (!unit_text_.empty()) {
    std::vector<VRange> ranges;
    if (VVisual* root = GetRoot(); root != this) {
      if (auto* area = dynamic_cast<VVisualArea*>(root)) area->CollectRanges(RangeCode(), ranges);
    }
    for (const VRange& range : ranges) {
      const VUnit* unit = range.GetUnit();
      if (!unit) continue;
      // Names match in any case but symbols must match exactly, since case carries meaning in
      // them: mV and MV are different units.
      if (plat::ascii_equal_ignoring_case(unit->GetName(), unit_text_) ||
          unit->GetSymbol() == unit_text_) {
        found = range.GetUnit();
        break;
      }
    }
    if (!found) found = VUnitManager::Instance().FindUnit(unit_text_);
  }
  if (!found) found = VUnitManager::Instance().GetPercentUnit();
  // With the text gone, a second call would return the percent unit, so one call per Load is the
  // rule.
  unit_text_.clear();
  return found;
}

void VVisualRuler::ResolveAttachments() {
  // The mirror of the writer: only an axis of another unit than percent, saved against a full
  // range with width, holds percentages of that range. A full range without width would turn
  // every limit into its one value (an axis reading "0.0 ... 0.0").
  VUnit* unit = ResolveStoredUnit();
  if (!AxisInPercent(unit)) {
    const VRange full = FullDataRange(unit);
    if (HasMeasurableWidth(full)) {
      // Uses the full range of the data present now: stored limits of 25..75 become 100..300
      // against 0..400, whatever the range was when the record was written.
      range_.DenormaliseFrom(full);
      selection_.DenormaliseFrom(full);
    }
  }
  VVisualArea::ResolveAttachments();
}
