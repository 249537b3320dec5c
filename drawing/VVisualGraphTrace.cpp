/*
 * Binds a data series and a function to one curve of a graph, samples it and works out which part
 * of it is shown. Bind, Load and Update feed Sample, which refills the samples and the time, value
 * and display ranges. UpdateContextWindow takes the gait cycle's time window from the observed
 * event context. ApplyTimeAxis and ApplyValueAxisRange turn requested axes, in plain units or
 * percent, into the window and value axis in use. The requests are kept, because a percent value
 * axis must be worked out again when the window moves. Cached function results must be dropped
 * before sampling changed data.
 */
#include "drawing/VVisualGraphTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "datamodel/VTraceMakers.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/VDataFunctionIdentity.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/VisualCodes.h"
#include "drawing/VisualHelpers.h"
#include "foundation/ResourcePath.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using drawing::IsPercent;
using drawing::SpanOf;

constexpr double kPercentOfCycle = 100.0;

VUnit* DefaultUnit() { return VUnitManager::GetDefaultUnit(); }

// Whether unit a measures the quantity of unit b.
bool UnitsOfOneQuantity(const VUnit* a, const VUnit* b) {
  return a && b && a->IsQuantity(b->GetQuantityName());
}

// The name is compared without regard to case, the symbol exactly, both with the text from the
// resources. No unit gives false.
bool IsSamplesUnit(const VUnit* unit) {
  if (!unit) return false;
  const std::string samples = plat::res::load_string(resources::ids::kUnitNameSamples);
  const auto equal_ignoring_case = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  return equal_ignoring_case(unit->GetName(), samples) || unit->GetSymbol() == samples;
}

// Limits, unit and status alike (VRange's == leaves the status out).
bool SameRange(const VRange& a, const VRange& b) { return a == b && a.IsSet() == b.IsSet(); }

// An unset range still carries a unit, the default one if need be, so that later comparisons of
// units have something to work on.
VRange RangeOf(const VGraphSpan& span, VUnit* unit) {
  if (!span.set) {
    VRange unset;
    unset.SetUnit(unit ? unit : DefaultUnit());
    return unset;
  }
  return VRange(span.minimum, span.maximum, unit ? unit : DefaultUnit());
}

VRange ZeroRange(VUnit* unit) { return VRange(0.0, 0.0, unit ? unit : DefaultUnit()); }

// The preferred range of a variable; unset when the list has none.
VRange PreferredRange(const std::string& key) {
  // The list is searched by the short label that the trace's function makes. The cast is needed
  // because a range takes a mutable unit while the list hands out a const one.
  const SRange preferred = VPreferences::Instance().GetVariableRange(key);
  if (!preferred.IsSet()) return VRange();
  return VRange(preferred.minimum, preferred.maximum, const_cast<VUnit*>(preferred.unit));
}

// Both makers return a new visual that the caller must take over. The live one takes no colour.
VVisual* MakeDrawingGraphTrace(VData& data, VDataFunctionBase* function, uint32_t colour) {
  return new VVisualGraphTrace(&data, function, colour);
}

VVisual* MakeDrawingLiveTrace(VData& data, VDataFunctionBase* function) {
  return new VVisualRTTrace(&data, function);
}

}  // namespace

// Until this has run, traces of these two kinds cannot be made through the data model's table of
// makers, so it belongs in the program's start.
void InstallDrawingTraceMakers() {
  VTraceMakers makers;
  makers.graph_trace = &MakeDrawingGraphTrace;
  makers.live_trace = &MakeDrawingLiveTrace;
  VTraceMakers::Install(makers);
}

VVisualGraphTrace::VVisualGraphTrace(VData* data, VDataFunctionBase* function, uint32_t colour)
    : VVisualTrace(nullptr, nullptr) {
  // A trace covers the whole plotting area of its graph.
  SetStretch(1, 1);
  // The colour must be set before Bind, which copies it as the colour of the deviation lines.
  SetColour(colour);
  Bind(data, function);
}

// Makes a trace without data and with the identity function, ready for Load to fill.
VVisualGraphTrace::VVisualGraphTrace() : VVisualTrace(nullptr, nullptr) {
  SetStretch(1, 1);
  Bind(nullptr, nullptr);
}

VVisualGraphTrace::~VVisualGraphTrace() {
  VHint hint(this);
  // Observers are told first, while the trace still has its data, function and context. Only then
  // are its own observations and its data given up.
  VObservationNode::Notify(kCodeTraceGoing, &hint);
  StopObservingContext();
  if (observed_function_) StopObserving(observed_function_);
  observed_function_ = nullptr;
  Source().SetData(nullptr);
}

const std::string& VVisualGraphTrace::GetClassCode() const {
  static const std::string code = "GRA";
  return code;
}

// Null when the function is of another kind, so callers test the result before using labels or the
// cache.
VDataFunction* VVisualGraphTrace::GetDataFunction() const {
  return dynamic_cast<VDataFunction*>(GetFunction());
}

void VVisualGraphTrace::InvalidateFunctionCache() {
  if (VDataFunction* function = GetDataFunction()) function->InvalidateCache();
}

void VVisualGraphTrace::ObserveContext(VEventContext* context) {
  // Setting the same context again must not add a second observation.
  if (context == context_) return;
  StopObservingContext();
  context_ = context;
  if (context_) Observe(context_);
}

void VVisualGraphTrace::StopObservingContext() {
  if (context_) StopObserving(context_);
  context_ = nullptr;
}

void VVisualGraphTrace::UseFunction(VDataFunctionBase* function) {
  // The old function may go with the reference given back: it is no longer observed by then.
  if (observed_function_) StopObserving(observed_function_);
  observed_function_ = nullptr;
  Source().SetFunction(function);
  // Read back from the source after the swap. A function that is no observation node is used
  // without being observed, and observed_function_ then stays null.
  if (auto* node = dynamic_cast<VObservationNode*>(GetFunction())) {
    observed_function_ = node;
    Observe(node);
  }
}

// Walks the nodes this trace still observes. Update uses it to tell a sender that has already been
// let go from one that is still in use.
bool VVisualGraphTrace::IsSubject(const VObservationNode* node) const {
  Position position = 0;
  for (VObservationNode* subject = GetFirstSubject(position); subject != nullptr;
       subject = GetNextSubject(position)) {
    if (subject == node) return true;
  }
  return false;
}

void VVisualGraphTrace::ReplaceData(VData* data) {
  // Done for a time series that is new to the trace; setting the same data again or clearing it
  // leaves the time bar alone.
  if (data && data != GetData() && dynamic_cast<VDataTimeSeries*>(data))
    data->ShowEventContextInTimeBar();
  Source().SetData(data);
}

// Looks again for what was missing when the trace was read: its data by path, and the function's
// own references. It can be called repeatedly, since the path is cleared once the data is found
// and nothing is sampled when neither turned up.
void VVisualGraphTrace::TakeAwaitedData() {
  bool took = false;
  if (!GetData() && !awaited_path_.empty()) {
    auto* found = dynamic_cast<VDataTimeSeries*>(
        VDataModelServices::Get().FindApplicationData(awaited_path_));
    if (found) {
      ReplaceData(found);
      awaited_path_.clear();
      took = true;
    }
  }
  if (auto* function = GetDataFunction(); function && function->TakeAwaitedReferences())
    took = true;
  if (!took) return;
  InvalidateFunctionCache();
  // Clearing the range lets Sample build it from the new values instead of uniting them with the
  // old ones.
  display_range_ = VRange();
  Sample();
  TakeInValueRange();
  Invalidate(kStateLayout);
}

bool VVisualGraphTrace::AwaitAgain(VData& data) {
  if (GetData() != &data) return false;
  // The path must be taken before the data is let go. TakeAwaitedData uses it to find the data
  // again.
  awaited_path_ = data.GetPath(true, 0);
  ReplaceData(nullptr);
  InvalidateFunctionCache();
  Sample();
  Invalidate(kStateLayout);
  return true;
}

void VVisualGraphTrace::SetFromPreferences() {
  const VPreferences& prefs = VPreferences::Instance();
  // One preference drives both kinds of line. Sample switches them off again for data without
  // deviations.
  show_deviation_lines_ = prefs.show_stdev_traces != 0;
  show_average_line_ = prefs.show_stdev_traces != 0;
  shade_colour_ = prefs.presentation_mode ? prefs.stdev_colour_presentation : prefs.stdev_colour;
}

// ---------------------------------------------------------------- binding and sampling

void VVisualGraphTrace::Bind(VData* data, VDataFunctionBase* function) {
  ReplaceData(data);
  StopObservingContext();
  display_mode_ = kModeNoContext;
  // The mode starts without a context. The saved one takes over when ApplyTimeAxis first gets an
  // axis in percent.
  saved_display_mode_ = kModeCurrent;
  boolean_ = false;
  context_appearance_ = true;
  side_by_side_count_ = 0;
  side_by_side_pending_ = false;
  // This must come before Sample, which may clear the line flags set here.
  SetFromPreferences();
  deviation_line_colour_ = GetColour();
  deviation_line_style_ = 0;

  // UseFunction is handed a bare pointer, so the unique pointer gives up its object here.
  if (!function) function = std::make_unique<VDataFunctionIdentity>().release();
  UseFunction(function);

  if (data) {
    if (GetName().empty()) SetName(data->GetName(false));
    if (data->HasDeviation()) context_appearance_ = false;
  }

  Sample();

  // The values now lie in samples_, so the function's cache is no longer needed.
  if (VDataFunction* named = GetDataFunction()) named->FreeCache();

  // With deviations the value range widens to the band around the mean, so that the shading fits
  // as well. The display range is then the preferred one, or else this widened range.
  if (data && band_range_.IsSet() && band_range_ != value_range_) {
    value_range_ = band_range_;
    shade_band_ = true;
    if (VDataFunction* named = GetDataFunction()) {
      VString label(GetName());
      const VRange preferred = PreferredRange(named->MakeShortLabel(&label));
      if (preferred.IsSet()) display_range_ = preferred;
    }
    if (display_range_.IsSet()) {
      AdoptDisplayRangeUnit();
    } else {
      display_range_ = value_range_;
    }
  } else {
    shade_band_ = false;
    show_deviation_lines_ = false;
    show_average_line_ = false;
  }

  // Both ranges start with zero width and get their real limits when the graph sets its axes.
  window_ = ZeroRange(DefaultUnit());
  value_axis_ = ZeroRange(DefaultUnit());
  samples_.SetValueAxis(SpanOf(value_axis_));
  enabled_ = true;
  visible_ = true;
  option_flag_ = 0;
  const VPreferences& prefs = VPreferences::Instance();
  // boolean_ was set by Sample above, so the width can be chosen only after it.
  if (boolean_)
    width_ = prefs.binary_trace_thickness;
  else
    width_ = prefs.presentation_mode ? prefs.trace_thickness_presentation : prefs.trace_thickness;
  width_ = std::max(width_, 1);
  reserved_ = 0;
}

void VVisualGraphTrace::AdoptDisplayRangeUnit() {
  // A preferred range of another quantity lends its unit only: the numbers stay in base units.
  if (!UnitsOfOneQuantity(display_range_.GetUnit(), value_range_.GetUnit()))
    value_range_.SetUnit(display_range_.GetUnit());
}

// Evaluates the function over the whole data and rebuilds what depends on the values: name, units
// and ranges. Without data the samples and the time and value ranges are emptied, while the
// display range is kept.
void VVisualGraphTrace::Sample() {
  cycle_kind_ = 0;
  VData* data = GetData();
  if (!data) {
    samples_.SetSamples({}, {}, {}, 0.0);
    time_range_ = VRange();
    value_range_ = VRange();
    sampled_unit_ = nullptr;
    return;
  }
  // Back to the bare name of the data: the function's label is put around it at the end, and
  // without this step a second sampling would put a label around the label.
  SetName(data->GetName(false));
  cycle_kind_ = data->IsKineticData() ? 1 : 0;

  time_range_ = data->GetRange();
  const VUnit* time_unit = time_range_.GetUnit();
  const double scale = time_unit ? time_unit->GetScale() : 1.0;
  const double offset = time_unit ? time_unit->GetOffset() : 0.0;
  const bool with_deviations = data->HasDeviation();
  if (!with_deviations) {
    show_deviation_lines_ = false;
    show_average_line_ = false;
  }

  VDataFunctionBase* function = GetFunction();
  VUnit* value_unit = nullptr;
  samples_.Sample(
      SpanOf(time_range_), scale, offset, with_deviations, [&](int32_t frame, bool deviation) {
        const VType* value = function ? function->Evaluate(*data, frame, deviation) : nullptr;
        // A frame without a value becomes NaN. The curve's unit is that of the first real value,
        // deviations not counted.
        if (!value) return std::nan("");
        const double number = value->AsDouble();
        if (!deviation && !value_unit && !std::isnan(number)) value_unit = value->GetUnit();
        return number;
      });
  boolean_ = samples_.IsBoolean();
  sampled_unit_ = value_unit;
  value_range_ = RangeOf(samples_.GetValueRange(), value_unit);
  band_range_ = with_deviations ? RangeOf(samples_.GetBandRange(), value_unit) : VRange();

  bool preferred_range = false;
  if (VDataFunction* named = GetDataFunction()) {
    VString label(GetName());
    // A preferred range replaces the current display range at each sampling, so a changed
    // preference is taken up.
    const VRange preferred = PreferredRange(named->MakeShortLabel(&label));
    if (preferred.IsSet()) display_range_ = preferred;
    preferred_range = preferred.IsSet();
  }
  const VRange& sampled = with_deviations ? band_range_ : value_range_;
  if (display_range_.IsSet()) {
    AdoptDisplayRangeUnit();
    // Values that changed since the range was set (a reloaded trial, an edited or scaled model)
    // are taken in, so that the full range shows them; a preferred range stays as it is.
    if (!preferred_range && sampled.IsSet() &&
        UnitsOfOneQuantity(display_range_.GetUnit(), sampled.GetUnit()))
      display_range_.Unite(sampled);
  } else {
    display_range_ = sampled;
  }

  // The trace is named after its data through its function ("RFT1(X)"), however often it is
  // sampled: a trace read from a report is named as the one that was saved.
  if (VDataFunction* named = GetDataFunction()) {
    VString label(GetName());
    label.SetUnit(value_range_.GetUnit());
    SetName(named->MakeLabel(&label));
  }
  InvalidateFunctionCache();
}

// Widens the graph's value axis when the curve has come to lie outside it, as after new data. A
// trace without a root above it, without a usable axis or with another quantity leaves the axis
// alone.
void VVisualGraphTrace::TakeInValueRange() {
  VVisual* root = GetRoot();
  const VRange& shown = display_range_;
  // A hidden trace does not move the axis, but the wish is noted.
  take_in_pending_ = root != this && !visible_;
  if (root == this || !visible_ || !shown.IsSet() || !value_axis_.IsSet() ||
      !(value_axis_.GetMaximum() > value_axis_.GetMinimum()) ||
      !UnitsOfOneQuantity(value_axis_.GetUnit(), shown.GetUnit()))
    return;
  // With an axis of 0 to 40, a display range of 5 to 35 changes nothing, while -5 to 35 asks for a
  // new axis.
  if (shown.GetMinimum() >= value_axis_.GetMinimum() &&
      shown.GetMaximum() <= value_axis_.GetMaximum())
    return;
  // As the value ruler's Full Range: the graph's axis spans every trace of the graph.
  VRange full(0.0, 0.0, value_axis_.GetUnit());
  root->GetProperty(kPropertyGraphValueRange, full);
  if (!full.IsSet() || !(full.GetMaximum() > full.GetMinimum())) return;
  root->SetProperty(kPropertyValueAxis, full);
  requested_value_axis_ = full;
  ApplyValueAxisRange(full);
}

// ---------------------------------------------------------------- time window

bool VVisualGraphTrace::UpdateContextWindow() {
  VData* data = GetData();
  if (!context_ && data) ObserveContext(data->GetEventContext());
  // A context without a single gait cycle (no events yet, or one foot strike) has no cycle to
  // measure the curve in: the curve takes its whole time, as one without a context does, so that
  // a graph normalised to the cycle shows it rather than nothing.
  if (!context_ || !data || context_->GetCycleCount() == 0) {
    if (SameRange(context_window_, time_range_)) return false;
    context_window_ = time_range_;
    return true;
  }

  VDouble now;
  if (VVisual* root = GetRoot(); root != this) root->GetProperty(kPropertyCurrentTime, now);
  // The context maps a time into the cycle that holds it; without cycles that is the time.
  const double time = now.AsDouble();
  int32_t number = 0;
  VRange cycle = context_->GetCycleRangeAtTime(time, &number, cycle_kind_);
  // Cycles laid side by side start from cycle 0, not from the cycle at the current time.
  if (display_mode_ == kModeSideBySide) {
    EnterSideBySide();
    cycle = context_->GetCycleRange(0, false);
  }

  // An unchanged cycle ends the matter here, which also stops the axis from being sent round again
  // when it comes back through the parent.
  if (cycle.IsSet() && SameRange(cycle, context_window_)) return false;
  VVisual* parent = GetParentVisual();
  if (cycle.IsSet()) {
    context_window_ = cycle;
    if (parent) {
      // The parent's own axis is read and set again unchanged. This makes its traces work out
      // their windows from the new cycle; the local range merely carries the value.
      parent->GetProperty(kPropertyTimeAxis, cycle);
      parent->SetProperty(kPropertyTimeAxis, cycle);
    }
    return true;
  }
  // There is no cycle at this time, so the window shrinks to zero width. On the next call the
  // width is 0 already and nothing more is sent.
  if (context_window_.GetMaximum() - context_window_.GetMinimum() > 0.0) {
    context_window_ = ZeroRange(context_window_.GetUnit());
    VRange shown;
    if (VVisual* root = GetRoot(); root != this) root->GetProperty(kPropertyTimeAxis, shown);
    if (parent) parent->SetProperty(kPropertyTimeAxis, shown);
    return true;
  }
  return false;
}

// Switches to showing the cycles next to each other and tells the root how many there are. Nothing
// is sent for fewer than two included cycles or for a count already sent, so repeated calls do not
// start new layouts.
void VVisualGraphTrace::EnterSideBySide() {
  display_mode_ = kModeSideBySide;
  saved_display_mode_ = kModeSideBySide;
  if (!context_) return;
  if (context_->GetCycleCount() == 0) context_->BuildCycles(true, false, false);
  int32_t shown = 0;
  const int32_t count = context_->GetCycleCount();
  for (int32_t i = 0; i < count; ++i) shown += context_->IsCycleIncluded(i, cycle_kind_) ? 1 : 0;
  if (shown < 2 || shown == side_by_side_count_) return;
  side_by_side_count_ = shown;
  if (!visible_ && !option_flag_) return;
  if (VVisual* root = GetRoot(); root != this)
    root->SetProperty(kPropertySideBySideCount, VInteger(shown, nullptr));
  Invalidate(kStateContent);
}

// Turns a requested time axis into window_, in the time of the data. A range in the data's own
// quantity is used directly and leaves the cycle display; a percent range is laid over the cycles.
// A hidden trace without its option flag keeps its window.
void VVisualGraphTrace::ApplyTimeAxis(const VRange& range) {
  const bool shown = visible_ || option_flag_ != 0;
  bool changed = false;
  const auto remember = [&] {
    if (!SameRange(range, requested_time_axis_)) {
      requested_time_axis_ = range;
      changed = true;
    }
  };
  if (shown && UnitsOfOneQuantity(range.GetUnit(), time_range_.GetUnit())) {
    window_ = range;
    remember();
    if (IsSamplesUnit(range.GetUnit())) window_.SetUnit(time_range_.GetUnit());
    display_mode_ = kModeNoContext;
  } else if (shown && IsPercent(range.GetUnit())) {
    // UpdateContextWindow sets the parent's time axis, which can lead back to this method. The
    // flag stops that circle after one round.
    if (!context_window_.IsSet() && !passing_time_axis_) {
      passing_time_axis_ = true;
      UpdateContextWindow();
      passing_time_axis_ = false;
    }
    window_ = range;
    remember();
    // A range from 0 past 100 % lays the cycles in turn; any other (a zoom around the cycle,
    // -50 .. 150 %) is the cycle's window scaled.
    const double width = range.GetMaximum() - range.GetMinimum();
    const bool cycles_in_turn = width > kPercentOfCycle && range.GetMinimum() == 0.0;
    // A range of 0 to 250 % over cycles at 1 to 2, 2 to 3 and 3 to 4 s takes the first two whole
    // and half of the third, so the window is 1 to 3.5 s. Cycles that are not included are passed
    // over.
    if (cycles_in_turn && context_) {
      window_ = VRange();
      double remaining = width;
      const int32_t count = context_->GetCycleCount();
      for (int32_t i = 0; i < count && remaining > 0.0; ++i) {
        if (!context_->IsCycleIncluded(i, cycle_kind_)) continue;
        const VRange cycle = context_->GetCycleRange(i, false);
        if (remaining >= kPercentOfCycle) {
          window_.Unite(cycle);
          remaining -= kPercentOfCycle;
        } else {
          const double start = cycle.GetMinimum();
          const double end = start + (cycle.GetMaximum() - start) * remaining * 0.01;
          window_.Unite(VRange(start, end, cycle.GetUnit()));
          remaining = 0.0;
        }
      }
      // There were fewer cycles than asked for, so the window is stretched at the same scale: 300
      // % over two cycles from 1 to 3 s leaves 100, and 2 / 200 * 100 = 1 s is added, giving 1 to
      // 4 s.
      if (remaining > 0.0 && width > remaining && window_.IsSet()) {
        const double span = window_.GetMaximum() - window_.GetMinimum();
        window_.Set(window_.GetMinimum(),
                    window_.GetMaximum() + span / (width - remaining) * remaining);
      }
    } else if (cycles_in_turn) {
      window_ = context_window_;
    } else {
      // For a cycle from 1 to 3 s, 0 to 50 % becomes 1 to 2 s and -50 to 150 % becomes 0 to 4 s.
      window_.DenormaliseFrom(context_window_);
    }
    // The percent axis brings back the mode that was in use before a plain time axis switched it
    // off.
    if (display_mode_ == kModeNoContext) {
      display_mode_ = saved_display_mode_;
      if (display_mode_ == kModeSideBySide) side_by_side_pending_ = true;
    }
  }

  // Only a request that differs from the last one goes to the root. When the root hands the same
  // range back, changed stays false and the exchange ends.
  if (changed && window_.IsSet() && window_.GetUnit() && !window_.GetUnit()->IsTime() && visible_ &&
      enabled_ && requested_time_axis_.GetUnit() &&
      requested_time_axis_.GetUnit()->GetSymbol() != "?") {
    if (VVisual* root = GetRoot(); root != this)
      root->SetProperty(kPropertyTimeAxis, requested_time_axis_);
  }
  // A value axis in percent depends on the values inside the window, which may just have moved.
  ApplyValueAxisRange(requested_value_axis_);
  Invalidate(kStateContent);
}

// Finds the lowest and highest value of the samples inside the window, with the deviations when
// the band is shaded. The result is unset when the window holds no valid sample.
VRange VVisualGraphTrace::WindowValueRange() const {
  VRange shown;
  const double rate = samples_.GetRate();
  const double start = time_range_.GetMinimum();
  const int64_t count = static_cast<int64_t>(samples_.GetValues().size());
  const auto index_at = [&](double time) {
    const double position = (time - start) * rate;
    if (std::isnan(position)) return int64_t{-1};
    // Clamped before the cast, because a double beyond the integer's range has no defined
    // conversion.
    return static_cast<int64_t>(std::clamp(position, -1e15, 1e15));
  };
  // At 100 samples a second from time 0, a window of 0.505 to 1.0 s gives the indexes 51 to 100.
  // The limits to 0 and count - 1 leave the loop empty when the window misses the data.
  const int64_t first = std::max<int64_t>(index_at(window_.GetMinimum()) + 1, 0);
  const int64_t last = std::min(index_at(window_.GetMaximum()), count - 1);
  const std::vector<double>& deviations = samples_.GetDeviations();
  for (int64_t i = first; i <= last; ++i) {
    const double v = samples_.ValueAt(i);
    if (std::isnan(v)) continue;
    double d = 0.0;
    if (shade_band_ && static_cast<size_t>(i) < deviations.size()) d = deviations[size_t(i)];
    // A missing deviation counts as 0, so the value itself still takes part.
    if (std::isnan(d)) d = 0.0;
    if (!shown.IsSet()) {
      shown = VRange(v - d, v + d, value_range_.GetUnit());
    } else {
      shown.Set(std::min(shown.GetMinimum(), v - d), std::max(shown.GetMaximum(), v + d));
    }
  }
  return shown;
}

// Sets the value axis from a request in the curve's quantity or in percent of the values shown.
// Other units leave the axis as it was, and an unset range or a hidden trace changes nothing.
void VVisualGraphTrace::ApplyValueAxisRange(const VRange& range) {
  if (!range.IsSet() || !visible_) return;
  if (UnitsOfOneQuantity(range.GetUnit(), value_range_.GetUnit())) {
    value_axis_ = range;
  } else if (IsPercent(range.GetUnit())) {
    // With values of 20 to 60 in the window, 0 to 50 % becomes 20 to 40. The average mode, and a
    // window without values, use the whole value range instead.
    const VRange shown = display_mode_ == kModeAverage ? value_range_ : WindowValueRange();
    value_axis_ = range;
    value_axis_.DenormaliseFrom(shown.IsSet() ? shown : value_range_);
  }
  // The samples hold the axis as a span of their own, which must follow each change of
  // value_axis_.
  samples_.SetValueAxis(SpanOf(value_axis_));
}

// ---------------------------------------------------------------- notifications

void VVisualGraphTrace::OnAttached() {
  if (!GetData()) return;
  // Once the trace has a root it can ask for the current time, so the cycle is looked up again
  // here.
  UpdateContextWindow();
  Invalidate(kStateContent);
}

void VVisualGraphTrace::SetProperty(int32_t code, const VType& value) {
  if (code == kPropertyTimeAxis) {
    ApplyTimeAxis(value.AsVRange());
  } else if (code == kPropertyValueAxis) {
    // Kept even when the trace is hidden and the call below does nothing, so that a later time
    // axis can apply it.
    requested_value_axis_ = value.AsVRange();
    ApplyValueAxisRange(requested_value_axis_);
    Invalidate(kStateContent);
  } else {
    SetOtherProperty(code, value);
  }
}

// Reacts to the nodes the trace observes. The sender tells whether the context, the data or
// something the function refers to has changed; without a hint there is no sender, and those cases
// do nothing.
int VVisualGraphTrace::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  switch (code) {
    case kCodeDataChanged:
      InvalidateFunctionCache();
      // The range follows the new values (a preferred range is taken again).
      display_range_ = VRange();
      Sample();
      TakeInValueRange();
      Invalidate(kStateLayout);
      return 0;
    case kCodeReplaced: {
      auto* pointer = dynamic_cast<VHintPointer*>(hint);
      if (!pointer) return 0;
      // The pointer comes without a type, so the notifying side must have put in a VDataBarElement
      // pointer. A pointer to another base of the same object would be misread here.
      auto* element = static_cast<VDataBarElement*>(pointer->GetPointer());
      if (sender && sender == context_) {
        StopObservingContext();
        ObserveContext(dynamic_cast<VEventContext*>(element));
      } else if (sender && sender == GetData()) {
        // A replacement that is no time series gives null, and the trace is then left without
        // data.
        ReplaceData(dynamic_cast<VDataTimeSeries*>(element));
      }
      if (GetData()) {
        InvalidateFunctionCache();
        Sample();
        Invalidate(kStateLayout);
      }
      return 0;
    }
    case kCodeEventsChanged:
      InvalidateFunctionCache();
      UpdateContextWindow();
      Invalidate(kStateContent);
      return 0;
    case kCodeDestroyed:
      if (sender && sender == context_) {
        StopObservingContext();
        // Without a context the curve takes its whole time, as in UpdateContextWindow.
        context_window_ = time_range_;
        InvalidateFunctionCache();
        Invalidate(kStateContent);
      } else if (sender && sender == GetData()) {
        Source().SetData(nullptr);
        // The parent may hold the last reference: nothing of the trace is touched after this.
        if (VVisual* parent = GetParentVisual()) parent->RemoveChild(this);
      } else if (sender && observed_function_ && GetData() && !IsSubject(sender)) {
        // A node the function refers to went (the function has let it go): the curve loses
        // what it measured from it.
        InvalidateFunctionCache();
        Sample();
        Invalidate(kStateLayout);
      }
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- queries

std::string VVisualGraphTrace::GetLabel() { return TrialLabel(GetData(), context_, GetName()); }

double VVisualGraphTrace::ClampToWindow(double time) {
  // Without a window the time is returned unchanged.
  if (!window_.IsSet()) return time;
  return std::clamp(time, window_.GetMinimum(), window_.GetMaximum());
}

double VVisualGraphTrace::ToCyclePercent(double time) {
  const double width = context_window_.GetMaximum() - context_window_.GetMinimum();
  // No cycle, or one of zero width, gives NaN. Times outside the cycle are not clamped: for a
  // cycle from 1 to 3 s, 1.5 s gives 25 and 4 s gives 150.
  if (!context_window_.IsSet() || width <= 0.0) return NaN();
  return (time - context_window_.GetMinimum()) / width * kPercentOfCycle;
}

// ---------------------------------------------------------------- record

void VVisualGraphTrace::Save(VObjectStreamer& stream) {
  stream.WriteByte(kTraceRecordVersion);
  VVisualArea::Save(stream);
  if (const VDataFunction* function = GetDataFunction()) {
    WriteDataFunctionRecord(stream, *function);
  } else {
    // A function of no stored kind is kept as the identity.
    WriteDataFunctionRecord(stream, VDataFunctionIdentity());
  }
  stream.WriteULong(static_cast<uint32_t>(line_style_));
  stream.WriteULong(reserved_);
  stream.WriteBool(shade_band_);
  stream.WriteBool(show_deviation_lines_);
  stream.WriteBool(show_average_line_);
  stream.WriteULong(static_cast<uint32_t>(deviation_line_style_));
  stream.WriteULong(deviation_line_colour_);
  stream.WriteBool(enabled_);
  stream.WriteBool(visible_);
  stream.WriteBool(option_flag_ != 0);
  stream.WriteBool(context_appearance_);
  // A trace whose data the report does not hold yet (a template's placeholder) keeps its path.
  stream.WriteString(GetData() ? GetData()->GetPath(true, stream.GetPathStyle()) : awaited_path_);
  // The flag says whether a path follows; Load reads the path only when it is true.
  stream.WriteBool(context_ != nullptr);
  if (context_) stream.WriteString(context_->GetPath(true, stream.GetPathStyle()));
  stream.WriteUShort(static_cast<uint16_t>(display_mode_));
  stream.WriteValue(window_);
  stream.WriteValue(value_axis_);
  stream.WriteValue(display_range_);
  stream.WriteLong(width_);
  stream.WriteULong(shade_colour_);
  stream.WriteByte(static_cast<uint8_t>(cycle_kind_));
}

// Reads a record of any version up to the current one. Fields added by a later version are read
// under a test of the version; for older records they keep the values already set or get the ones
// given here.
void VVisualGraphTrace::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kTraceRecordVersion) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
  // The function read replaces the current one only once its record is complete.
  UseFunction(ReadDataFunctionRecord(stream).release());

  uint32_t number = 0;
  stream.ReadULong(number);
  line_style_ = static_cast<int32_t>(number);
  stream.ReadULong(reserved_);
  stream.ReadBool(shade_band_);
  if (version >= 9) {
    stream.ReadBool(show_deviation_lines_);
    stream.ReadBool(show_average_line_);
    stream.ReadULong(number);
    deviation_line_style_ = static_cast<int32_t>(number);
    stream.ReadULong(deviation_line_colour_);
  } else {
    // Older records hold no deviation lines: whether they are shown comes from the preferences,
    // and their style and colour from the curve itself.
    const VPreferences& prefs = VPreferences::Instance();
    show_deviation_lines_ = prefs.show_stdev_traces != 0;
    show_average_line_ = prefs.show_stdev_traces != 0;
    deviation_line_style_ = line_style_;
    deviation_line_colour_ = GetColour();
  }
  stream.ReadBool(enabled_);
  stream.ReadBool(visible_);
  if (version >= 4) {
    bool option = false;
    stream.ReadBool(option);
    option_flag_ = option ? 1 : 0;
  }
  context_appearance_ = true;
  if (version >= 8) stream.ReadBool(context_appearance_);

  std::string path;
  stream.ReadString(path);
  VDataBarElement* found =
      path.empty() ? nullptr : VDataModelServices::Get().FindApplicationData(path);
  ReplaceData(dynamic_cast<VDataTimeSeries*>(found));
  // The path is kept when the data was not found, so that TakeAwaitedData can look for it later
  // and Save can write it again.
  awaited_path_ = GetData() ? std::string() : path;
  if (path.empty()) {
    SetOrphan(1);
  } else if (!GetData()) {
    stream.AddMessage(
        LoadMessageText(resources::ids::kExceptionNodeNotInTree, {ExpandResourcePath(path)}));
  }

  StopObservingContext();
  bool has_context = false;
  stream.ReadBool(has_context);
  if (has_context) {
    stream.ReadString(path);
    VDataBarElement* element = VDataModelServices::Get().FindApplicationData(path);
    ObserveContext(dynamic_cast<VEventContext*>(element));
  }

  // The cycle window needs the time range and the kind of cycle that Sample finds, so the order
  // matters.
  Sample();
  UpdateContextWindow();

  if (version >= 2) {
    int16_t mode = 0;
    stream.ReadShort(mode);
    display_mode_ = mode;
    if (display_mode_ == kModeSideBySide) {
      // Reset so that EnterSideBySide does not take the number of cycles as already sent and
      // return early.
      side_by_side_count_ = 0;
      EnterSideBySide();
      saved_display_mode_ = kModeSideBySide;
    } else {
      saved_display_mode_ = kModeCurrent;
    }
  }
  if (version >= 3) {
    // These replace what the sampling and the context above have set, so they must be read after
    // those calls.
    stream.ReadValue(window_);
    stream.ReadValue(value_axis_);
    samples_.SetValueAxis(SpanOf(value_axis_));
  }
  // The second Sample below unites this range with the values the data has now, or replaces it by
  // a preferred one.
  if (version >= 6) stream.ReadValue(display_range_);
  if (version >= 5) {
    stream.ReadLong(width_);
    // A width below one pixel would draw nothing.
    width_ = std::max(width_, 1);
    stream.ReadULong(shade_colour_);
  }
  if (version >= 7) {
    char kind = 0;
    stream.ReadChar(kind);
    // Read to stay in step with the record: the Sample call below sets the kind again from the
    // data.
    cycle_kind_ = static_cast<signed char>(kind);
  }

  // Sampled again because the stored display range has to be brought together with the present
  // values, and the cycle window follows from the result.
  Sample();
  UpdateContextWindow();
  OnAttached();
}
