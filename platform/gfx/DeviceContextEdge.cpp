// Bevelled edges: the two-line frames of buttons, panes and tabs in the system colours.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"

namespace plat::gfx {

namespace {

// One ring of a bevel: its top/left and bottom/right colours.
void edge_ring(DeviceContext& dc, const Rect& r, uint32_t sides, Color lt, Color rb) {
  // A ring can be empty once the outer ring has used up the space: a 1 by 1 box shrunk on four
  // sides ends with its right edge left of its left edge. Without this test the bars would land
  // outside the box.
  if (r.is_empty()) return;
  if (sides & edge_side::Top) dc.fill_solid_rect({r.left, r.top, r.right, r.top + 1}, lt);
  if (sides & edge_side::Left) dc.fill_solid_rect({r.left, r.top, r.left + 1, r.bottom}, lt);
  // Bottom and right go last, so the top right and bottom left corner pixels take the `rb` colour.
  if (sides & edge_side::Bottom) dc.fill_solid_rect({r.left, r.bottom - 1, r.right, r.bottom}, rb);
  if (sides & edge_side::Right) dc.fill_solid_rect({r.right - 1, r.top, r.right, r.bottom}, rb);
}

}  // namespace

// Splits `kind` into an outer and an inner ring, picks their colours, then paints from the outside
// in. `r` may be given with swapped corners and is written back only for Adjust.
bool DeviceContext::draw_edge(Rect& r, uint32_t kind, uint32_t sides) {
  Rect box = r.normalized();
  uint32_t outer = kind & (edge::RaisedOuter | edge::SunkenOuter);
  uint32_t inner = kind & (edge::RaisedInner | edge::SunkenInner);
  Color olt = 0, orb = 0, ilt = 0, irb = 0;
  // Mono wins over Flat, and both ignore `kind` and Soft. The same colour on both halves leaves a
  // plain frame without relief.
  if (sides & edge_side::Mono) {
    olt = orb = system_color(sys_color::WindowFrame);
    ilt = irb = system_color(sys_color::Window);
  } else if (sides & edge_side::Flat) {
    olt = orb = system_color(sys_color::BtnShadow);
    ilt = irb = system_color(sys_color::BtnFace);
  } else {
    // Soft swaps the top/left colours between the two rings and leaves the bottom/right ones as
    // they are.
    bool soft = (sides & edge_side::Soft) != 0;
    if (outer == edge::RaisedOuter) {
      olt = system_color(soft ? sys_color::BtnHighlight : sys_color::Light3d);
      orb = system_color(sys_color::DkShadow3d);
    } else if (outer == edge::SunkenOuter) {
      olt = system_color(soft ? sys_color::DkShadow3d : sys_color::BtnShadow);
      orb = system_color(sys_color::BtnHighlight);
    }
    if (inner == edge::RaisedInner) {
      ilt = system_color(soft ? sys_color::Light3d : sys_color::BtnHighlight);
      irb = system_color(sys_color::BtnShadow);
    } else if (inner == edge::SunkenInner) {
      ilt = system_color(soft ? sys_color::BtnShadow : sys_color::DkShadow3d);
      irb = system_color(sys_color::Light3d);
    }
  }
  // A side that isn't drawn isn't moved either, so the inner ring and the middle reach the box's
  // own border there.
  auto shrink = [&](Rect& b) {
    if (sides & edge_side::Left) ++b.left;
    if (sides & edge_side::Top) ++b.top;
    if (sides & edge_side::Right) --b.right;
    if (sides & edge_side::Bottom) --b.bottom;
  };
  Rect inside = box;
  bool flat_or_mono = (sides & (edge_side::Flat | edge_side::Mono)) != 0;
  // Flat and Mono draw both rings even when `kind` has no bits set.
  if (outer || flat_or_mono) {
    edge_ring(*this, inside, sides, olt, orb);
    shrink(inside);
  }
  if (inner || flat_or_mono) {
    edge_ring(*this, inside, sides, ilt, irb);
    shrink(inside);
  }
  if (sides & edge_side::Middle) {
    fill_solid_rect(
        inside, system_color((sides & edge_side::Mono) ? sys_color::Window : sys_color::BtnFace));
  }
  // With both rings on four sides, a box from 0 to 10 leaves 2 to 8 for the caller's content.
  if (sides & edge_side::Adjust) r = inside;
  return true;
}

}  // namespace plat::gfx
