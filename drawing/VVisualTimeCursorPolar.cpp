/*
 * Marks the current time on a polar curve with XOR squares. SetProperty stores the time and the
 * axis range, and the unit of that range decides in Draw between one square at the time itself and
 * up to two squares placed by percent of a bar's cycle. Draw remembers the squares and colours it
 * used, and Erase repeats the same strokes to take them away, so both must see the same stored
 * state. Load leaves the trace unbound until ResolveAttachments finds it by index.
 */
#include "drawing/VVisualTimeCursorPolar.h"

#include "datamodel/VEventContext.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualPolarTrace.h"
#include "foundation/VObjectStreamer.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

bool IsNoPoint(plat::Point point) {
  return point.x == VVisualPolarTrace::kNoPosition && point.y == VVisualPolarTrace::kNoPosition;
}

plat::Rect SquareAt(plat::Point point) {
  const int32_t h = VVisualTimeCursorPolar::kHalfSide;
  return {point.x - h, point.y - h, point.x + h, point.y + h};
}

}  // namespace

VVisualTimeCursorPolar::VVisualTimeCursorPolar(VVisualPolarTrace* trace)
    : VVisualCursor(kPropertyCurrentTime, kVertical) {
  Bind(trace);
}

VVisualTimeCursorPolar::~VVisualTimeCursorPolar() { Bind(nullptr); }

const std::string& VVisualTimeCursorPolar::GetClassCode() const {
  static const std::string code = "PLC";
  return code;
}

// Rebinding to the same trace returns early, so it is not observed twice.
void VVisualTimeCursorPolar::Bind(VVisualPolarTrace* trace) {
  if (trace_ == trace) return;
  if (trace_) StopObserving(trace_);
  trace_ = trace;
  if (trace_) Observe(trace_);
}

int VVisualTimeCursorPolar::Update(int code, VHint* hint) {
  const bool from_trace = trace_ && hint && hint->GetSender() == trace_;
  if (code == kCodeTraceGoing && from_trace) {
    // Unbinding comes first, and no member is used after RemoveChild, so the removal may drop the
    // parent's hold on this object.
    Bind(nullptr);
    VVisual* parent = GetParentVisual();
    if (parent && parent->IndexOfChild(this) >= 0) parent->RemoveChild(this);
    return 0;
  }
  // The pointer is just cleared here: Bind would call StopObserving on a trace that is already
  // being destroyed.
  if (code == kCodeDestroyed && from_trace) {
    trace_ = nullptr;
    return 0;
  }
  return VVisualCursor::Update(code, hint);
}

void VVisualTimeCursorPolar::SetProperty(int32_t code, const VType& value) {
  if (code == kPropertyCurrentTime && value.IsSet()) {
    SetPosition(VDouble(value.AsDouble(), value.GetUnit()));
    Invalidate(kStateCursors);
    return;
  }
  if (code == kPropertyTimeRange && value.IsSet()) {
    SetAxisRange(value.AsVRange());
    Invalidate(kStateCursors);
    return;
  }
  VVisualCursor::SetProperty(code, value);
}

bool VVisualTimeCursorPolar::IsNormalised() const {
  const VUnit* unit = GetAxisRange().GetUnit();
  return GetAxisRange().IsSet() && unit && unit == VUnitManager::Instance().GetPercentUnit();
}

void VVisualTimeCursorPolar::DrawSquare(plat::gfx::DeviceContext& dc, const plat::Rect& square,
                                        uint32_t colour) {
  if (square.is_empty()) return;
  // The pen is the inverse of the colour, so XOR over white yields the colour itself: 0x0000FF
  // gives pen 0xFFFF00, and 0xFFFFFF XOR 0xFFFF00 is 0x0000FF. A second pass with the same pen
  // restores what was there.
  const plat::gfx::Pen pen = plat::gfx::Pen::solid(~colour & 0xFFFFFF);
  const plat::gfx::Pen previous_pen = dc.select_pen(pen);
  const plat::gfx::Rop2 previous_rop = dc.set_rop2(plat::gfx::Rop2::XorPen);
  dc.move_to({square.left, square.bottom});
  dc.line_to({square.right, square.bottom});
  dc.line_to({square.right, square.top});
  dc.line_to({square.left, square.top});
  dc.line_to({square.left, square.bottom});
  dc.set_rop2(previous_rop);
  dc.select_pen(previous_pen);
}

plat::Rect VVisualTimeCursorPolar::SquareInCycle(VVisual* visual) {
  auto* bar = dynamic_cast<VVisualBar*>(visual);
  if (!bar || !trace_) return {};
  VRange cycle;
  uint32_t colour = 0;
  if (!bar->GetCurrentCycle(cycle, colour) || !cycle.IsSet()) return {};
  const double span = cycle.GetMaximum() - cycle.GetMinimum();
  // Written as a negation so that a NaN span is refused along with zero and negative ones before
  // the division below.
  if (!(span > 0.0)) return {};
  if (VEventContext* context = bar->GetEventContext(); context && context->GetPartner()) return {};
  // In a cycle from 2.0 to 3.2 the time 2.3 lies at 0.3 * 100 / 1.2 = 25 percent. A time outside
  // the cycle gives a value below 0 or above 100, which goes to the trace unchanged.
  const double percent = (GetPosition().AsDouble() - cycle.GetMinimum()) * 100.0 / span;
  double x = 0.0;
  double y = 0.0;
  plat::Point point;
  if (!trace_->PointAtTime(VDouble(percent, VUnitManager::Instance().GetPercentUnit()), x, y,
                           point) ||
      IsNoPoint(point))
    return {};
  return SquareAt(point);
}

plat::Rect VVisualTimeCursorPolar::Draw(plat::gfx::DeviceContext& dc) {
  if (!GetPosition().IsSet() || !trace_ || !trace_->IsShown()) return {};
  upper_ = {};
  lower_ = {};
  SetDrawnRect({});
  if (!IsNormalised()) {
    double x = 0.0;
    double y = 0.0;
    // The result of PointAtTime is not tested, so the point starts as the no-position marker and
    // stays so if the call does not set it.
    plat::Point point{VVisualPolarTrace::kNoPosition, VVisualPolarTrace::kNoPosition};
    trace_->PointAtTime(GetPosition(), x, y, point);
    const uint32_t colour = trace_->GetColour();
    if (colour != GetColour()) SetColour(colour);
    if (IsNoPoint(point)) return {};
    SetDrawnRect(SquareAt(point));
    DrawSquare(dc, GetDrawnRect(), GetColour());
    return GetDrawnRect();
  }
  VDrawingServices& services = VDrawingServices::Get();
  VVisual* upper_bar = services.GetTimeBarEventBar(true);
  VVisual* lower_bar = services.GetTimeBarEventBar(false);
  // The squares take the bars' colours only when both bars changed colour.
  VRange cycle;
  // Starting from the stored colours makes a missing bar count as unchanged.
  uint32_t upper_colour = upper_colour_;
  uint32_t lower_colour = lower_colour_;
  if (auto* bar = dynamic_cast<VVisualBar*>(upper_bar)) bar->GetCurrentCycle(cycle, upper_colour);
  if (auto* bar = dynamic_cast<VVisualBar*>(lower_bar)) bar->GetCurrentCycle(cycle, lower_colour);
  if (upper_colour != upper_colour_ && lower_colour != lower_colour_) {
    upper_colour_ = upper_colour;
    lower_colour_ = lower_colour;
  }
  upper_ = SquareInCycle(upper_bar);
  lower_ = SquareInCycle(lower_bar);
  DrawSquare(dc, upper_, upper_colour_);
  DrawSquare(dc, lower_, lower_colour_);
  return upper_.united(lower_);
}

plat::Rect VVisualTimeCursorPolar::Erase(plat::gfx::DeviceContext& dc) {
  if (!trace_ || !trace_->IsShown()) return {};
  // Two empty squares mean that the single square was drawn, or nothing, which DrawSquare skips.
  // What was drawn is forgotten after the XOR because a repeated Erase would paint it back.
  if (upper_.is_empty() && lower_.is_empty()) {
    DrawSquare(dc, GetDrawnRect(), GetColour());
    SetDrawnRect({});
    return {};
  }
  DrawSquare(dc, upper_, upper_colour_);
  DrawSquare(dc, lower_, lower_colour_);
  upper_ = {};
  lower_ = {};
  return {};
}

void VVisualTimeCursorPolar::ResolveAttachments() {
  VVisual* found = nullptr;
  // Index 0 stands for no trace, as Save writes it; a visual of another type also ends as unbound
  // through the failed cast.
  if (trace_index_ != 0) {
    const uint16_t index = trace_index_;
    found = GetRoot()->FindByIndex(&index);
  }
  Bind(dynamic_cast<VVisualPolarTrace*>(found));
  VVisualCursor::ResolveAttachments();
}

void VVisualTimeCursorPolar::Save(VObjectStreamer& stream) {
  stream.WriteByte(kPolarCursorRecordVersion);
  VVisualCursor::Save(stream);
  stream.WriteUShort(trace_ ? trace_->GetIndex() : 0);
}

void VVisualTimeCursorPolar::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kPolarCursorRecordVersion) stream.FailUnknownVersion(version);
  VVisualCursor::Load(stream);
  stream.ReadUShort(trace_index_);
  Bind(nullptr);
}
