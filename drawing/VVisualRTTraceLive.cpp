// The live trace's ring of samples, filled frame by frame as an oscilloscope sweeps, its trigger
// levels, its drawing and hit test, and the commands of a selected live trace.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataBarElement.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintColour.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "datamodel/VType.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionIdentity.h"
#include "drawing/IEventSelector.h"
#include "drawing/ITraceAppearanceEditor.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRTTrace.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/GraphStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// Pixels within which a click picks the curve or a level line.
constexpr int32_t kPickDistance = 7;
constexpr int32_t kLevelRows = 4;

// Converts a pixel offset to an integer without overflow. The bound of 2^28 (268435456) leaves
// room to add a rectangle edge afterwards and still fit in 32 bits. NaN has to be caught first
// because std::clamp would pass it on to the cast; it becomes offset 0.
int32_t ClampedLivePixel(double value) {
  constexpr double kLimit = 1 << 28;
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

// Two units match when they are the same object or name the same quantity, so seconds and
// milliseconds can be exchanged. A null unit matches nothing, not even another null.
bool LiveUnitsOfOneQuantity(const VUnit* a, const VUnit* b) {
  return a && b && (a == b || a->IsQuantity(b->GetQuantityName()));
}

// Projects p onto the line through a and b, limits the foot to the segment, and returns the
// squared distance, which spares a square root. For p (3,4), a (0,0), b (10,0), t is 0.3 and the
// result 16. When a equals b, t stays 0 and the distance to that point is returned.
double SquaredDistanceToSegment(plat::Point p, plat::Point a, plat::Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  double t = length > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double x = a.x + t * dx - p.x;
  const double y = a.y + t * dy - p.y;
  return x * x + y * y;
}

}  // namespace

// ---------------------------------------------------------------- the ring

void VVisualRTTrace::AllocateBuffers(bool clear) {
  // Without a node nothing is sized, and rate_ keeps its old value.
  if (!GetData()) return;
  int32_t number = 0;
  int32_t rate = 0;
  VDrawingServices::Get().GetRealTimeFrame(number, rate);
  rate_ = rate;
  if (!time_range_.IsSet())
    time_range_ = VRange(0.0, kDefaultSpan, VUnitManager::Instance().FindUnit("s"));
  // One slot per frame from time 0 to the end of the time range, plus one so that both ends have a
  // slot: 10 s at 50 frames per second gives 501 slots. At rate 0 the ring has a single slot.
  const double span = std::max(0.0, time_range_.GetMaximum()) * rate_;
  // A ring is at most as long as a drawing can show.
  const auto length = static_cast<size_t>(std::min(span, double(kMaximumPoints - 1))) + 1;
  // When the length is unchanged and no clearing is asked, the samples survive, so a repeated axis
  // setting does not wipe the curve. A changed length empties the whole ring, as each slot number
  // would belong to another frame. NaN marks a slot without a sample.
  if (clear || ring_.size() != length) ring_.assign(length, NaN());
  if (last_slot_ >= static_cast<int32_t>(ring_.size())) last_slot_ = 0;
  // Until a range is given the values are shown over 0 to 1 of the node's unit.
  if (!display_range_.IsSet()) {
    VUnit* unit = GetData()->GetUnit();
    display_range_ = VRange(0.0, 1.0, unit ? unit : VUnitManager::GetDefaultUnit());
  }
}

// Key under which the preferences hold this trace's range and sign texts, formed by the function
// from the trace's name. It is empty without a named trace and a VDataFunction, and callers then
// skip the preferences.
std::string VVisualRTTrace::PreferenceKey() const {
  const auto* function = dynamic_cast<const VDataFunction*>(GetFunction());
  if (!function || GetName().empty()) return {};
  const VString label(GetName());
  return function->MakeShortLabel(&label);
}

// Settles function, name and value range in that order: the name is passed through the function's
// label, and the preference key depends on both function and name.
void VVisualRTTrace::BindRanges() {
  VData* data = GetData();
  if (!data) return;
  // A trace always draws through a function: the identity when none was given.
  if (!GetFunction()) Source().SetFunction(std::make_unique<VDataFunctionIdentity>().release());
  if (GetName().empty()) SetName(data->GetName(false));
  // The values' own range: 0 to 1 of the node's unit, or the range the function gives.
  VUnit* unit = data->GetUnit() ? data->GetUnit() : VUnitManager::GetDefaultUnit();
  VRange values(0.0, 1.0, unit);
  auto* function = dynamic_cast<VDataFunction*>(GetFunction());
  if (function && function->GetResultRange().IsSet()) values = function->GetResultRange();
  if (function) {
    VString label(GetName());
    label.SetUnit(values.GetUnit());
    SetName(function->MakeLabel(&label));
    // Drops what the function has cached, so later evaluations do not answer from values computed
    // before this binding.
    function->FreeCache();
  }
  // The variable's preferred range when the preferences name one of the same quantity.
  display_range_ = values;
  if (const std::string key = PreferenceKey(); !key.empty()) {
    const SRange preferred = VPreferences::Instance().GetVariableRange(key);
    // The preferred limits are taken over with their own unit and without conversion. A preference
    // of another quantity is ignored, and the range of the function or node stays.
    if (preferred.IsSet() && LiveUnitsOfOneQuantity(preferred.unit, values.GetUnit()))
      display_range_ =
          VRange(preferred.minimum, preferred.maximum, const_cast<VUnit*>(preferred.unit));
  }
}

// Reads the sample for the current frame. A missing node, a missing result and an unset value all
// come back as NaN, which the ring stores as a gap.
double VVisualRTTrace::CurrentValue() {
  VData* data = GetData();
  if (!data) return NaN();
  // Without a function the node's own value is shown (the identity).
  VDataFunctionBase* function = GetFunction();
  const VType* value = function ? function->Evaluate(*data, 0, false) : &data->GetValueAt(0);
  return value && value->IsSet() ? value->AsDouble() : NaN();
}

// Empties the slots strictly between from and to, so neither the last sample nor the new one is
// touched: (4, 8) clears 5, 6 and 7. A from of -1 starts at slot 0, and a to past the end is cut
// to the ring's size.
void VVisualRTTrace::ClearSlots(int32_t from, int32_t to) {
  const auto size = static_cast<int32_t>(ring_.size());
  for (int32_t i = std::max(from + 1, 0); i < std::min(to, size); ++i)
    ring_[static_cast<size_t>(i)] = NaN();
}

bool VVisualRTTrace::AwaitAgain(VData& data) {
  if (GetData() != &data) return false;
  // The path must be read before the node is let go; OnFrame uses it to look the node up again.
  // The ring is left as it is, and frames arriving in the meantime store NaN.
  unbound_path_ = data.GetPath(true, 0);
  Source().SetData(nullptr);
  Invalidate(kStateRealTime);
  return true;
}

// Stores one sample per call in the slot chosen by the frame number, not by counting calls, so
// skipped frames leave gaps instead of shifting the curve. It first rebinds an awaited node and
// adapts to a changed rate, then writes either in capture mode or in the free sweep.
void VVisualRTTrace::OnFrame() {
  if (!GetData() && !unbound_path_.empty()) {
    // The stream now describes the node the trace was saved with.
    VDataBarElement* found = VDataModelServices::Get().FindApplicationData(unbound_path_);
    if (auto* data = dynamic_cast<VData*>(found)) {
      Source().SetData(data);
      unbound_path_.clear();
      // The ring is emptied here because its samples predate the newly bound node. The path is
      // cleared first so the search stops once the node is found.
      AllocateBuffers(true);
    }
  }
  // So do the other nodes its function measures to (a distance's second marker, an angle's).
  if (auto* function = dynamic_cast<VDataFunction*>(GetFunction());
      function && function->TakeAwaitedReferences()) {
    function->InvalidateCache();
  }
  int32_t n = 0;
  int32_t f = 0;
  if (!VDrawingServices::Get().GetRealTimeFrame(n, f) || ring_.empty()) {
    Invalidate(kStateRealTime);
    return;
  }
  if (f != rate_) {
    // The stream's rate changed (another capture rate, or none known when the ring was made):
    // samples at the old rate would stand at wrong times, so the sweep starts afresh.
    AllocateBuffers(true);
    last_slot_ = 0;
    // With no previous value, the first sample at the new rate cannot count as crossing a trigger
    // level.
    last_value_ = NaN();
  }
  const auto length = static_cast<int32_t>(ring_.size());
  const double v = CurrentValue();
  const VUnit* window_unit = window_.GetUnit();
  // Capture mode needs the "%" unit on the window and both capture frames set; 0 stands for not
  // set. Until a trigger event has set them, a trace with a "%" window sweeps freely.
  const bool capture =
      capture_start_ != 0 && capture_end_ != 0 && window_unit && window_unit->GetSymbol() == "%";
  if (capture) {
    // Without a start event the capture has no fixed length, so its end moves along with the
    // current frame.
    if (n > capture_end_ && start_event_.empty()) capture_end_ = n;
    // Slots count from the capture's start, so its first frame lies in slot 0. The second modulo
    // makes a negative difference usable: -3 in a ring of 100 gives -3, then 97.
    const int32_t k = ((n - capture_start_) % length + length) % length;
    ring_[static_cast<size_t>(k)] = v;
    // The sweep has wrapped. The tail behind the last sample is emptied, and last_slot_ becomes -1
    // so that the next call also clears slots 0 to k - 1. Slot k already holds the new sample and
    // lies outside both spans.
    if (k < last_slot_) {
      ClearSlots(last_slot_, length);
      last_slot_ = -1;
    }
    ClearSlots(last_slot_, k);
    last_slot_ = k;
    last_value_ = v;
    // The window becomes the capture's length in seconds: frames 100 to 190 at 30 per second give
    // 0 to 3. It keeps the "%" unit all the same, because that unit is what tells the next frame
    // that capture mode is on. Ordering the two limits keeps the minimum at or below the maximum.
    const double h = f > 0 ? double(capture_end_ - capture_start_) / f : 0.0;
    window_ = VRange(std::min(h, 0.0), std::max(h, 0.0), const_cast<VUnit*>(window_unit));
  } else {
    const int32_t k = (n % length + length) % length;
    ring_[static_cast<size_t>(k)] = v;
    if (k < last_slot_) {
      ClearSlots(-1, k);
    } else {
      ClearSlots(last_slot_, k);
    }
    last_trigger_ = 0;
    // A trigger needs two neighbouring samples that are both present, so a gap never fires one.
    if (!std::isnan(last_value_) && !std::isnan(v)) {
      VVisual* root = GetRoot();
      // Fires on the crossing, not while the value stays beyond the level: with a level of 5,
      // going from 4.8 to 5.0 fires and from 5.0 to 5.2 does not. An unset level is NaN, for which
      // each comparison is false. As a pair either rises or falls, at most one of the two branches
      // applies.
      if (last_value_ < up_level_ && up_level_ <= v) {
        last_trigger_ = 1;
        if (root != this) root->SetProperty(kPropertyTrigger, VString(up_name_));
      } else if (last_value_ > down_level_ && down_level_ >= v) {
        last_trigger_ = 2;
        if (root != this) root->SetProperty(kPropertyTrigger, VString(down_name_));
      }
    }
    last_slot_ = k;
    last_value_ = v;
  }
  Invalidate(kStateRealTime);
}

// Moves the capture frames when a named trigger arrives. It acts only on a trace whose window has
// the "%" unit and whose ring exists. If start and stop carry the same name, the start branch is
// taken.
void VVisualRTTrace::OnTrigger(const std::string& name) {
  const VUnit* window_unit = window_.GetUnit();
  if (!window_unit || window_unit->GetSymbol() != "%" || ring_.empty()) return;
  int32_t n = 0;
  int32_t f = 0;
  VDrawingServices::Get().GetRealTimeFrame(n, f);
  // The first capture has no earlier length to go by, so it is given as many frames as the rate,
  // that is one second.
  int32_t d = f;
  if (!start_event_.empty() && name == start_event_) {
    // A new start reuses the length of the capture before it: after frames 100 to 190, a start at
    // 400 gives 400 to 490.
    if (capture_start_ != 0 && capture_end_ != 0) d = capture_end_ - capture_start_;
    capture_start_ = n;
    capture_end_ = n + d;
    last_slot_ = 0;
    ring_[0] = CurrentValue();
  } else if (!stop_event_.empty() && name == stop_event_) {
    // With a start event chosen, the stop only fixes the end, and sampling goes on from the same
    // start. Without one, each stop closes a capture and opens the next, with the finished length
    // as its first estimate: started at 100 and stopped at 190, the next runs from 190 to 280.
    if (!start_event_.empty()) {
      capture_end_ = n;
      return;
    }
    d = capture_end_ != 0 ? n - capture_start_ : f;
    capture_start_ = n;
    capture_end_ = n + d;
    ClearSlots(last_slot_, static_cast<int32_t>(ring_.size()));
    last_slot_ = 0;
    ring_[0] = CurrentValue();
  }
}

// ---------------------------------------------------------------- properties

void VVisualRTTrace::SetProperty(int32_t code, const VType& value) {
  switch (code) {
    case kPropertyTimeAxis: {
      if (!option_flag_ && !visible_) return;
      const VRange r = value.AsVRange();
      if (!r.IsSet()) return;
      if (!time_range_.IsSet())
        time_range_ = VRange(0.0, kDefaultSpan, VUnitManager::Instance().FindUnit("s"));
      if (LiveUnitsOfOneQuantity(r.GetUnit(), time_range_.GetUnit())) {
        // The window may begin later than 0, but the ring always covers time from 0 up to the
        // window's end. A window of 2 to 10 s thus gives a time range of 0 to 10 s, and the ring
        // is resized to match.
        window_ = r;
        time_range_ = VRange(0.0, r.GetMaximum(), r.GetUnit());
        AllocateBuffers(false);
      } else if (r.GetUnit() && r.GetUnit()->GetSymbol() == "%") {
        // Only the unit: the capture mode's window.
        window_.SetUnit(r.GetUnit());
      }
      Invalidate(kStateContent);
      return;
    }
    case kPropertyValueAxis:
      value_axis_ = value.AsVRange();
      Invalidate(kStateContent);
      return;
    case kPropertyShown:
      visible_ = value.AsInt() > 0 ? 1 : 0;
      return;
    case kPropertyRemoveByName: {
      VVisual* parent = GetParentVisual();
      // Nothing of this object may be used after RemoveChild, since the parent may have held the
      // last reference.
      if (parent && VString(value).GetText() == GetLabel()) parent->RemoveChild(this);
      return;
    }
    case kPropertyFrames:
    case kPropertyFrame:
      OnFrame();
      return;
    case kPropertyTrigger:
      OnTrigger(VString(value).GetText());
      return;
    default:
      return;
  }
}

// The value is both input and output, so one object can be handed from trace to trace and gather
// the answers: ranges grow, counts rise and texts are compared.
int32_t VVisualRTTrace::GetProperty(int32_t code, VType& value) {
  // Starts the answer with the first range that is set and widens it with later ones; an unset
  // range leaves it alone.
  const auto united = [&](const VRange& range) {
    if (!range.IsSet()) return;
    VRange answer = value.AsVRange();
    if (!answer.IsSet()) {
      answer = range;
    } else {
      answer.Unite(range);
    }
    value.AssignRange(answer);
  };
  switch (code) {
    case 5:
    case 6: {
      if (!visible_) return 0;
      const VUnit* unit = value.GetUnit();
      // A caller asking in "%" gets no range from a live trace, whose ranges are in time and value
      // units.
      if (unit && unit->GetSymbol() == "%") return 0;
      united(code == 5 ? time_range_ : display_range_);
      return 0;
    }
    case 8:
      united(display_range_);
      return 0;
    case 9:
      united(time_range_);
      return 0;
    case 15:
      value.AssignInteger(VInteger(value.AsInt() + 1, nullptr));
      return 0;
    case 82:
      if (!visible_) return 0;
      value.AssignInteger(VInteger(1, nullptr));
      return 1;
    case kPropertyPosNegVisible:
      if (!visible_) return 0;
      [[fallthrough]];
    case kPropertyPosNeg: {
      auto* text = dynamic_cast<VString*>(&value);
      if (!text) return 0;
      const std::string own = PreferenceKey().empty()
                                  ? std::string()
                                  : VPreferences::Instance().GetVariablePosNeg(PreferenceKey());
      // Returns 1 when an earlier trace left a text that differs from this one's, so the caller
      // learns that no common setting exists. An empty text takes this trace's own.
      if (!text->GetText().empty() && text->GetText() != own) return 1;
      text->SetText(own);
      return 0;
    }
    case kPropertyContextSettings:
      return EditContextSettingsOfData(value);
    case kPropertyExportText: {
      auto* text = dynamic_cast<VString*>(&value);
      if (!text || !GetData()) return 0;
      const double origin = time_range_.IsSet() ? time_range_.GetMinimum() : 0.0;
      VVisualGraphTrace::AppendExportBlock(*text, *GetData(), GetName(), window_, origin, rate_,
                                           ring_, nullptr);
      return 0;
    }
    case 34: {
      auto* text = dynamic_cast<VString*>(&value);
      if (!GetSelected() || !text) return 0;
      // The first selected trace writes its description. A later one finds text there and replaces
      // it by the message for several picked traces.
      text->SetText(text->GetText().empty()
                        ? GetInfoText().GetText()
                        : plat::res::load_string(resources::ids::kMultiplePicking));
      return 0;
    }
    default:
      return 0;
  }
}

void VVisualRTTrace::CollectRanges(int32_t code, std::vector<VRange>& list) {
  if (!visible_) return;
  if (code == kPropertyTimeAxis) AddDistinctRange(list, time_range_);
  if (code == kPropertyValueAxis) AddDistinctRange(list, display_range_);
  // Unlike the two axis ranges, the window is added without a check for duplicates, and only while
  // the trace is enabled.
  if (code == 13 && enabled_ && window_.IsSet()) list.push_back(window_);
}

void VVisualRTTrace::CollectProperties(int32_t code, std::vector<std::string>& out) {
  const auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  if (code == kPropertyTraceLabels) {
    add(GetLabel());
    return;
  }
  if (code != kPropertyTrigger) return;
  // Only levels that are set offer their names. These are the names OnFrame sends to the root and
  // SelectCaptureEvents lists for choosing.
  if (!std::isnan(up_level_)) add(up_name_);
  if (!std::isnan(down_level_)) add(down_name_);
}

// ---------------------------------------------------------------- drawing

VRange VVisualRTTrace::DrawnValueAxis() const {
  if (value_axis_.IsSet() && value_axis_.GetMaximum() > value_axis_.GetMinimum())
    return value_axis_;
  return display_range_;
}

// Turns the ring into separate polylines, one for each unbroken stretch of samples. Draw and
// HitTest both call it, so what can be clicked is what was drawn.
void VVisualRTTrace::BuildRuns(const plat::Rect& rect,
                               std::vector<std::vector<plat::Point>>& runs) {
  runs.clear();
  const VRange axis = DrawnValueAxis();
  if (!window_.IsSet() || !axis.IsSet() || rate_ <= 0.0 || rect.is_empty()) return;
  const double span = window_.GetMaximum() - window_.GetMinimum();
  const double range = axis.GetMaximum() - axis.GetMinimum();
  // A window or an axis of no width maps nothing.
  if (!(span > 0.0) || !(range > 0.0)) return;
  const double origin = time_range_.IsSet() ? time_range_.GetMinimum() : 0.0;
  size_t built = 0;
  runs.emplace_back();
  for (size_t i = 0; i < ring_.size() && built < kMaximumPoints; ++i) {
    double v = ring_[i];
    if (std::isnan(v)) {
      // A gap ends the run, so the curve is not joined across missing samples. Testing for an
      // empty run first keeps a row of NaN slots from producing a run each.
      if (!runs.back().empty()) runs.emplace_back();
      continue;
    }
    if (flip_) v = -v;
    const double t = origin + static_cast<double>(i) / rate_;
    // Time maps linearly from the window to the rectangle: with a window of 0 to 10 s and a width
    // of 500, t = 2.5 lands 125 pixels from the left. Rows count downwards, so the value's height
    // is taken off the bottom. Points outside the rectangle are kept, and lines can run over its
    // edge.
    const int32_t x =
        rect.left + ClampedLivePixel((t - window_.GetMinimum()) / span * rect.width());
    const int32_t y =
        rect.bottom - ClampedLivePixel((v - axis.GetMinimum()) / range * rect.height());
    runs.back().push_back({x, y});
    ++built;
  }
  if (runs.back().empty()) runs.pop_back();
}

int32_t VVisualRTTrace::LevelRow(const plat::Rect& rect, double level) const {
  const VRange axis = DrawnValueAxis();
  const double range = axis.GetMaximum() - axis.GetMinimum();
  // Written as a negation so that a NaN width is caught along with zero and negative ones before
  // the division.
  if (!(range > 0.0)) return rect.bottom;
  return rect.bottom - ClampedLivePixel(rect.height() * (level - axis.GetMinimum()) / range);
}

plat::Rect VVisualRTTrace::Draw(plat::gfx::DeviceContext& dc) {
  option_flag_ = 0;
  const plat::Rect rect = GetRect();
  if (rect.is_empty() || !enabled_ || !visible_) return {};
  std::vector<std::vector<plat::Point>> runs;
  BuildRuns(rect, runs);
  const auto style = static_cast<uint32_t>(line_style_);
  const int32_t width = std::max(1, width_);
  // A selected trace wider than one pixel is drawn at double width; a selected one-pixel trace
  // keeps its pen and is thickened by repeated lines below.
  const plat::gfx::Pen previous =
      dc.select_pen({style, width > 1 && GetSelected() ? 2 * width : width, GetColour()});
  // The steps add up because the run itself is moved: the copies lie at (1,0), (1,1) and (0,1)
  // from the first line, which makes each point a block of two by two pixels. The runs are local,
  // so moving them harms nothing.
  const plat::Point nudges[] = {{1, 0}, {0, 1}, {-1, 0}};
  for (std::vector<plat::Point>& run : runs) {
    if (run.size() < 2) continue;
    dc.polyline(run);
    if (width == 1 && GetSelected()) {
      for (const plat::Point& nudge : nudges) {
        for (plat::Point& p : run) p = {p.x + nudge.x, p.y + nudge.y};
        dc.polyline(run);
      }
    }
  }
  dc.select_pen({style, 1, GetColour()});
  // Draws the level as a line with a small triangle at its right end, pointing down for +5 and up
  // for -5. The row is stored for HitTest, which therefore depends on an earlier Draw.
  const auto level_line = [&](double level, int32_t& row, int32_t arrow) {
    if (std::isnan(level)) return;
    row = LevelRow(rect, level);
    const plat::Point line[] = {{rect.left, row},
                                {rect.right - 1, row},
                                {rect.right - 6, row + arrow},
                                {rect.right - 11, row}};
    dc.polyline(line);
  };
  level_line(down_level_, down_row_, 5);
  level_line(up_level_, up_row_, -5);
  dc.select_pen(previous);
  return rect;
}

// ---------------------------------------------------------------- the user

VVisual* VVisualRTTrace::HitTest(int32_t x, int32_t y) {
  // Cleared first, so a click on the curve or beside everything leaves no level grabbed. The curve
  // is tested before the levels and wins where they meet.
  grabbed_ = 0;
  const plat::Rect rect = GetRect();
  const plat::Point p{x, y};
  if (!enabled_ || !visible_ || !rect.contains(p)) return nullptr;
  std::vector<std::vector<plat::Point>> runs;
  BuildRuns(rect, runs);
  const double limit = double(kPickDistance) * kPickDistance;
  for (const std::vector<plat::Point>& run : runs) {
    for (size_t i = 0; i + 1 < run.size(); ++i) {
      // Skips segments wholly left or right of the pick distance. This relies on x not decreasing
      // within a run, which BuildRuns ensures by walking the slots in order.
      if (run[i + 1].x < x - kPickDistance || run[i].x > x + kPickDistance) continue;
      if (SquaredDistanceToSegment(p, run[i], run[i + 1]) <= limit) return this;
    }
  }
  // Within 3 rows counts as a hit. If both level lines are that close, the down level is taken.
  if (!std::isnan(down_level_) && std::abs(y - down_row_) < kLevelRows) {
    grabbed_ = 1;
    return this;
  }
  if (!std::isnan(up_level_) && std::abs(y - up_row_) < kLevelRows) {
    grabbed_ = 2;
    return this;
  }
  return nullptr;
}

uint32_t VVisualRTTrace::OnMouse(int32_t action, uint32_t flags, int32_t, int32_t y) {
  constexpr uint32_t kControlHeld = 0x8;
  const bool control = (flags & kControlHeld) != 0;
  VVisual* root = GetRoot();
  switch (action) {
    case kMouseLeftClick:
      if (!control && root != this) root->DeselectAll();
      SetSelected(GetSelected() ? 0 : 1);
      Invalidate(kStateContent);
      return 1;
    case kMouseRightClick:
      // A right click on a trace already selected keeps the other selections, so the menu can
      // apply to all of them.
      if (!control && !GetSelected() && root != this) root->DeselectAll();
      SetSelected(1);
      Invalidate(kStateContent);
      return 1;
    case kMouseDragMove: {
      double* level = grabbed_ == 1 ? &down_level_ : grabbed_ == 2 ? &up_level_ : nullptr;
      // Once a level has been dragged off the axis it is NaN, and the rest of the same drag is
      // ignored.
      if (!level || std::isnan(*level)) return 0;
      const plat::Rect rect = GetRect();
      const VRange axis = DrawnValueAxis();
      if (rect.height() <= 0 || !axis.IsSet()) return 0;
      // The inverse of LevelRow: with bottom 400, height 300 and an axis of 0 to 10, y = 250 gives
      // 150 / 300 * 10 = 5.
      const double moved =
          double(rect.bottom - y) / rect.height() * (axis.GetMaximum() - axis.GetMinimum()) +
          axis.GetMinimum();
      // Dragged off the axis, the trigger goes.
      *level = moved < axis.GetMinimum() || moved > axis.GetMaximum() ? NaN() : moved;
      Invalidate(kStateContent);
      return 1;
    }
    case kMouseDragStart:
      return grabbed_ ? kMouseCapture : 0;
    case kMouseDrop:
      return grabbed_ ? kMouseReleaseCapture : 0;
    default:
      return 0;
  }
}

void VVisualRTTrace::DeselectAll() {
  if (GetSelected() != 1) return;
  SetSelected(0);
  Invalidate(kStateContent);
}

int32_t VVisualRTTrace::OnCommand(uint32_t id, int32_t) {
  if (id == kCommandIncreaseWidth || id == kCommandDecreaseWidth) {
    // Width commands also work on an unselected trace while option_flag_ is set; the commands
    // further down need the selection.
    if (!GetSelected() && !option_flag_) return 0;
    if (id == kCommandIncreaseWidth) {
      // A pen wider than the widest drawn is refused.
      if (width_ >= 50) return 1;
      ++width_;
    } else {
      if (width_ < 2) return 0;
      --width_;
    }
    Invalidate(kStateContent);
    return 1;
  }
  if (!GetSelected()) return 0;
  switch (id) {
    case kCommandFlip:
    case kCommandFlipAlternative:
      flip_ = flip_ ? 0 : 1;
      Invalidate(kStateContent);
      return 1;
    case kCommandRemove: {
      VVisual* parent = GetParentVisual();
      if (!parent) return 1;
      // The parent may hold the last reference, so an own one keeps the object alive until
      // RemoveChild has returned.
      AddRef();
      parent->RemoveChild(this);
      Release();
      return 1;
    }
    case kCommandAddDownTrigger:
      // The level starts at the latest sample. As a crossing needs the previous value strictly
      // above the level, leaving this value does not fire at once. If the latest sample is NaN, no
      // level is set.
      down_level_ = last_value_;
      down_name_ = GetName() + " Down";
      Invalidate(kStateContent);
      return 1;
    case kCommandAddUpTrigger:
      up_level_ = last_value_;
      up_name_ = GetName() + " Up";
      Invalidate(kStateContent);
      return 1;
    case kCommandAppearance: {
      uint32_t colour = GetColour();
      int32_t style = line_style_;
      int32_t asked = 0;
      ApplyTraceStyle(GetLabel(), colour, style, asked);
      return 1;
    }
    case kCommandSelectTrigger:
      // A trace with a trigger level of its own cannot choose capture events; the menu and
      // IsCommandEnabled apply the same condition.
      if (!std::isnan(down_level_) || !std::isnan(up_level_)) return 0;
      SelectCaptureEvents();
      return 1;
    default:
      return 0;
  }
}

void VVisualRTTrace::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  if (!GetRect().contains(plat::Point{x, y}) || !GetSelected() || !GetData()) return;
  std::unique_ptr<mf::Menu> resource = mf::Menu::load(resources::ids::kGraphContextMenu);
  if (!resource) return;
  if (ShowsTracesPopup(menu, *resource, resources::ids::kRealTimeTracePopup,
                       resources::ids::kRealTimeTracesPopup))
    return;
  const mf::Menu* popup = resource->sub_menu(resources::ids::kRealTimeTracePopup);
  if (!popup) return;
  // The loaded resource is destroyed at the end of this method, so the menu receives its own copy,
  // marked with this trace's state.
  std::unique_ptr<mf::Menu> trace = popup->clone();
  if (!std::isnan(down_level_) || !std::isnan(up_level_))
    trace->enable(kCommandSelectTrigger, mf::kByCommand | mf::kGrayed);
  if (flip_) trace->check(kCommandFlip, mf::kByCommand | mf::kChecked);
  if (!menu.empty()) menu.append(mf::kSeparator);
  menu.append_popup(
      mf::kPopup, std::move(trace),
      resource->text(resources::ids::kRealTimeTracePopup, mf::kByPosition).value_or(""));
}

bool VVisualRTTrace::SelectCaptureEvents() {
  IEventSelector* selector = IEventSelector::Get();
  if (!selector) return false;
  std::vector<std::string> names;
  GetRoot()->CollectProperties(kPropertyTrigger, names);
  // The dialog edits copies, so declining it leaves the current start and stop events as they
  // were.
  std::string start = start_event_;
  std::string stop = stop_event_;
  if (!selector->SelectEvents(names, start, stop)) return false;
  start_event_ = start;
  stop_event_ = stop;
  return true;
}

int32_t VVisualRTTrace::IsCommandEnabled(uint32_t id) {
  if (id == kCommandRemove) return GetSelected() ? 1 : 0;
  if (id == kCommandSelectTrigger)
    return GetSelected() && std::isnan(down_level_) && std::isnan(up_level_) ? 1 : 0;
  return 0;
}

// ---------------------------------------------------------------- texts and style

std::string VVisualRTTrace::GetLabel() {
  VData* data = GetData();
  return VVisualGraphTrace::TrialLabel(data, data ? data->GetEventContext() : nullptr, GetName());
}

VString VVisualRTTrace::GetInfoText() {
  std::string text =
      plat::res::load_string(resources::ids::kTraceNameText) + ": " + GetName() + "\r\n";
  if (GetData()) text += GetData()->GetDescription();
  if (const auto* function = dynamic_cast<const VDataFunction*>(GetFunction())) {
    std::string parameters;
    text += function->GetParameterText(parameters);
  }
  return VString(text);
}

// Can be offered to several traces in turn. One whose label differs returns 1 untouched; the first
// match opens the editor and sets asked, and later matches reuse the colour and style without
// asking again. It returns 0 only when there is no editor or the user declines.
int32_t VVisualRTTrace::ApplyTraceStyle(const std::string& label, uint32_t& colour, int32_t& style,
                                        int32_t& asked) {
  if (label != GetLabel()) return 1;
  if (asked == 0) {
    ITraceAppearanceEditor* editor = ITraceAppearanceEditor::Get();
    uint32_t chosen_colour = GetColour();
    int32_t chosen_style = line_style_;
    if (!editor || !editor->EditAppearance(chosen_colour, chosen_style)) return 0;
    colour = chosen_colour;
    style = chosen_style;
    asked = 1;
  }
  SetColour(colour);
  line_style_ = style;
  VHintColour hint(colour, this);
  Notify(32, &hint);
  Invalidate(kStateContent);
  return 1;
}
