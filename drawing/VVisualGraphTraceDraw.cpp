// How a graph trace draws itself and decides that a mouse point picks it.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VisualHelpers.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"

namespace {

using drawing::SpanOf;

// A percent axis at least this wide asks for the cycles side by side.
constexpr double kSideBySidePercent = 200.0;

// Restores the trace's drawing rectangle and window after a panel or output pass.
class SavedGeometry {
 public:
  // Keeps the sampling rectangle alone; the destructor puts it back on every way out of the scope.
  // The rectangle must therefore be the right one before the guard is made.
  explicit SavedGeometry(VGraphTraceSamples& samples)
      : samples_(samples), rect_(samples.GetRect()) {}
  ~SavedGeometry() { samples_.SetRect(rect_); }
  // A copy would set the rectangle a second time when its own scope ends.
  SavedGeometry(const SavedGeometry&) = delete;
  SavedGeometry& operator=(const SavedGeometry&) = delete;

 private:
  // Held by reference, so the samples must outlive the guard.
  VGraphTraceSamples& samples_;
  plat::Rect rect_;
};

}  // namespace

// ---------------------------------------------------------------- colours

uint32_t VVisualGraphTrace::GetPenColour() {
  if (!context_window_.IsSet()) UpdateContextWindow();
  uint32_t colour = GetColour();
  if (context_appearance_ && context_) {
    // The window's start decides the colour, or time 0 when no window is set. With the band
    // shaded, the shift below turns 0xFF0000 into 0x7F8000.
    colour = ContextColourAt(window_.IsSet() ? window_.GetMinimum() : 0.0);
    // The whole colour shifted: each channel halves and takes the low bit of the one above.
    if (shade_band_) colour >>= 1;
  }
  return colour;
}

// Uses context_ without a test, so the caller must make sure there is one, as GetPenColour does.
uint32_t VVisualGraphTrace::ContextColourAt(double time) {
  // A context without cycles (no events yet, or a single one) has no cycle colour to give: its
  // white would hide the curve on the graph's ground, so the trace keeps its own colour.
  if (!context_->FindCycleAtTime(time, nullptr, VEventContext::kHiddenMask)) return GetColour();
  return context_->GetCycleColourAtTime(time);
}

uint32_t VVisualGraphTrace::GetBandColour() const {
  // The context tints the band only while it also colours the curve, and never in average mode,
  // where the band covers several cycles.
  if (context_ && context_appearance_ && display_mode_ != kModeAverage) {
    return VGraphTraceSamples::MixBandColour(shade_colour_, context_->GetColour());
  }
  return shade_colour_;
}

// ---------------------------------------------------------------- layouts

bool VVisualGraphTrace::IsSideBySideLayout() const {
  // Beside the mode itself, a trace without a context can get here through its requested axis: 0
  // to 300 % qualifies, 0 to 100 % does not. A trace with a context needs the mode.
  if (display_mode_ == kModeSideBySide) return true;
  const VUnit* unit = requested_time_axis_.GetUnit();
  return !context_ && requested_time_axis_.IsSet() && unit && unit->GetSymbol() == "%" &&
         requested_time_axis_.GetMaximum() - requested_time_axis_.GetMinimum() >=
             kSideBySidePercent;
}

// Gives the ranges that go into the average. Excluded cycles and unset ranges drop out, so the
// list can be shorter than the context's cycle count, and DrawInto judges the band by this list.
std::vector<VGraphSpan> VVisualGraphTrace::ShownCycles() {
  std::vector<VGraphSpan> cycles;
  if (!context_) return cycles;
  // Cycles are built on demand, so the count is read again afterwards.
  if (context_->GetCycleCount() == 0) context_->BuildCycles(true, false, false);
  const int32_t count = context_->GetCycleCount();
  for (int32_t i = 0; i < count; ++i) {
    if (!context_->IsCycleIncluded(i, cycle_kind_)) continue;
    const VGraphSpan cycle = SpanOf(context_->GetCycleRange(i, false));
    if (cycle.set) cycles.push_back(cycle);
  }
  return cycles;
}

// Pairs each time window with the part of the rectangle it is drawn in. Draw and HitTest both use
// these pairs, so a click is tested against the panels as drawn.
std::vector<VVisualGraphTrace::Panel> VVisualGraphTrace::SideBySidePanels() {
  std::vector<Panel> panels;
  const plat::Rect rect = GetRect();
  const double requested = requested_time_axis_.IsSet() ? requested_time_axis_.GetMaximum() -
                                                              requested_time_axis_.GetMinimum()
                                                        : 0.0;
  // One panel per full 100 %: 250 % gives 2 and 99 % gives 0. Clamping before the cast keeps a
  // negative or huge span within 0 to 10000.
  const int32_t n = static_cast<int32_t>(std::clamp(requested * 0.01, 0.0, 10000.0));
  const VGraphSpan window = SpanOf(window_);
  // Without a context, and for a boolean trace, every panel repeats the same window.
  if (!context_ || boolean_) {
    if (n <= 0) return panels;
    for (int32_t i = 0; i < n; ++i) {
      panels.push_back({window, VGraphTraceSamples::SideBySidePanel(rect, n, i)});
    }
    return panels;
  }
  if (context_->GetCycleCount() == 0) context_->BuildCycles(true, false, false);
  const int32_t count = context_->GetCycleCount();
  if (count <= 0) return panels;
  // Invisible cycles take no panel and leave no gap: the width is shared by the panels the
  // percent ruler counts (one per 100 %), and by at least the cycles shown.
  int32_t shown = 0;
  for (int32_t i = 0; i < count; ++i) shown += context_->IsCycleIncluded(i, cycle_kind_) ? 1 : 0;
  // With n = 4 and three cycles shown, each takes a quarter and the last quarter stays empty. With
  // n = 2 and three shown, there are three panels.
  const int32_t panel_count = std::max(n, shown);
  if (panel_count <= 0) return panels;
  const double width = static_cast<double>(rect.right - rect.left) / panel_count;
  // Kept as a double so that rounding does not add up. Ten pixels from 0 shared by four panels
  // give edges at 0, 2, 5, 7 and 10, and each panel starts where the one before ends.
  double left = rect.left;
  for (int32_t i = 0; i < count; ++i) {
    if (!context_->IsCycleIncluded(i, cycle_kind_)) continue;
    const plat::Rect panel{static_cast<int32_t>(left), rect.top, static_cast<int32_t>(left + width),
                           rect.bottom};
    panels.push_back({SpanOf(context_->GetCycleRange(i, false)), panel});
    left += width;
  }
  return panels;
}

// Brings the samples in line with the trace's rectangle, value axis and mode. Both Draw and
// HitTest call it first, so that picking measures the curve as it is drawn.
void VVisualGraphTrace::PrepareSamples() {
  samples_.SetRect(GetRect());
  samples_.SetValueAxis(SpanOf(value_axis_));
  if (display_mode_ == kModeAverage && context_) {
    samples_.SetAverageCycles(ShownCycles());
  } else {
    // Emptied so that cycles from an earlier average do not linger in another mode.
    samples_.SetAverageCycles({});
  }
}

// ---------------------------------------------------------------- drawing

plat::Rect VVisualGraphTrace::Draw(plat::gfx::DeviceContext& dc) {
  if (take_in_pending_ && visible_) {
    // The graph is shown again: its value axis takes in the values that changed meanwhile.
    take_in_pending_ = false;
    // Compared afterwards, so that a new layout is asked for only when the axis really changed.
    const VRange before = value_axis_;
    TakeInValueRange();
    if (!(before == value_axis_)) Invalidate(kStateLayout);
  }
  PrepareSamples();
  if (!IsSideBySideLayout()) return DrawInto(dc);
  const plat::Rect rect = GetRect();
  // DrawInto reads the window and the rectangle from the members, so each panel is written into
  // them and the originals are put back after the loop.
  const VRange window = window_;
  for (const Panel& panel : SideBySidePanels()) {
    if (panel.window.set) window_.Set(panel.window.minimum, panel.window.maximum);
    SetRect(panel.rect);
    DrawInto(dc);
  }
  SetRect(rect);
  window_ = window;
  // DrawInto left the last panel's rectangle in the samples.
  samples_.SetRect(rect);
  return rect;
}

// Draws one rectangle for the current window_. The layers go from back to front: the other cycles,
// the curve, the band with its lines, the event lines. An empty result means the trace is hidden,
// disabled or without area; a trace that is merely clipped away still returns its rectangle.
plat::Rect VVisualGraphTrace::DrawInto(plat::gfx::DeviceContext& dc) {
  const plat::Rect rect = GetRect();
  if (rect.is_empty() || !enabled_ || !visible_) return {};
  samples_.SetRect(rect);
  if (samples_.GetValueAxis().set != value_axis_.IsSet())
    samples_.SetValueAxis(SpanOf(value_axis_));

  const uint32_t colour = GetPenColour();
  const uint32_t style = static_cast<uint32_t>(line_style_);
  const VGraphSpan window = SpanOf(window_);
  const bool selected = GetSelected() != 0;

  // Only the columns of the band the context lets through are built, and those beyond it that
  // a wide or selected pen reaches into it from.
  const plat::Rect clip = dc.clip_box().intersected(rect);
  // Leaves before the column limit is set, so there is nothing to clear.
  if (clip.is_empty()) return rect;
  // A pen of width 3 reaches 6 columns, so a band from 100 to 200 is built from 93 to 206.
  const int32_t reach = 2 * std::max(width_, 1);
  samples_.SetColumnLimit(clip.left - 1 - reach, clip.right + reach);

  if (boolean_) {
    samples_.DrawBooleanBars(&dc, nullptr, width_, GetColour(), window);
    // This branch leaves early and must do the closing steps itself; otherwise the samples would
    // stay limited to these columns.
    samples_.ClearColumnLimit();
    option_flag_ = 0;
    return rect;
  }

  if (display_mode_ == kModeAllOverlaid && context_) {
    if (context_->GetCycleCount() == 0) context_->BuildCycles(true, false, false);
    const int32_t count = context_->GetCycleCount();
    const plat::gfx::Pen previous = dc.select_pen({style, width_, colour});
    for (int32_t i = 0; i < count; ++i) {
      if (!context_->IsCycleIncluded(i, cycle_kind_)) continue;
      const VRange cycle = context_->GetCycleRange(i, false);
      // The cycle that holds the whole window is left to DrawCurve below, which draws that window.
      if (!cycle.IsSet() || cycle.ContainsRange(window_)) continue;
      int32_t breaks = 0;
      const int32_t n = samples_.BuildPoints(0, SpanOf(cycle), &breaks);
      if (n > 0) {
        // The points lie in a buffer shared by the whole class, so each cycle must be drawn before
        // the next one is built.
        DrawPolylineWithBreaks(dc, VGraphTraceSamples::PointBuffer().first(static_cast<size_t>(n)),
                               breaks);
      }
    }
    dc.select_pen(previous);
  }

  // "Band only" shows the band in place of the mean; a series without a band (its deviations
  // ignored, or none held) draws its mean, so that the graph never goes blank. So does the
  // average of a single cycle, whose deviation is nought.
  const bool deviations = !samples_.GetDeviations().empty() || display_mode_ == kModeAverage;
  // An average has width from two cycles on. Otherwise a single deviation above zero is enough,
  // and an empty list gives false.
  const bool band_width =
      display_mode_ == kModeAverage
          ? samples_.GetAverageCycles().size() >= 2
          : std::any_of(samples_.GetDeviations().begin(), samples_.GetDeviations().end(),
                        [](double d) { return d > 0.0; });
  // Only an unselected trace with a shaded band of some width and no average line goes without its
  // curve.
  if (!shade_band_ || show_average_line_ || selected || !band_width) {
    samples_.DrawCurve(dc, window, style, width_, colour, selected);
  }

  if ((shade_band_ || show_deviation_lines_) && deviations) {
    // Context colouring overrides the chosen colour of the deviation lines.
    const uint32_t line_colour = context_appearance_ ? colour : deviation_line_colour_;
    samples_.DrawDeviation(dc, window, show_deviation_lines_,
                           static_cast<uint32_t>(deviation_line_style_), line_colour, shade_band_,
                           GetBandColour());
  }

  if (context_ && VPreferences::Instance().graph_event_cursor != 0 &&
      display_mode_ != kModeNoContext) {
    int32_t pen_width = 1;
    // A selected trace of width 2 gets 2 * 2 + 1 = 5, an unselected one keeps 2.
    if (width_ > 1 || selected) pen_width = selected ? 2 * width_ + 1 : width_;
    const plat::gfx::Pen previous = dc.select_pen({style, pen_width, colour});
    VUnit* unit = window_.GetUnit();
    // The samples pass plain numbers, so the window's unit is added for the search. An unset
    // result becomes an empty optional: no event between from and to.
    samples_.DrawEventLines(dc, window, [&](double from, double to) -> std::optional<double> {
      const VDouble found = context_->FindPhaseEvent(VRange(from, to, unit), -1);
      if (!found.IsSet()) return std::nullopt;
      return found.AsDouble();
    });
    dc.select_pen(previous);
  }

  samples_.ClearColumnLimit();
  option_flag_ = 0;
  return rect;
}

// With an extent given, only the base class's layout runs. Otherwise the trace is drawn on the
// page as if visible, enabled and unselected, so that the page shows no selection mark, and its
// own state is put back afterwards.
void VVisualGraphTrace::Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page,
                               plat::Rect* extent) {
  VVisualArea::Layout(dc, page, extent);
  if (extent) return;
  const plat::Rect rect = GetRect();
  const int32_t selected = GetSelected();
  const bool visible = visible_;
  const bool enabled = enabled_;
  SetRect(page);
  SetSelected(0);
  visible_ = true;
  enabled_ = true;
  if (!context_window_.IsSet()) UpdateContextWindow();
  // Goes through Draw rather than DrawInto, so that side by side panels reach the page too.
  Draw(dc);
  SetSelected(selected);
  visible_ = visible;
  enabled_ = enabled;
  SetRect(rect);
  samples_.SetRect(rect);
  // Must follow Draw, because DrawInto clears the flag. While it is set, OnCommand and
  // IsCommandEnabled accept an unselected trace; the next drawing ends that.
  option_flag_ = 1;
}

// ---------------------------------------------------------------- hit testing

VVisual* VVisualGraphTrace::HitTest(int32_t x, int32_t y) {
  const plat::Point point{x, y};
  const plat::Rect rect = GetRect();
  if (!enabled_ || !visible_ || !rect.contains(point)) return nullptr;
  // Comes before the guard, which then keeps the trace's full rectangle and not an older one.
  PrepareSamples();
  SavedGeometry saved(samples_);
  bool picked = false;
  if (IsSideBySideLayout()) {
    for (const Panel& panel : SideBySidePanels()) {
      // The left edge counts and the right one does not, so a point on a shared edge belongs to
      // one panel only.
      if (x < panel.rect.left || x >= panel.rect.right) continue;
      samples_.SetRect(panel.rect);
      picked = samples_.Picks(point, panel.window, boolean_, width_);
      break;
    }
  } else {
    picked = samples_.Picks(point, SpanOf(window_), boolean_, width_);
  }
  if (!picked) return nullptr;
  // A hit is more than an answer: the trace's data becomes the selected data of the drawing
  // services.
  VDrawingServices::Get().SetSelectedData(GetData());
  return this;
}

// ---------------------------------------------------------------- selection

uint32_t VVisualGraphTrace::OnMouse(int32_t action, uint32_t flags, int32_t, int32_t) {
  constexpr uint32_t kControlHeld = 0x8;
  const bool control = (flags & kControlHeld) != 0;
  VVisual* root = GetRoot();
  switch (action) {
    case kMouseLeftDoubleClick:
      // Needed before Expand, which RunSelectedCommand refuses to an unselected trace.
      SetSelected(1);
      RunSelectedCommand(kCommandExpand, 0);
      return 0;
    case kMouseLeftClick:
      // Without Control the root clears the selection first, and the toggle below works on the
      // state that leaves. With Control the click just flips this trace.
      if (!control && root != this) root->DeselectAll();
      SetSelected(GetSelected() ? 0 : 1);
      if (context_) context_->NotifyShown(GetSelected() != 0);
      Invalidate(kStateContent);
      return 1;
    case kMouseRightClick:
      // A right click on a selected trace keeps the others selected, so that the pop-up can serve
      // them together, and it never deselects.
      if (!control && !GetSelected() && root != this) root->DeselectAll();
      SetSelected(1);
      Invalidate(kStateContent);
      return 1;
    default:
      return 0;
  }
}

void VVisualGraphTrace::DeselectAll() {
  // An unselected trace stops here and so does not clear the selected data that another one may
  // have set.
  if (GetSelected() != 1) return;
  VDrawingServices::Get().SetSelectedData(nullptr);
  SetSelected(0);
  if (context_) context_->NotifyShown(false);
  Invalidate(kStateContent);
}

// ---------------------------------------------------------------- commands

int32_t VVisualGraphTrace::OnCommand(uint32_t id, int32_t extra) {
  // Find comes before the selection test and so works on an unselected trace too.
  if (id == kCommandFind) return RunFind() ? 1 : 0;
  if (!GetSelected() && option_flag_ == 0) return 0;
  const bool deviations = !samples_.GetDeviations().empty();
  switch (id) {
    case kCommandIncreaseWidth:
      ++width_;
      break;
    case kCommandDecreaseWidth:
      if (width_ < 2) return 0;
      --width_;
      break;
    case kCommandModeCurrent:
      display_mode_ = kModeCurrent;
      saved_display_mode_ = kModeCurrent;
      // The band stays only if the samples hold deviations of their own.
      if (!deviations) shade_band_ = false;
      break;
    case kCommandModeAllOverlaid:
      // Samples with deviations keep their mode, which agrees with IsCommandEnabled reporting this
      // command as disabled for them.
      if (!deviations) {
        display_mode_ = kModeAllOverlaid;
        shade_band_ = false;
      }
      break;
    case kCommandModeAverage:
      // saved_display_mode_ is not touched, so it still names the earlier mode.
      display_mode_ = kModeAverage;
      shade_band_ = true;
      break;
    case kCommandModeSideBySide:
      // The mode is not changed here: the request goes to the parent, and a trace that receives
      // the property enters side by side in SetOtherProperty.
      if (VVisual* parent = GetParentVisual())
        parent->SetProperty(kPropertySideBySideRequest, VInteger(1, nullptr));
      shade_band_ = false;
      return 1;
    default:
      return RunSelectedCommand(id, extra);
  }
  Invalidate(kStateContent);
  return 1;
}

int32_t VVisualGraphTrace::IsCommandEnabled(uint32_t id) {
  if (!GetSelected() && option_flag_ == 0) return 0;
  switch (id) {
    case kCommandIncreaseWidth:
    case kCommandModeCurrent:
    case kCommandModeAverage:
    case kCommandModeSideBySide:
      return 1;
    case kCommandDecreaseWidth:
      // The same limit as in OnCommand, which does not go below width 1.
      return width_ >= 2 ? 1 : 0;
    case kCommandRemove:
    case 57634:  // copy
    case 57635:  // cut
      // option_flag_ alone is not enough here, since RunSelectedCommand insists on a selection.
      return GetSelected() ? 1 : 0;
    case kCommandModeAllOverlaid:
      return samples_.GetDeviations().empty() ? 1 : 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- properties

void VVisualGraphTrace::SetOtherProperty(int32_t code, const VType& value) {
  switch (code) {
    case kPropertyCurrentTime:
      if (UpdateContextWindow()) Invalidate(kStateContent);
      return;
    case kPropertyColour:
      // Only a selected trace takes the colour, and an equal one causes no redraw.
      if (!GetSelected() || static_cast<uint32_t>(value.AsInt()) == GetColour()) return;
      SetColour(static_cast<uint32_t>(value.AsInt()));
      Invalidate(kStateContent);
      return;
    case kPropertyShown:
      visible_ = value.AsInt() > 0;
      option_flag_ = 0;
      return;
    case kPropertyAverage:
      // Switching off also resets the saved mode; switching on leaves it as it was.
      if (value.AsInt() < 1) {
        display_mode_ = kModeCurrent;
        saved_display_mode_ = kModeCurrent;
        shade_band_ = false;
      } else {
        display_mode_ = kModeAverage;
        shade_band_ = true;
      }
      Invalidate(kStateContent);
      return;
    case kPropertyCycleKind:
      cycle_kind_ = value.AsInt();
      // Kind 2 leaves the choice to the data: 1 for kinetic data, 0 for other data or none.
      if (cycle_kind_ == 2) cycle_kind_ = GetData() && GetData()->IsKineticData() ? 1 : 0;
      return;
    case kPropertySideBySideRequest:
      side_by_side_count_ = 0;
      EnterSideBySide();
      Invalidate(kStateContent);
      return;
    case kPropertyContextAppearance:
      context_appearance_ = value.AsInt() != 0;
      Invalidate(kStateLayout);
      return;
    case kPropertyLineStyle:
      if (!GetSelected() || value.AsInt() == line_style_) return;
      line_style_ = value.AsInt();
      Invalidate(kStateContent);
      return;
    default:
      SetBehaviourProperty(code, value);
      return;
  }
}

// A hidden trace adds nothing. The two full ranges are entered once however many traces share
// them, while each trace's window is added even if it repeats. A window in another unit than the
// data's time is left out.
void VVisualGraphTrace::CollectRanges(int32_t code, std::vector<VRange>& list) {
  if (!visible_) return;
  if (code == kPropertyTimeAxis) AddDistinctRange(list, time_range_);
  if (code == kPropertyValueAxis) AddDistinctRange(list, display_range_);
  if (code == kPropertyWindowRange && enabled_ && window_.IsSet() &&
      window_.GetUnit() == time_range_.GetUnit())
    list.push_back(window_);
}

// The value serves as a running total: ranges and counts are added to what it already holds and
// return 0, so it can be passed from trace to trace. Properties that this trace answers outright
// return 1.
int32_t VVisualGraphTrace::GetProperty(int32_t code, VType& value) {
  // The first range is taken as it is and later ones widen it: 0 to 10 followed by 5 to 30 gives 0
  // to 30.
  const auto united = [&](const VRange& range) {
    VRange answer = value.AsVRange();
    if (!answer.IsSet()) {
      answer = range;
    } else {
      answer.Unite(range);
    }
    value.AssignRange(answer);
  };
  const auto count = [&] { value.AssignInteger(VInteger(value.AsInt() + 1, nullptr)); };
  switch (code) {
    case kPropertyGraphTimeRange:
    case kPropertyGraphValueRange: {
      if (!visible_) return 0;
      const VUnit* unit = value.GetUnit();
      // A request in percent gets no range, since the data's own ranges would not fit that scale.
      if (unit && unit->GetSymbol() == "%") return 0;
      united(code == kPropertyGraphTimeRange ? time_range_ : display_range_);
      return 0;
    }
    case kPropertyDisplayRange:
      // Unlike the graph ranges above, this one and the next are given by a hidden trace too.
      united(display_range_);
      return 0;
    case kPropertyDataTimeRange:
      united(time_range_);
      return 0;
    case kPropertyColour:
      value.AssignInteger(VInteger(static_cast<int32_t>(GetColour()), nullptr));
      return 1;
    case kPropertyTraceCount:
      count();
      return 0;
    case kPropertySelectedCount:
      if (GetData() && GetSelected()) count();
      return 0;
    case kPropertyShowsData:
      if (!visible_) return 0;
      value.AssignInteger(VInteger(1, nullptr));
      return 1;
    case kPropertyContextAppearance:
      // Only a trace with the setting off answers; otherwise the caller's value stays as it was.
      if (context_appearance_) return 0;
      value.AssignInteger(VInteger(0, nullptr));
      return 1;
    case kPropertyLineStyle:
      value.AssignInteger(VInteger(line_style_, nullptr));
      return 1;
    default: {
      bool known = false;
      return GetBehaviourProperty(code, value, known);
    }
  }
}
