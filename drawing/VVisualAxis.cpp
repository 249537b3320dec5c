/*
 * Paints a line with a filled arrow head at one end, and saves and loads itself as a versioned
 * area record. The direction given to the constructor settles which way the axis stretches, which
 * side Measure keeps thin and which way DrawArrow points. Draw paints only in a state other than
 * clean, and DrawArrow hands the device context back with the pen and brush it found.
 */
#include "drawing/VVisualAxis.h"

#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Pen.h"

VVisualAxis::VVisualAxis(int32_t vertical) {
  SetHorizontal(!vertical);
  SetStretch(vertical ? 0 : 1, vertical ? 1 : 0);
}

const std::string& VVisualAxis::GetClassCode() const {
  static const std::string code = "AXI";
  return code;
}

void VVisualAxis::SetProperty(int32_t code, const VType& value) {
  if (code != kPropertyAxisColour) return;
  SetColour(static_cast<uint32_t>(value.AsInt()));
  Invalidate(kStateContent);
}

void VVisualAxis::Measure(plat::gfx::DeviceContext&) {
  // The length comes from the stretch. With 0 across as well, the rectangle could stay empty, and
  // Draw skips an empty one.
  SetSize(IsHorizontal() ? plat::Size{0, 1} : plat::Size{1, 0});
}

plat::Rect VVisualAxis::DrawArrow(plat::gfx::DeviceContext& dc, const plat::Rect& rect,
                                  uint32_t colour) {
  const plat::gfx::Pen pen = plat::gfx::Pen::solid(colour);
  const plat::gfx::Brush brush = plat::gfx::Brush::solid(colour);
  const plat::gfx::Pen previous_pen = dc.select_pen(pen);
  const plat::gfx::Brush previous_brush = dc.select_brush(brush);
  plat::Rect covered;
  if (IsHorizontal()) {
    dc.move_to({rect.left, rect.top});
    dc.line_to({rect.right, rect.top});
    // The head reaches 5 beyond the line on both sides: a line from x = 20 to 120 at y = 50 has
    // its tip at (120, 50) and corners at (110, 45) and (110, 55), so the answer spans y 45 to 55.
    const plat::Point head[] = {
        {rect.right, rect.top}, {rect.right - 10, rect.top - 5}, {rect.right - 10, rect.top + 5}};
    dc.polygon(head);
    covered = {rect.left, rect.top - 5, rect.right, rect.top + 5};
  } else {
    dc.move_to({rect.left, rect.bottom});
    dc.line_to({rect.left, rect.top});
    const plat::Point head[] = {
        {rect.left, rect.top}, {rect.left - 5, rect.top + 10}, {rect.left + 5, rect.top + 10}};
    dc.polygon(head);
    covered = {rect.left - 5, rect.top, rect.left + 5, rect.bottom};
  }
  dc.select_brush(previous_brush);
  dc.select_pen(previous_pen);
  return covered;
}

plat::Rect VVisualAxis::Draw(plat::gfx::DeviceContext& dc) {
  const plat::Rect rect = GetRect();
  if (GetState() == kStateClean || rect.is_empty()) return {};
  return DrawArrow(dc, rect, GetColour());
}

plat::Rect VVisualAxis::Erase(plat::gfx::DeviceContext& dc) {
  if (GetLastDrawn().is_empty()) return {};
  return DrawArrow(dc, GetLastDrawn(), dc.bk_color());
}

void VVisualAxis::Save(VObjectStreamer& stream) {
  stream.WriteByte(kAxisRecordVersion);
  VVisualArea::Save(stream);
}

void VVisualAxis::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kAxisRecordVersion) stream.FailUnknownVersion(version);
  VVisualArea::Load(stream);
}
