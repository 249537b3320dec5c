/*
 * Draws, erases, drags and stores the markers that lie over a finished graph. A property change
 * updates the position or axis range and invalidates only the cursor pass; Draw then turns the
 * position into a pixel and remembers the rectangle it covered. Erase inverts the same pixels a
 * second time, so each Draw must be matched by one Erase with the same rectangle and colour before
 * the graph beneath changes. The remembered rectangle also drives hit tests, which is why it is
 * emptied whenever nothing is shown. Dragging and zooming do not change the cursor's own values
 * but send new ones to the root.
 */
#include "drawing/VVisualCursor.h"

#include <algorithm>
#include <cmath>

#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VisualCodes.h"
#include "drawing/VisualHelpers.h"
#include "foundation/VObjectStreamer.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DrawingStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using drawing::TruncatePixel;

}  // namespace

// ---------------------------------------------------------------- the base

VVisualCursor::VVisualCursor() : VVisualCursor(0, kHorizontal) {}

// The second code starts equal to the position code; a loaded record can give it another value.
VVisualCursor::VVisualCursor(int32_t position_code, int32_t orientation)
    : position_code_(position_code), second_code_(position_code) {
  SetHorizontal(orientation);
  SetStretch(1, 1);
}

// The root node holds a plain pointer to the visual being dragged, so a cursor destroyed in
// mid-drag must withdraw itself or later mouse events would reach a dead object.
VVisualCursor::~VVisualCursor() {
  if (VVisualRootNode::GetCapturedVisual() == this) VVisualRootNode::SetCapturedVisual(nullptr);
}

// Compares the quantity and not the unit, so two different units of time match. A missing unit on
// either side counts as no match.
bool VVisualCursor::OfAxisQuantity(const VType& value) const {
  const VUnit* unit = value.GetUnit();
  const VUnit* axis = axis_range_.GetUnit();
  return unit && axis && unit->IsQuantity(axis->GetQuantityName());
}

// Pixel rows grow downwards, so a horizontal cursor is measured up from the bottom. With a range
// of 0 to 200 and an area from top 10 to bottom 110, the value 50 is the fraction 0.25 and lands
// on 110 - 25 = 85. The result is not clamped; the drawing methods test it against the area
// themselves.
int32_t VVisualCursor::ValueToPixel(double value) const {
  const plat::Rect& rect = GetRect();
  const double span = axis_range_.GetMaximum() - axis_range_.GetMinimum();
  const double fraction = (value - axis_range_.GetMinimum()) / span;
  if (IsHorizontal()) return rect.bottom - TruncatePixel(fraction * (rect.bottom - rect.top));
  return rect.left + TruncatePixel(fraction * (rect.right - rect.left));
}

// The inverse of ValueToPixel: in an area from top 10 to bottom 110 with a range of 0 to 200, row
// 85 gives (110 - 85) / 100 = 0.25 and so 50. An area without extent along the axis gives the
// range's minimum.
VDouble VVisualCursor::PixelToValue(plat::Point point) const {
  const plat::Rect& rect = GetRect();
  const double minimum = axis_range_.GetMinimum();
  const double span = axis_range_.GetMaximum() - minimum;
  double fraction = 0.0;
  if (IsHorizontal()) {
    // std::clamp requires its lower bound not to exceed the upper one; the std::max keeps that
    // true for an inverted rectangle.
    const int32_t y = std::clamp(point.y, rect.top, std::max(rect.top, rect.bottom));
    if (rect.bottom != rect.top) fraction = double(rect.bottom - y) / (rect.bottom - rect.top);
  } else {
    const int32_t x = std::clamp(point.x, rect.left, std::max(rect.left, rect.right));
    if (rect.right != rect.left) fraction = double(x - rect.left) / (rect.right - rect.left);
  }
  return VDouble(minimum + fraction * span, position_.GetUnit());
}

// Tests what the last Draw left on screen, widened only across the line. A cursor that drew
// nothing cannot be hit. With a tolerance of 5, a line covering 85 to 86 is tested as 80 to 91.
VVisual* VVisualCursor::HitTest(int32_t x, int32_t y) {
  if (drawn_.is_empty()) return nullptr;
  const int32_t tolerance = HitTolerance();
  const plat::Rect widened =
      IsHorizontal() ? drawn_.inflated(0, tolerance) : drawn_.inflated(tolerance, 0);
  return widened.contains(plat::Point{x, y}) ? this : nullptr;
}

// Takes two codes: the cursor's own position code and the range of the axis it follows. A set
// position of another quantity is ignored, and an unset value hides the cursor by marking its
// position unset.
void VVisualCursor::SetProperty(int32_t code, const VType& value) {
  if (code == position_code_) {
    if (value.IsSet() && OfAxisQuantity(value)) {
      position_ = VDouble(value.AsDouble(), value.GetUnit());
    } else if (!value.IsSet() && position_.IsSet()) {
      position_.SetStatus(VType::kStatusUnset);
    }
    Invalidate(kStateCursors);
    return;
  }
  const int32_t axis_code = IsHorizontal() ? kPropertyValueRange : kPropertyTimeRange;
  if (code != axis_code) return;
  if (value.IsSet()) {
    axis_range_ = value.AsVRange();
    const VUnit* unit = position_.GetUnit();
    // A new range may measure another quantity. The position then keeps its number but is marked
    // unset, so a later range of its own quantity can show it again. Positions without a unit or
    // in the default unit are left alone.
    if (unit && unit != VUnitManager::GetDefaultUnit())
      position_.SetStatus(OfAxisQuantity(position_) ? VType::kStatusSet : VType::kStatusUnset);
  }
  Invalidate(kStateCursors);
}

// The unit of the value passed in is part of the question: it must already measure the axis
// quantity, or 0 is returned and the value is left unchanged.
int32_t VVisualCursor::GetProperty(int32_t code, VType& value) {
  if (code != position_code_ || !OfAxisQuantity(value)) return 0;
  value.AssignDouble(position_);
  return 1;
}

// A drag does not touch position_ here; the line moves only when the root's change returns through
// SetProperty.
uint32_t VVisualCursor::OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) {
  switch (action) {
    case kMouseDragMove:
      if (flags & kLeftButton) {
        // A cursor that is its own root has no one to tell, and sending to itself would bypass
        // that round trip.
        if (VVisual* root = GetRoot(); root != this)
          root->SetProperty(position_code_, PixelToValue({x, y}));
      }
      return 1;
    case kMouseDragStart:
      // The drag's moves and its drop come to the cursor wherever the pointer goes.
      VVisualRootNode::SetCapturedVisual(this);
      return kMouseCapture;
    case kMouseDrop:
      if (VVisualRootNode::GetCapturedVisual() == this) VVisualRootNode::SetCapturedVisual(nullptr);
      return kMouseReleaseCapture;
    default:
      return 0;
  }
}

// Asking for the dirty rectangle also erases the cursor from the screen, through the Erase of the
// derived class.
plat::Rect VVisualCursor::GetDirtyRect(plat::gfx::DeviceContext& dc, const plat::Rect&) {
  return Erase(dc);
}

// Load reads in exactly this order. Each code is cut to one byte, so only codes from 0 to 255
// survive a save. The drawn rectangle is screen state and is not stored.
void VVisualCursor::Save(VObjectStreamer& stream) {
  stream.WriteByte(kCursorRecordVersion);
  VVisualArea::Save(stream);
  stream.WriteValue(position_);
  stream.WriteValue(axis_range_);
  stream.WriteByte(static_cast<uint8_t>(position_code_));
  stream.WriteByte(static_cast<uint8_t>(second_code_));
}

void VVisualCursor::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kCursorRecordVersion) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
  stream.ReadValue(position_);
  stream.ReadValue(axis_range_);
  uint8_t code = 0;
  stream.ReadByte(code);
  position_code_ = code;
  stream.ReadByte(code);
  second_code_ = code;
}

// ---------------------------------------------------------------- line cursor

const std::string& VVisualLineCursor::GetClassCode() const {
  // Cache records hold this code for each child and reuse existing children by it, so changing it
  // breaks the match with saved records.
  static const std::string code = "LIN";
  return code;
}

// The pen is background XOR colour, so on plain background the line appears in its colour and a
// second pass restores what was there. On white, 0xFFFFFF, the colour 0x0000FF needs the pen
// 0xFFFF00, and 0xFFFFFF XOR 0xFFFF00 gives 0x0000FF. Over other pixels the shown colour differs,
// but the second pass still restores them.
void VVisualLineCursor::DrawLine(plat::gfx::DeviceContext& dc, uint32_t colour) const {
  const plat::Rect& drawn = GetDrawnRect();
  if (drawn.is_empty()) return;
  const plat::gfx::Pen pen = plat::gfx::Pen::solid((dc.bk_color() ^ colour) & 0xFFFFFF);
  const plat::gfx::Pen previous_pen = dc.select_pen(pen);
  const plat::gfx::Rop2 previous_rop = dc.set_rop2(plat::gfx::Rop2::XorPen);
  dc.move_to({drawn.left, drawn.top});
  if (IsHorizontal())
    dc.line_to({drawn.right, drawn.top});
  else
    dc.line_to({drawn.left, drawn.bottom});
  // The old mode and pen go back before the local pen is destroyed, as a pen must not be released
  // while selected.
  dc.set_rop2(previous_rop);
  dc.select_pen(previous_pen);
}

plat::Rect VVisualLineCursor::Draw(plat::gfx::DeviceContext& dc) {
  // Emptied first so that every early return leaves nothing to hit or erase.
  SetDrawnRect({});
  if (!GetPosition().IsSet() || !GetAxisRange().IsSet()) return {};
  const plat::Rect& rect = GetRect();
  const int32_t p = ValueToPixel(GetPosition().AsDouble());
  const int32_t w = static_cast<int32_t>(line_width_);
  // For a line width of 1 and p = 85 the rectangle runs from 85 to 86, so the line lies on p
  // itself.
  const int32_t before = p - w / 2 + (w % 2 == 0 ? 1 : 0);
  const int32_t after = p + w / 2 + (w % 2 == 1 ? 1 : 0);
  if (IsHorizontal()) {
    // Both edges count as inside, so a position at either end of the range is still drawn.
    if (p < rect.top || p > rect.bottom) return {};
    SetDrawnRect({rect.left, before, rect.right, after});
  } else {
    if (p < rect.left || p > rect.right) return {};
    SetDrawnRect({before, rect.top, after, rect.bottom});
  }
  DrawLine(dc, GetColour());
  return GetDrawnRect();
}

// Draws the line again to remove it, then empties the rectangle; otherwise a second Erase would
// bring the line back. With nothing drawn, DrawLine returns at once and the result is empty.
plat::Rect VVisualLineCursor::Erase(plat::gfx::DeviceContext& dc) {
  DrawLine(dc, GetColour());
  const plat::Rect drawn = GetDrawnRect();
  SetDrawnRect({});
  return drawn;
}

// The record nests: this class's version byte, then the whole base record with its own version,
// then the width.
void VVisualLineCursor::Save(VObjectStreamer& stream) {
  stream.WriteByte(kCursorRecordVersion);
  VVisualCursor::Save(stream);
  stream.WriteULong(line_width_);
}

void VVisualLineCursor::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kCursorRecordVersion) stream.FailUnknownVersion(version);
  VVisualCursor::Load(stream);
  stream.ReadULong(line_width_);
}

// ---------------------------------------------------------------- time cursor

const std::string& VVisualTimeCursor::GetClassCode() const {
  static const std::string code = "TIM";
  return code;
}

void VVisualTimeCursor::SetProperty(int32_t code, const VType& value) {
  // The time is taken without a quantity check because on a percent axis the base class would
  // reject it. An unset time falls through to the base, which marks the position unset.
  if (code == kPropertyCurrentTime && value.IsSet()) {
    SetPosition(VDouble(value.AsDouble(), value.GetUnit()));
    Invalidate(kStateCursors);
    return;
  }
  if (code == kPropertyTimeRange && value.IsSet() && value.GetUnit() && value.GetUnit()->IsTime()) {
    SetAxisRange(value.AsVRange());
    Invalidate(kStateCursors);
    return;
  }
  VVisualCursor::SetProperty(code, value);
}

// Chooses between two pictures: on a time axis the plain line, on a percent axis up to two lines,
// one per event bar. Nothing is drawn unless the root reports that its traces show data.
plat::Rect VVisualTimeCursor::Draw(plat::gfx::DeviceContext& dc) {
  SetDrawnRect({});
  upper_rect_ = {};
  lower_rect_ = {};
  VInteger showing(0, nullptr);
  if (VVisual* root = GetRoot(); root != this) root->GetProperty(kPropertyTracesShowData, showing);
  if (showing.AsInt() == 0) return {};
  if (OfAxisQuantity(GetPosition())) return VVisualLineCursor::Draw(dc);
  const VUnit* axis = GetAxisRange().GetUnit();
  if (!GetPosition().IsSet() || !axis || axis != VUnitManager::Instance().GetPercentUnit())
    return {};
  // The playback bar's event bars are asked each time: the bar outlives no report of its own.
  VDrawingServices& services = VDrawingServices::Get();
  upper_rect_ = DrawInCycle(dc, services.GetTimeBarEventBar(true), upper_colour_);
  lower_rect_ = DrawInCycle(dc, services.GetTimeBarEventBar(false), lower_colour_);
  // On a percent axis the base class's drawn rectangle stays empty, so HitTest finds nothing and
  // these lines cannot be dragged.
  return upper_rect_.united(lower_rect_);
}

// Places the current time as a percentage of the bar's current cycle: 2.5 in a cycle from 2 to 4
// is 25. The colour is written only when a line is drawn, so that Erase can repeat it.
plat::Rect VVisualTimeCursor::DrawInCycle(plat::gfx::DeviceContext& dc, VVisual* visual,
                                          uint32_t& colour) {
  auto* bar = dynamic_cast<VVisualBar*>(visual);
  if (!bar) return {};
  VRange cycle;
  uint32_t cycle_colour = 0;
  if (!bar->GetCurrentCycle(cycle, cycle_colour) || !cycle.IsSet()) return {};
  const double span = cycle.GetMaximum() - cycle.GetMinimum();
  // Written as a negation so that a NaN span is turned away together with zero and negative ones.
  if (!(span > 0.0)) return {};
  const double now = GetPosition().AsDouble();
  double percent = (now - cycle.GetMinimum()) * 100.0 / span;
  VEventContext* context = bar->GetEventContext();
  const VRange& axis = GetAxisRange();
  // An axis wider than 100 is what marks cycles side by side. With two earlier visible cycles, 25
  // becomes 225.
  if (context && axis.GetMaximum() - axis.GetMinimum() > 100.0) {
    // Cycles side by side: each earlier visible cycle takes 100 before this one.
    const int32_t count = context->GetCycleCount();
    for (int32_t i = 0; i < count; ++i) {
      const VRange range = context->GetCycleRange(i, false);
      // The strict comparison counts only cycles that ended before the current time, so the one
      // containing it adds nothing.
      if (context->IsCycleIncluded(i, VEventContext::kHiddenMask) && range.IsSet() &&
          range.GetMaximum() < now)
        percent += 100.0;
    }
  }
  if (context && context->GetPartner()) return {};
  const plat::Rect& rect = GetRect();
  const int32_t x = ValueToPixel(percent);
  if (x < rect.left || x > rect.right) return {};
  const plat::Rect line{x, rect.top, x + 1, rect.bottom};
  colour = cycle_colour;
  // DrawLine works on the drawn rectangle, so it is lent to this line and emptied again; the
  // caller keeps the returned rectangle.
  SetDrawnRect(line);
  DrawLine(dc, colour);
  SetDrawnRect({});
  return line;
}

// Non-empty upper or lower rectangles mean that the last Draw used the percent picture. Each line
// is then drawn again in its own stored colour, since XOR removes a line only with the pen that
// drew it.
plat::Rect VVisualTimeCursor::Erase(plat::gfx::DeviceContext& dc) {
  if (upper_rect_.is_empty() && lower_rect_.is_empty()) return VVisualLineCursor::Erase(dc);
  const plat::Rect erased = upper_rect_.united(lower_rect_);
  const std::pair<plat::Rect*, uint32_t> lines[] = {{&upper_rect_, upper_colour_},
                                                    {&lower_rect_, lower_colour_}};
  for (const auto& [rect, colour] : lines) {
    if (rect->is_empty()) continue;
    SetDrawnRect(*rect);
    DrawLine(dc, colour);
    *rect = {};
  }
  SetDrawnRect({});
  return erased;
}

// ---------------------------------------------------------------- focus rectangle

const std::string& VVisualFocusRect::GetClassCode() const {
  static const std::string code = "FOC";
  return code;
}

// The whole area answers, not just the band, so that a drag can begin anywhere in it.
VVisual* VVisualFocusRect::HitTestFocus(int32_t x, int32_t y) {
  return ComputeRect().contains(plat::Point{x, y}) ? this : nullptr;
}

uint32_t VVisualFocusRect::OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) {
  switch (action) {
    case kMouseLeftDoubleClick:
      return kMouseShowThumbnails;
    case kMouseLeftClick:
      focus_ = {};
      Invalidate(kStateCursors);
      return 1;
    case kMouseDragMove: {
      if (!(flags & kLeftButton) || (flags & kRightButton)) return 0;
      // The band spans from the press point to the pointer; normalizing lets the drag go in any
      // direction. Holding the right button as well leaves the band as it was.
      const plat::Point press = VVisualRootNode::GetPressPoint();
      focus_ = plat::Rect{press.x, press.y, x, y}.normalized();
      Invalidate(kStateCursors);
      return 1;
    }
    case kMouseDragStart:
      return kMouseCapture;
    case kMouseDrop:
      return kMouseReleaseCapture;
    default:
      return 0;
  }
}

void VVisualFocusRect::AddContextMenuItems(plat::menu::Menu& menu, int32_t, int32_t) {
  using namespace plat::menu;
  // OnCommand computes with the band as it stands, so the item is offered only while there is one.
  if (focus_.is_empty()) return;
  if (!menu.empty()) menu.append(kSeparator);
  menu.append(kString, kCommandZoom, plat::res::load_string(resources::ids::kFocusZoom));
}

// Maps the band's edges to fractions of the area and those to the root's present ranges. In an
// area 200 wide showing 0 to 10, a band from 50 to 100 pixels gives 2.5 to 5.
int32_t VVisualFocusRect::OnCommand(uint32_t id, int32_t) {
  if (id != kCommandZoom) return 0;
  VVisual* root = GetRoot();
  VRange time_range;
  VRange value_range;
  if (root != this) {
    root->GetProperty(kPropertyTimeRange, time_range);
    root->GetProperty(kPropertyValueRange, value_range);
  }
  const plat::Rect area = ComputeRect();
  // Guards the divisions by width and height. The band is dropped afterwards even when the area is
  // empty.
  if (area.width() > 0 && area.height() > 0) {
    const double x0 = time_range.GetMinimum();
    const double dx = time_range.GetMaximum() - x0;
    const double y0 = value_range.GetMinimum();
    const double dy = value_range.GetMaximum() - y0;
    VRange zoomed_time = time_range;
    zoomed_time.Set(x0 + double(focus_.left - area.left) / area.width() * dx,
                    x0 + double(focus_.right - area.left) / area.width() * dx);
    VRange zoomed_value = value_range;
    // Values are measured from the bottom edge because pixel rows grow downwards.
    zoomed_value.Set(y0 + double(area.bottom - focus_.top) / area.height() * dy,
                     y0 + double(area.bottom - focus_.bottom) / area.height() * dy);
    if (root != this) {
      root->SetProperty(kPropertyTimeRange, zoomed_time);
      root->SetProperty(kPropertyValueRange, zoomed_value);
    }
  }
  focus_ = {};
  return 1;
}

plat::Rect VVisualFocusRect::Draw(plat::gfx::DeviceContext& dc) {
  // The band lives only through cursor passes; a redraw in another state discards it, along with
  // the record of what was drawn.
  if (GetState() != kStateCursors) {
    focus_ = {};
    SetDrawnRect({});
    return {};
  }
  const plat::Rect shown = focus_.intersected(GetRect());
  if (!shown.is_empty()) dc.draw_focus_rect(shown);
  // The clipped rectangle is remembered, not the band itself, because Erase must invert exactly
  // the pixels drawn here.
  SetDrawnRect(shown);
  return shown;
}

// A focus rectangle is drawn by XOR, so drawing it again removes it. The returned rectangle is
// always empty, and so is the one GetDirtyRect passes on.
plat::Rect VVisualFocusRect::Erase(plat::gfx::DeviceContext& dc) {
  if (!GetDrawnRect().is_empty()) dc.draw_focus_rect(GetDrawnRect());
  SetDrawnRect({});
  return {};
}

// The band is not part of the record; only the version byte and the base record are written.
void VVisualFocusRect::Save(VObjectStreamer& stream) {
  stream.WriteByte(kCursorRecordVersion);
  VVisualCursor::Save(stream);
}

void VVisualFocusRect::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kCursorRecordVersion) stream.FailUnknownVersion(version);
  VVisualCursor::Load(stream);
}
