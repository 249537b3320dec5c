/*
 * Turns plain dialog tables into DialogTemplate objects that own their strings and controls, and
 * scales dialog-unit rectangles to pixels. from_entry keeps the controls in table order, which
 * decides the match when find_control meets a repeated id. The pointer find_control returns points
 * into the controls vector, so adding controls can invalidate it.
 */
#include "platform/res/DialogTemplate.h"

#include <cstdlib>
#include <utility>

#include "platform/res/WindowStyles.h"

namespace plat::res {

namespace {
// a * b / c rounded half away from zero, in 64 bits so that no product overflows.
int32_t mul_div(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  const int64_t p = static_cast<int64_t>(a) * b;
  const int64_t half = std::llabs(c) / 2;
  // Divides magnitudes and restores the sign afterwards, so halves round outward both ways: for -7
  // * 6 / 4, (42 + 2) / 4 gives 11, hence -11.
  const int64_t q = (p >= 0) == (c > 0) ? (std::llabs(p) + half) / std::llabs(c)
                                        : -((std::llabs(p) + half) / std::llabs(c));
  return static_cast<int32_t>(q);
}
}  // namespace

DialogTemplate DialogTemplate::from_entry(uint32_t id, const DialogEntry& e) {
  DialogTemplate t;
  t.id = id;
  t.style = e.style;
  t.ex_style = e.ex_style;
  t.rect = Rect::from_origin({e.x, e.y}, {e.cx, e.cy});
  // A std::string must not be built from a null pointer, so a null caption becomes empty.
  t.caption = e.caption ? e.caption : "";
  t.font = {e.font_size, e.font_face ? e.font_face : ""};
  t.menu_id = e.menu_id;
  t.controls.reserve(e.controls.size());
  for (const DialogControlEntry& c : e.controls) {
    t.controls.push_back({c.class_name ? c.class_name : "", c.text ? c.text : "", c.id, c.style,
                          c.ex_style, Rect::from_origin({c.x, c.y}, {c.cx, c.cy})});
  }
  return t;
}

const DialogControl* DialogTemplate::find_control(int32_t control_id) const {
  for (const DialogControl& c : controls) {
    if (c.id == control_id) return &c;
  }
  return nullptr;
}

DialogControl child_control(const char* class_name, std::string text, int32_t id,
                            uint32_t control_style, Rect units) {
  DialogControl c;
  c.class_name = class_name;
  c.text = std::move(text);
  c.id = id;
  c.style = control_style | style::kChild | style::kVisible;
  c.rect = units;
  return c;
}

Rect dialog_units_to_pixels(const Rect& u, Size base) {
  // Scales edges rather than sizes, so controls that share an edge in units still share it in
  // pixels.
  return {mul_div(u.left, base.cx, 4), mul_div(u.top, base.cy, 8), mul_div(u.right, base.cx, 4),
          mul_div(u.bottom, base.cy, 8)};
}

}  // namespace plat::res
