/*
 * Plots one time series against another as a curve with markers at events. Evaluate runs both
 * series through their functions and stores the samples, value ranges and labels; UpdateWindows
 * chooses the stretch of time to show from the contexts' cycles and the root's current time.
 * LookUp turns a time into a pair of interpolated samples, PixelOf turns the pair into a point,
 * and Project collects such points in a buffer shared by all polar traces. Samples and windows
 * must therefore be up to date before anything is projected. Notifications from the observed
 * series and contexts repeat the steps they affect.
 */
#include "drawing/VVisualPolarTrace.h"

#include <algorithm>
#include <cmath>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/VDataFunctionIdentity.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualBitmapEvent.h"
#include "drawing/VisualCodes.h"
#include "drawing/VisualHelpers.h"
#include "foundation/ResourcePath.h"
#include "foundation/VMessageText.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using drawing::IsPercent;
using drawing::SameQuantity;
using drawing::ToPixel;

// Added before frame numbers are cut to integers, so that a product just below a whole number
// still counts as that number. It is also the smallest time step Project accepts.
constexpr double kEpsilon = 1.1920929e-7;
constexpr int32_t kPropertyXRange = 3;
constexpr int32_t kPropertyYRange = 4;
constexpr int kCodeTraceGone = 24;
// Squared hit radius: 7 pixels around the curve.
constexpr int64_t kHitRadiusSquared = 49;

double Width(const VRange& range) { return range.GetMaximum() - range.GetMinimum(); }

// The share of the span a value lies at; 0 for a span without width, so that no point runs off
// to infinity.
double Fraction(double value, const VRange& range) {
  const double width = Width(range);
  // The finite test also catches NaN, which passes the comparison with zero. A value of 15 in a
  // range of 10 to 30 gives 0.25; values outside the range give shares below 0 or above 1, as
  // nothing is clamped.
  if (!(width != 0.0) || !std::isfinite(width)) return 0.0;
  return (value - range.GetMinimum()) / width;
}

// Evaluation, saving and notifications use the functions without a null test, so a missing one is
// replaced by the identity. The pointer is released from its smart pointer because the use count
// governs its life from here on.
VDataFunction* OrIdentity(VDataFunction* function) {
  return function ? function : std::make_unique<VDataFunctionIdentity>().release();
}

}  // namespace

// One buffer serves all polar traces, and each call of Project overwrites it. Points have to be
// used up before another projection starts, and the static makes this code fit for one thread
// only.
std::vector<plat::Point>& VVisualPolarTrace::PointBuffer() {
  static std::vector<plat::Point> buffer(kBufferSize);
  return buffer;
}

VVisualPolarTrace::VVisualPolarTrace() : VVisualTrace(nullptr, nullptr) {
  // Binding nothing still installs identity functions and sets the defaults, so an empty trace can
  // be notified, saved or loaded into.
  Bind(nullptr, nullptr, nullptr, nullptr);
}

VVisualPolarTrace::VVisualPolarTrace(VDataTimeSeries* x_data, VDataFunction* x_function,
                                     VDataTimeSeries* y_data, VDataFunction* y_function)
    : VVisualTrace(nullptr, nullptr) {
  Bind(x_data, x_function, y_data, y_function);
}

VVisualPolarTrace::~VVisualPolarTrace() {
  ObserveSeries(nullptr, nullptr);
  SetContexts(nullptr, nullptr);
  ReleaseFunctions();
  // The notice goes out after the trace has let go of its series, contexts and functions, so an
  // observer that asks the sender for them finds nothing.
  VHint hint(this);
  Notify(kCodeTraceGone, &hint);
}

const std::string& VVisualPolarTrace::GetClassCode() const {
  static const std::string code = "POL";
  return code;
}

VString VVisualPolarTrace::JoinWithV(const VString& first, const VString& second) {
  VString joined = first;
  joined.SetText(first.GetText() + " v " + second.GetText());
  return joined;
}

// Gives up the trace's use of both functions. Bind and Load set new ones straight afterwards,
// since Update calls both without a null test.
void VVisualPolarTrace::ReleaseFunctions() {
  VDataFunctionBase::Release(x_function_);
  VDataFunctionBase::Release(y_function_);
  x_function_ = nullptr;
  y_function_ = nullptr;
}

// Both axes may show the same series. It is then observed once and let go once, which keeps the
// two calls in balance. The old pair is let go before the members change, because the test for a
// shared series needs the old pointers.
void VVisualPolarTrace::ObserveSeries(VDataTimeSeries* x_data, VDataTimeSeries* y_data) {
  if (x_data_) StopObserving(x_data_);
  if (y_data_ && y_data_ != x_data_) StopObserving(y_data_);
  x_data_ = x_data;
  y_data_ = y_data;
  if (x_data_) ObserveData(x_data_);
  if (y_data_ && y_data_ != x_data_) ObserveData(y_data_);
}

// Follows the same rule as ObserveSeries: a context shared by both axes is observed once.
void VVisualPolarTrace::SetContexts(VEventContext* x_context, VEventContext* y_context) {
  if (x_context_) StopObserving(x_context_);
  if (y_context_ && y_context_ != x_context_) StopObserving(y_context_);
  x_context_ = x_context;
  y_context_ = y_context;
  if (x_context_) Observe(x_context_);
  if (y_context_ && y_context_ != x_context_) Observe(y_context_);
}

void VVisualPolarTrace::Bind(VDataTimeSeries* x_data, VDataFunction* x_function,
                             VDataTimeSeries* y_data, VDataFunction* y_function) {
  use_cycle_windows_ = 1;
  x_samples_.clear();
  y_samples_.clear();
  ReleaseFunctions();
  // A function handed over by its holder carries that holder's use; a new one has none yet.
  x_function_ = OrIdentity(x_function);
  y_function_ = OrIdentity(y_function);
  if (x_function_->GetUseCount() == 0) x_function_->AddUse();
  if (y_function_->GetUseCount() == 0) y_function_->AddUse();
  SetContexts(nullptr, nullptr);
  ObserveSeries(nullptr, nullptr);
  context_mode_ = kModeWholeRange;
  boolean_data_ = 0;
  context_appearance_ = 1;
  // A trace needs both series; when one is missing, neither is bound and Evaluate below clears the
  // samples and ranges.
  if (x_data && y_data) {
    ObserveSeries(x_data, y_data);
    x_label_ = VString(x_data->GetName(false));
    y_label_ = VString(y_data->GetName(false));
    if (GetName().empty()) SetName(JoinWithV(x_label_, y_label_).GetText());
  }
  Evaluate();
  if (x_data_ && y_data_) {
    // The samples are now held in the trace's own vectors, so the values cached by the functions
    // are not needed for drawing.
    x_function_->FreeCache();
    y_function_->FreeCache();
  }
  pen_style_ = 0;
  SetStretch(1, 1);
  // The display ranges start as the value ranges found by Evaluate, so this has to come after it.
  x_display_ = x_value_range_;
  y_display_ = y_value_range_;
  shown_ = 1;
  drawn_ = 1;
  option_flag_ = 0;
  const VPreferences& prefs = VPreferences::Instance();
  width_ = std::max(
      1, prefs.presentation_mode ? prefs.trace_thickness_presentation : prefs.trace_thickness);
  reserved_ = 0;
}

// ---------------------------------------------------------------- evaluation

double VVisualPolarTrace::SampleAt(const std::vector<double>& samples, double position) {
  const auto n = static_cast<double>(samples.size());
  // The test is written as a negation so that a NaN position fails too. Samples {2, 4} at position
  // 0.25 give 0.75 * 2 + 0.25 * 4 = 2.5. At the last index the fraction is 0 and nothing beyond
  // the vector is read; with no samples every position gives NaN.
  if (!(position >= 0.0) || position > n - 1) return std::nan("");
  const auto i = static_cast<size_t>(position);
  const double f = position - static_cast<double>(i);
  double value = (1.0 - f) * samples[i];
  if (f > 0.0 && i + 1 < samples.size()) value += f * samples[i + 1];
  return value;
}

void VVisualPolarTrace::Evaluate() {
  // Each evaluation puts the cycle kind back to 0, which is why Load reads the stored kind after
  // its call of Evaluate.
  cycle_kind_ = 0;
  if (!x_data_ || !y_data_) {
    x_samples_.clear();
    y_samples_.clear();
    x_value_range_ = VRange();
    y_value_range_ = VRange();
    x_time_range_ = VRange();
    y_time_range_ = VRange();
  } else {
    x_time_range_ = x_data_->GetRange();
    y_time_range_ = y_data_->GetRange();
    common_time_range_ = x_time_range_;
    common_time_range_.Unite(y_time_range_);
    const auto sample = [&](VDataTimeSeries& data, VDataFunction& function, const VRange& range,
                            std::vector<double>& samples, double& rate, VRange& values) {
      const VUnit* unit = range.GetUnit();
      const double offset = unit ? unit->GetOffset() : 0.0;
      const double scale = unit ? unit->GetScale() : 1.0;
      // Turns a time in the range's unit into a frame number. With scale 100 and offset 0, a time
      // of 1.15 gives 114.99999999999999 in floating point, which would be cut to 114; with the
      // epsilon added it becomes 115.
      const double first_frame = (range.GetMinimum() - offset) * scale + kEpsilon;
      const double last_frame = (range.GetMaximum() - offset) * scale + kEpsilon;
      samples.clear();
      values = VRange();
      rate = 0.0;
      // A series whose frames cannot be counted gives no samples.
      if (!std::isfinite(first_frame) || !std::isfinite(last_frame)) return;
      const auto first = static_cast<int64_t>(first_frame);
      const auto last = static_cast<int64_t>(last_frame);
      // Refuses reversed ranges and keeps the allocation and the loop within bounds. The samples
      // are then empty, the rate is 0 and the value range is unset.
      if (last < first || last - first > 50'000'000) return;
      const double span = Width(range);
      // The rate is frames per unit of time and later turns a time into an index: frames 0 to 200
      // over a span of 2.0 give 100. A single frame has no span and gets rate 0, so any finite
      // time leads to index 0.
      rate = span > 0.0 ? static_cast<double>(last - first) / span : 0.0;
      samples.reserve(static_cast<size_t>(last - first + 1));
      boolean_data_ = 1;
      for (int64_t frame = first; frame <= last; ++frame) {
        const VType* value = function.Evaluate(data, static_cast<int32_t>(frame), false);
        const double v = value ? value->AsDouble() : std::nan("");
        // A frame without a value is stored as NaN rather than left out, so that an index always
        // equals the frame minus the first frame. Such gaps take no part in the value range.
        samples.push_back(v);
        if (v != 0.0 && v != 1.0) boolean_data_ = 0;
        if (std::isnan(v)) continue;
        if (!values.IsSet()) {
          values = VRange(v, v, value->GetUnit());
        } else {
          values.Set(std::min(values.GetMinimum(), v), std::max(values.GetMaximum(), v));
        }
      }
    };
    sample(*x_data_, *x_function_, x_time_range_, x_samples_, x_rate_, x_value_range_);
    sample(*y_data_, *y_function_, y_time_range_, y_samples_, y_rate_, y_value_range_);

    const VPreferences& prefs = VPreferences::Instance();
    const auto standard = [&](VDataFunction& function, const VString& label, const VRange& values) {
      VRange range;
      const SRange preferred = prefs.GetVariableRange(function.MakeShortLabel(&label));
      if (preferred.IsSet())
        range = VRange(preferred.minimum, preferred.maximum, const_cast<VUnit*>(preferred.unit));
      // A preferred range is used only when it measures the same quantity as the data; otherwise
      // the axis would be scaled in a unit that does not fit, and the range of the values serves
      // instead.
      if (!range.IsSet() || !SameQuantity(range.GetUnit(), values.GetUnit())) range = values;
      return range;
    };
    x_standard_range_ = standard(*x_function_, VString(x_data_->GetName(false)), x_value_range_);
    y_standard_range_ = standard(*y_function_, VString(y_data_->GetName(false)), y_value_range_);
    // The axes and the trace are named after the series through their functions ("RFT1(X) v
    // LFT1(X)"), however often they are sampled: a trace read from a report is named as the one
    // that was saved.
    const auto labelled = [](VDataFunction& function, VDataTimeSeries& data, const VRange& values) {
      VString label(data.GetName(false));
      label.SetUnit(values.GetUnit());
      return VString(function.MakeLabel(&label));
    };
    x_label_ = labelled(*x_function_, *x_data_, x_value_range_);
    y_label_ = labelled(*y_function_, *y_data_, y_value_range_);
    SetName(JoinWithV(x_label_, y_label_).GetText());
    x_function_->InvalidateCache();
    y_function_->InvalidateCache();
  }
  // The axes follow the plot only while its tab is the one shown: a plot behind another tab
  // (read from a report, or whose data changed) leaves that tab's axes and traces alone.
  VVisual* root = GetRoot();
  // A trace that is its own root is not in a tree yet and has no axes to tell.
  if (root != this && shown_) {
    root->SetProperty(kPropertyXRange, x_value_range_);
    root->SetProperty(kPropertyYRange, y_value_range_);
  }
}

// Brings contexts, current time and windows up to date, and returns whether a window changed. A
// context is fetched from its series only while the trace has none, so one that was set or loaded
// is kept.
bool VVisualPolarTrace::UpdateWindows() {
  if (x_data_ && !x_context_) {
    VEventContext* context = x_data_->GetEventContext();
    if (context) {
      x_context_ = context;
      Observe(context);
    }
  }
  if (y_data_ && !y_context_) {
    VEventContext* context = y_data_->GetEventContext();
    if (context) {
      y_context_ = context;
      if (context != x_context_) Observe(context);
    }
  }
  VDouble now;
  if (VVisual* root = GetRoot(); root != this) root->GetProperty(kPropertyCurrentTime, now);
  // Kept for the drawing code, which takes the marker colours and the current cycle from this
  // time.
  reference_time_ = now;
  bool changed = false;
  // HasCycles also makes sure that both contexts exist before they are dereferenced below.
  if (x_data_ && y_data_ && HasCycles()) {
    const double time = now.AsDouble();
    const auto cycle = [&](VEventContext& context, VRange& window) {
      int32_t number = 0;
      const VRange found = context.GetCycleRangeAtTime(time, &number, cycle_kind_);
      if (found.IsSet()) {
        if (!(found == window)) {
          window = found;
          changed = true;
        }
      } else if (Width(window) != 0.0) {
        // When no cycle holds the current time the window shrinks to zero width. Project then
        // finds less than one step and returns no points, so no curve is drawn between cycles.
        window = VRange(0.0, 0.0, window.GetUnit());
        changed = true;
      }
    };
    cycle(*x_context_, x_window_);
    cycle(*y_context_, y_window_);
    return changed;
  }
  // Without cycles on both sides there is nothing to pair, and both axes use the same time window.
  for (VRange* window : {&x_window_, &y_window_}) {
    if (!(*window == common_time_range_)) {
      *window = common_time_range_;
      changed = true;
    }
  }
  return changed;
}

bool VVisualPolarTrace::HasCycles() const {
  return x_context_ && y_context_ && x_context_->GetCycleCount() > 0 &&
         y_context_->GetCycleCount() > 0;
}

bool VVisualPolarTrace::LookUp(const VDouble& time, const VRange& x_window, const VRange& y_window,
                               double& x, double& y) {
  // A true result means only that the time could be placed; x or y may still be NaN where a series
  // has no sample, so callers test them. In cycle mode a time needs a known unit, because it is
  // read either as a percentage or as a time on the x axis.
  if (!time.IsSet()) return false;
  double tx = time.GetValue();
  double ty = tx;
  const bool percent = IsPercent(time.GetUnit());
  if (use_cycle_windows_ && HasCycles()) {
    if (percent) {
      tx = x_window.GetMinimum() + Width(x_window) * time.GetValue() * 0.01;
      ty = y_window.GetMinimum() + Width(y_window) * time.GetValue() * 0.01;
    } else if (time.GetUnit() && time.GetUnit()->GetSymbol() != "?") {
      // Pairs the cycles by their share elapsed, so that cycles of different length line up. With
      // an x cycle from 1.0 to 2.0 and a y cycle from 3.0 to 5.0, time 1.25 lies at 0.25 and is
      // matched with 3.0 + 2.0 * 0.25 = 3.5. A time of 25 percent leads to the same pair.
      ty = y_window.GetMinimum() + Width(y_window) * Fraction(tx, x_window);
    } else {
      return false;
    }
  } else if (percent) {
    tx = ty = x_window.GetMinimum() + Width(x_window) * time.GetValue() * 0.01;
  }
  // The time since the start of the series multiplied by its rate gives a fractional index: 0.25
  // after the start at rate 50 is index 12.5, halfway between samples 12 and 13. Each series uses
  // its own start and rate, so the two may be sampled differently.
  x = SampleAt(x_samples_, (tx - x_time_range_.GetMinimum()) * x_rate_);
  y = SampleAt(y_samples_, (ty - y_time_range_.GetMinimum()) * y_rate_);
  return true;
}

bool VVisualPolarTrace::PixelOf(double x, double y, plat::Point& point) const {
  if (std::isnan(x) || std::isnan(y)) return false;
  // Each axis spans the rectangle's pixels: its minimum on the first column and the last row
  // inside, its maximum on the last column inside and the top row. The right and bottom edges lie
  // outside the rectangle (the bottom one on the horizontal axis line), where the plot clips: the
  // curve's stretches at a highest horizontal or lowest vertical value would vanish there.
  const plat::Rect& rect = GetRect();
  const int32_t last_column = rect.right - 1;
  const int32_t last_row = rect.bottom - 1;
  // With left 10 and right 111 the last column is 110, and a share of 0.5 lands on 50 + 10 = 60.
  // The row is subtracted from the last one because rows count downwards: with top 0 and bottom
  // 101, a share of 0.25 lands on 100 - 25 = 75.
  point.x = ToPixel(Fraction(x, x_display_) * (last_column - rect.left)) + rect.left;
  point.y = last_row - ToPixel(Fraction(y, y_display_) * (last_row - rect.top));
  return true;
}

bool VVisualPolarTrace::PointAtTime(const VDouble& time, double& x, double& y, plat::Point& point) {
  // The windows are refreshed first, so the answer fits the current time even when nothing has
  // been drawn since it moved.
  UpdateWindows();
  point = {kNoPosition, kNoPosition};
  if (!LookUp(time, x_window_, y_window_, x, y)) return false;
  if (std::isnan(x) || std::isnan(y)) return false;
  // Written as a negation so that a limit of NaN also ends in failure.
  if (!(x_value_range_.GetMinimum() <= x && x <= x_value_range_.GetMaximum())) return false;
  if (!(y_value_range_.GetMinimum() <= y && y <= y_value_range_.GetMaximum())) return false;
  return PixelOf(x, y, point);
}

// Fills the shared buffer with the pixels of one pair of windows and returns how many it holds; 0
// means that there is nothing to draw.
int32_t VVisualPolarTrace::Project(const VRange& x_window, const VRange& y_window) {
  if (!x_window.IsSet() || !y_window.IsSet()) return 0;
  if (x_window.GetMaximum() < x_time_range_.GetMinimum() ||
      x_window.GetMinimum() > x_time_range_.GetMaximum())
    return 0;
  if (y_window.GetMaximum() < y_time_range_.GetMinimum() ||
      y_window.GetMinimum() > y_time_range_.GetMaximum())
    return 0;
  const double x_span = Width(x_window);
  const double y_span = Width(y_window);
  // The finer of the two series sets the number of steps. An x window of 1.0 at rate 100 has 100
  // samples and a y window of 4.0 at rate 50 has 200, so 200 steps of 0.005 in x time are taken
  // and no sample of the denser series is passed over.
  const double steps = std::max(std::trunc(x_rate_ * x_span), std::trunc(y_span * y_rate_));
  if (!(steps >= 1.0) || !std::isfinite(steps)) return 0;
  const double step = x_span / steps;
  // The step must be large enough to move the time forward; the negated test turns away NaN as
  // well.
  if (!(step >= kEpsilon)) return 0;
  std::vector<plat::Point>& buffer = PointBuffer();
  const VUnit* unit = x_window.GetUnit();
  plat::Point previous{kNoPosition, kNoPosition};
  double x = 0.0;
  double y = 0.0;
  if (LookUp(VDouble(x_window.GetMinimum(), x_window.GetUnit()), x_window, y_window, x, y))
    PixelOf(x, y, previous);
  int32_t n = 0;
  // The cap keeps the conversion to an integer in range; in practice the size of the buffer ends
  // the loop much earlier and cuts off the rest of a very long curve.
  const auto count = static_cast<int64_t>(std::min(steps, 1e9));
  for (int64_t k = 0; k <= count && n < kBufferSize; ++k) {
    const double t = x_window.GetMinimum() + static_cast<double>(k) * step;
    // Rounding in the multiplication can carry the last step just past the end of the window.
    if (t > x_window.GetMaximum()) break;
    VDouble time(t, const_cast<VUnit*>(unit));
    plat::Point point;
    // A step without a value leaves no entry, so the points on either side of a gap become
    // neighbours in the buffer and the polyline joins them.
    if (!LookUp(time, x_window, y_window, x, y) || !PixelOf(x, y, point)) continue;
    // A step that lands on the same pixel as the one before adds nothing, which saves the limited
    // buffer for stretches where the curve moves.
    if (point == previous) continue;
    buffer[static_cast<size_t>(n++)] = point;
    previous = point;
  }
  return n;
}

// ---------------------------------------------------------------- drawing

void VVisualPolarTrace::DrawCurve(plat::gfx::DeviceContext& dc, const VRange& x_window,
                                  const VRange& y_window, bool highlight) {
  const int32_t n = Project(x_window, y_window);
  if (n <= 0) return;
  // This is a view of the shared buffer, not a copy, so no projection may run until the last
  // polyline below is drawn.
  const std::span<const plat::Point> points(PointBuffer().data(), static_cast<size_t>(n));
  // A selected trace wider than one pixel is drawn at double width, 3 becoming 6. A one-pixel
  // trace keeps its pen and is thickened by the shifted copies below instead.
  const int32_t pen_width = width_ > 1 && GetSelected() ? width_ * 2 : width_;
  plat::gfx::Pen pen = plat::gfx::Pen::solid(GetColour(), pen_width);
  pen.style = std::min<uint32_t>(pen_style_, 4);
  const plat::gfx::Pen previous = dc.select_pen(pen);
  dc.polyline(points);
  if (width_ == 1 && highlight) {
    // Together with the first polyline the three shifts cover a block of 2 by 2 pixels. Each copy
    // starts from the unmoved points, so the shifts do not add up.
    for (const plat::Point shift : {plat::Point{1, 0}, plat::Point{1, 1}, plat::Point{0, 1}}) {
      std::vector<plat::Point> moved(points.begin(), points.end());
      for (plat::Point& p : moved) {
        p.x += shift.x;
        p.y += shift.y;
      }
      dc.polyline(moved);
    }
  }
  dc.select_pen(previous);
}

void VVisualPolarTrace::DrawMarkers(plat::gfx::DeviceContext& dc, const VRange& x_window,
                                    const VRange& y_window, bool highlight) {
  const std::pair<VEventContext*, const VRange*> contexts[] = {{x_context_, &x_window},
                                                               {y_context_, &y_window}};
  for (const auto& [context, window] : contexts) {
    // The colour depends on reference_time_, so UpdateWindows has to run before the markers are
    // drawn. A highlighted trace gets wider markers: width 1 becomes 2 * 1 + 1 = 3.
    if (!context) continue;
    // The colour of the context's cycle that holds the current time.
    const uint32_t colour = context->GetCycleColourAtTime(reference_time_.AsDouble());
    plat::gfx::Pen pen = plat::gfx::Pen::solid(colour, highlight ? 2 * width_ + 1 : width_);
    pen.style = std::min<uint32_t>(context->GetDisplayMode(), 4);
    const plat::gfx::Pen previous = dc.select_pen(pen);
    for (int32_t i = 0; i < context->GetDataCount(); ++i) {
      auto* event = dynamic_cast<VDataEventInstant*>(context->GetData(i));
      if (!event) continue;
      const double t = event->GetTime();
      // An event exactly at either end of the window is still marked.
      if (!(window->GetMinimum() <= t && t <= window->GetMaximum())) continue;
      // Foot off, foot contact and general events have markers; other kinds none.
      const uint32_t kind = event->GetKind();
      const uint32_t bitmap = kind == VDataEventInstant::kFootOff                          ? 161
                              : kind == VDataEventInstant::kFootContact                    ? 162
                              : kind == VDataEventInstant::kGeneral || kind == 0xFFFFFFFFu ? 163
                                                                                           : 0;
      if (bitmap == 0) continue;
      double x = 0.0;
      double y = 0.0;
      plat::Point p;
      if (!LookUp(VDouble(t, window->GetUnit()), x_window, y_window, x, y) || !PixelOf(x, y, p))
        continue;
      VVisualBitmapEvent marker(bitmap, colour);
      marker.Draw(dc, p.x, p.y);
      // The frame around the marker grows with the line: width 1 gives 6 pixels to each side of
      // the point. A polyline does not close itself, so the first corner is given again as the
      // fifth point.
      const int32_t k = width_ + 5;
      const plat::Point square[] = {{p.x - k, p.y - k},
                                    {p.x + k, p.y - k},
                                    {p.x + k, p.y + k},
                                    {p.x - k, p.y + k},
                                    {p.x - k, p.y - k}};
      dc.polyline(square);
    }
    dc.select_pen(previous);
  }
}

plat::Rect VVisualPolarTrace::Draw(plat::gfx::DeviceContext& dc) {
  const plat::Rect rect = GetRect();
  if (rect.is_empty() || !drawn_ || !shown_) return {};
  // Needed before any branch, since the windows, the contexts and the current time used below all
  // come from it.
  UpdateWindows();
  const bool highlight = GetSelected() != 0;
  if (!use_cycle_windows_) {
    DrawCurve(dc, x_time_range_, y_time_range_, highlight);
    DrawMarkers(dc, x_time_range_, y_time_range_, highlight);
  } else if (!HasCycles()) {
    // Without cycles to pair the curve runs over the whole time both series share.
    DrawCurve(dc, x_window_, y_window_, highlight);
    DrawMarkers(dc, x_window_, y_window_, highlight);
  } else {
    if (context_mode_ == kModeAllOverlaid) {
      const int32_t nx = x_context_->GetCycleCount();
      const int32_t ny = y_context_->GetCycleCount();
      int32_t i = 0;
      int32_t j = 0;
      const double now = reference_time_.AsDouble();
      // Walks through both lists of cycles side by side, which relies on each being ordered by
      // start. With x cycles 0 to 1 and 1 to 2 and a y cycle 0.5 to 1.5, the first x cycle is
      // paired with the y cycle, i moves on, the second x cycle is paired with it too, and then j
      // moves past the end: two curves.
      while (i < nx && j < ny) {
        const VRange cx = x_context_->GetCycleRange(i, false);
        const VRange cy = y_context_->GetCycleRange(j, false);
        // Cycles that only touch, such as 1 to 2 and 2 to 3, count as overlapping.
        const bool overlap =
            !(cx.GetMinimum() > cy.GetMaximum()) && !(cy.GetMinimum() > cx.GetMaximum());
        if (overlap && x_context_->IsCycleIncluded(i, cycle_kind_) &&
            y_context_->IsCycleIncluded(j, cycle_kind_)) {
          // With all cycles overlaid, the highlight of a selected trace goes only to a pair in
          // which both cycles hold the current time.
          const bool current = cx.GetMinimum() <= now && now <= cx.GetMaximum() &&
                               cy.GetMinimum() <= now && now <= cy.GetMaximum();
          DrawCurve(dc, cx, cy, highlight && current);
          DrawMarkers(dc, cx, cy, highlight && current);
        }
        // Equal cycles are used up together. Otherwise the list whose cycle starts earlier moves
        // on, and with equal starts but different ends it is the y list.
        if (cx == cy) {
          ++i;
          ++j;
        } else if (!(cy.GetMinimum() > cx.GetMinimum())) {
          ++j;
        } else {
          ++i;
        }
      }
    } else {
      // In the other modes only the pair of cycles at the current time is drawn.
      DrawCurve(dc, x_window_, y_window_, highlight);
      DrawMarkers(dc, x_window_, y_window_, highlight);
    }
  }
  option_flag_ = 0;
  return rect;
}

void VVisualPolarTrace::Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page, plat::Rect*) {
  SetLastDrawn({});
  const int32_t selected = GetSelected();
  const int32_t shown = shown_;
  const int32_t drawn = drawn_;
  SetRect(page);
  // The page is drawn with the trace shown and unselected whatever its state on screen, so these
  // values are saved above and put back after Draw. Without the override, Draw would return at
  // once for a hidden trace.
  SetSelected(0);
  shown_ = 1;
  drawn_ = 1;
  UpdateWindows();
  option_flag_ = 0;
  Draw(dc);
  SetSelected(selected);
  shown_ = shown;
  drawn_ = drawn;
  option_flag_ = 1;
}

VVisual* VVisualPolarTrace::HitTest(int32_t x, int32_t y) {
  if (!drawn_ || !shown_ || boolean_data_) return nullptr;
  if (!GetLastDrawn().contains(plat::Point{x, y})) return nullptr;
  // Hits are tested against the windows as the last update left them; the current time is not
  // asked for here.
  const int32_t n = use_cycle_windows_ ? Project(x_window_, y_window_)
                                       : Project(common_time_range_, common_time_range_);
  if (n <= 0) return nullptr;
  const std::vector<plat::Point>& points = PointBuffer();
  const auto squared = [&](plat::Point p) {
    const int64_t dx = static_cast<int64_t>(p.x) - x;
    const int64_t dy = static_cast<int64_t>(p.y) - y;
    return dx * dx + dy * dy;
  };
  // Distances stay squared in 64 bits, so that large coordinates do not overflow and no root is
  // needed for the end points.
  int64_t d0 = squared(points[0]);
  bool hit = d0 <= kHitRadiusSquared;
  for (int32_t i = 1; i < n && !hit; ++i) {
    const plat::Point p0 = points[static_cast<size_t>(i - 1)];
    const plat::Point p1 = points[static_cast<size_t>(i)];
    if (p0 == p1) continue;
    const int64_t d1 = squared(p1);
    if (d1 <= kHitRadiusSquared) {
      hit = true;
      break;
    }
    // Both ends lie outside the radius here, or the loop would have ended, so the roots below have
    // positive arguments. For a segment of length 20 and a click 5 pixels off its middle, each
    // tangent is sqrt(125 - 49), about 8.7, and 20 - 17.4 is above 0: a hit. At 8 pixels each is
    // about 10.7, and 20 - 21.4 is below 0: a miss.
    const double length = std::hypot(static_cast<double>(p1.x - p0.x), p1.y - p0.y);
    // The point lies within the radius of the segment when its tangents to the two circles
    // are together shorter than the segment.
    if (length - std::sqrt(static_cast<double>(d1 - kHitRadiusSquared)) -
            std::sqrt(static_cast<double>(d0 - kHitRadiusSquared)) >
        0.0) {
      hit = true;
      break;
    }
    // The distance to this end is that to the start of the next segment, so each point is measured
    // once.
    d0 = d1;
  }
  if (!hit) return nullptr;
  // A hit has a side effect: the x series becomes the selected data of the drawing services, which
  // DeselectAll clears again.
  VDrawingServices::Get().SetSelectedData(x_data_);
  return this;
}

void VVisualPolarTrace::DeselectAll() {
  if (!GetSelected()) return;
  VDrawingServices::Get().SetSelectedData(nullptr);
  SetSelected(0);
  if (x_context_) x_context_->NotifyShown(false);
  // A context shared by both axes is told once.
  if (y_context_ && y_context_ != x_context_) y_context_->NotifyShown(false);
  Invalidate(kStateContent);
}

// ---------------------------------------------------------------- trace operations

double VVisualPolarTrace::ValueAt(double time) {
  // Looks at the x series alone and returns the share of its value range: a sample of 15 in 10 to
  // 30 gives 0.25. Unlike Fraction, a range without width gives NaN, not 0.
  const double v = SampleAt(x_samples_, (time - x_time_range_.GetMinimum()) * x_rate_);
  const double width = Width(x_value_range_);
  if (!(width != 0.0)) return std::nan("");
  return (v - x_value_range_.GetMinimum()) / width;
}

bool VVisualPolarTrace::GetValueAndPoint(double time, double& value, plat::Point& point) {
  double x = 0.0;
  // The bare number needs a unit, as LookUp refuses a time without one in cycle mode. The value
  // handed back is the y value; x is only needed to find the point.
  const VUnit* unit = x_window_.IsSet() ? x_window_.GetUnit() : x_time_range_.GetUnit();
  return PointAtTime(VDouble(time, const_cast<VUnit*>(unit)), x, value, point);
}

double VVisualPolarTrace::ToCyclePercent(double time) {
  const double width = Width(x_window_);
  // In a window from 1.0 to 3.0, time 1.5 gives 25. Times outside the window are not clamped: 4.0
  // gives 150.
  if (!x_window_.IsSet() || !(width > 0.0)) return std::nan("");
  return (time - x_window_.GetMinimum()) / width * 100.0;
}

std::string VVisualPolarTrace::SeriesLabel(VDataTimeSeries* data) const {
  if (!data) return {};
  VTreeNode* parent = data->GetParent();
  // The parent itself may be the element looked for, so it is tested before its ancestors are
  // searched. Without one the label stays empty, even when the series has a context.
  VTreeNode* trial =
      parent ? (parent->GetElementType() == 1 ? parent : parent->FindAncestorOfType(1)) : nullptr;
  if (!trial) return {};
  std::string label = trial->GetName(false);
  if (VEventContext* context = data->GetEventContext())
    label += " (" + context->GetName(false) + ")";
  return label;
}

std::string VVisualPolarTrace::GetLabel() {
  return SeriesLabel(x_data_) + " v " + SeriesLabel(y_data_);
}

// ---------------------------------------------------------------- notifications

int VVisualPolarTrace::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  switch (code) {
    case kCodeDataChanged:
      // The caches go first, or the functions could hand Evaluate values worked out from the old
      // data.
      x_function_->FreeCache();
      y_function_->FreeCache();
      Evaluate();
      Invalidate(kStateLayout);
      break;
    case kCodeEventsChanged:
      x_function_->FreeCache();
      y_function_->FreeCache();
      // Events move the windows but not the samples, so the costly evaluation is left out and only
      // a repaint is asked for.
      UpdateWindows();
      Invalidate(kStateContent);
      break;
    case kCodeDestroyed: {
      if (!sender) break;
      // Losing a context does not end the trace: its window falls back to the common time range.
      // One sender may serve both axes, so both are tested before observation stops.
      if (sender == x_context_ || sender == y_context_) {
        if (sender == x_context_) {
          x_context_ = nullptr;
          x_window_ = common_time_range_;
        }
        if (sender == y_context_) {
          y_context_ = nullptr;
          y_window_ = common_time_range_;
        }
        StopObserving(sender);
        Invalidate(kStateContent);
        break;
      }
      if (sender == x_data_ || sender == y_data_) {
        StopObserving(sender);
        if (sender == x_data_) x_data_ = nullptr;
        if (sender == y_data_) y_data_ = nullptr;
        // The trace cannot exist without both series and leaves its parent. This may destroy the
        // object, so the method returns at once without touching a member or calling the base
        // class.
        RemoveFromParent();
        return 0;
      }
      break;
    }
    case kCodeReplaced: {
      auto* pointer = dynamic_cast<VHintPointer*>(hint);
      if (!pointer || !sender) break;
      auto* replacement = static_cast<VObservationNode*>(pointer->GetPointer());
      if (sender == x_context_ || sender == y_context_) {
        auto* context = dynamic_cast<VEventContext*>(replacement);
        // Both arguments are worked out before either member changes, so a context shared by the
        // two axes is replaced on both. A replacement of another type gives null through the cast.
        SetContexts(sender == x_context_ ? context : x_context_,
                    sender == y_context_ ? context : y_context_);
      } else if (sender == x_data_ || sender == y_data_) {
        auto* series = dynamic_cast<VDataTimeSeries*>(replacement);
        ObserveSeries(sender == x_data_ ? series : x_data_, sender == y_data_ ? series : y_data_);
        // The samples belong to the old series and have to be taken again; if the replacement was
        // no time series, this empties them.
        Evaluate();
        Invalidate(kStateContent);
      }
      break;
    }
    default:
      break;
  }
  return VVisualTrace::Update(code, hint);
}

void VVisualPolarTrace::OnAttached() {
  if (!x_data_ || !y_data_) return;
  UpdateWindows();
  Invalidate(kStateContent);
}

void VVisualPolarTrace::RemoveFromParent() {
  VVisual* parent = GetParentVisual();
  if (!parent) return;
  // The parent may hold the last reference, so an extra one keeps the object alive until
  // RemoveChild has returned. The final Release may delete it, and nothing may follow that uses
  // the object.
  AddRef();
  parent->RemoveChild(this);
  Release();
}

// ---------------------------------------------------------------- record

void VVisualPolarTrace::Save(VObjectStreamer& stream) {
  // The order of the fields here is the format, and Load reads them in the same order; a change to
  // one needs the same change in the other.
  stream.WriteByte(kPolarRecordVersion);
  VVisualArea::Save(stream);
  WriteDataFunctionRecord(stream, *x_function_);
  WriteDataFunctionRecord(stream, *y_function_);
  stream.WriteULong(pen_style_);
  stream.WriteULong(reserved_);
  stream.WriteBool(drawn_);
  stream.WriteBool(shown_);
  stream.WriteBool(option_flag_);
  stream.WriteBool(context_appearance_);
  const auto path = [&](const VDataBarElement* element) {
    return element ? element->GetPath(true, stream.GetPathStyle()) : std::string();
  };
  // A series that was not found on loading is written back under the path it was read with, so the
  // link survives a save while the data is absent.
  stream.WriteString(x_data_ ? path(x_data_) : awaited_x_path_);
  stream.WriteString(y_data_ ? path(y_data_) : awaited_y_path_);
  stream.WriteBool(x_context_ || y_context_);
  // One flag covers both contexts, so a single missing one is written as an empty path, which Load
  // turns into null.
  if (x_context_ || y_context_) {
    stream.WriteString(path(x_context_));
    stream.WriteString(path(y_context_));
  }
  stream.WriteShort(static_cast<int16_t>(context_mode_));
  stream.WriteValue(x_display_);
  stream.WriteValue(y_display_);
  stream.WriteValue(x_standard_range_);
  stream.WriteValue(y_standard_range_);
  stream.WriteLong(width_);
  stream.WriteChar(static_cast<char>(cycle_kind_));
}

void VVisualPolarTrace::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kPolarRecordVersion) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
  // Both functions are read before either replaces the current ones.
  std::unique_ptr<VDataFunction> x_function = ReadDataFunctionRecord(stream);
  std::unique_ptr<VDataFunction> y_function = ReadDataFunctionRecord(stream);
  if (!x_function || !y_function) stream.Fail(resources::ids::kFileInvalid);
  ReleaseFunctions();
  x_function_ = x_function.release();
  y_function_ = y_function.release();
  // Unlike Bind, which adds a use only to a function that has none, loading takes one use of each
  // function just read.
  x_function_->AddUse();
  y_function_->AddUse();
  stream.ReadULong(pen_style_);
  stream.ReadULong(reserved_);
  stream.ReadBool(drawn_);
  stream.ReadBool(shown_);
  stream.ReadBool(option_flag_);
  stream.ReadBool(context_appearance_);

  const auto find = [&](const std::string& path) -> VDataBarElement* {
    if (path.empty()) return nullptr;
    return VDataModelServices::Get().FindApplicationData(path);
  };
  std::string x_path;
  std::string y_path;
  stream.ReadString(x_path);
  stream.ReadString(y_path);
  auto* x_data = dynamic_cast<VDataTimeSeries*>(find(x_path));
  auto* y_data = dynamic_cast<VDataTimeSeries*>(find(y_path));
  // A missing series does not stop the loading: it leaves a message, and the remaining fields are
  // still read so that the stream stays in step.
  for (const auto& [path, data] : {std::pair{x_path, x_data}, std::pair{y_path, y_data}}) {
    if (!data) {
      stream.AddMessage(
          LoadMessageText(resources::ids::kExceptionNodeNotInTree, {ExpandResourcePath(path)}));
    }
  }
  awaited_x_path_ = x_data ? std::string() : x_path;
  awaited_y_path_ = y_data ? std::string() : y_path;
  ObserveSeries(x_data, y_data);
  bool has_contexts = false;
  stream.ReadBool(has_contexts);
  VEventContext* x_context = nullptr;
  VEventContext* y_context = nullptr;
  if (has_contexts) {
    std::string path;
    stream.ReadString(path);
    x_context = dynamic_cast<VEventContext*>(find(path));
    stream.ReadString(path);
    y_context = dynamic_cast<VEventContext*>(find(path));
  }
  SetContexts(x_context, y_context);
  // Has to run before the remaining fields are read, since it resets cycle_kind_ and computes the
  // standard ranges anew; the stored values then replace them. It also has to follow the reading
  // of shown_, which decides whether the root's axes are set.
  Evaluate();
  UpdateWindows();
  int16_t mode = 0;
  stream.ReadShort(mode);
  context_mode_ = mode;
  stream.ReadValue(x_display_);
  stream.ReadValue(y_display_);
  stream.ReadValue(x_standard_range_);
  stream.ReadValue(y_standard_range_);
  stream.ReadLong(width_);
  // A width read from a file is kept within what a pen can draw.
  width_ = std::clamp(width_, 1, kMaximumWidth);
  char kind = 0;
  stream.ReadChar(kind);
  // Whether a plain char is signed depends on the platform; going through signed char keeps a
  // stored -1 as -1.
  cycle_kind_ = static_cast<signed char>(kind);
  // The windows were worked out above with cycle kind 0, so they are updated once more now that
  // the stored kind is known.
  OnAttached();
}
