#pragma once
// A pen: how lines and the outlines of figures are drawn. A value; selecting it into a device
// context copies it. Style bits keep the system's numbers.

#include <cstdint>

#include "platform/base/Color.h"

namespace plat::gfx {

namespace pen_style {
constexpr uint32_t Solid = 0;
constexpr uint32_t Dash = 1;        // 18 on, 6 off
constexpr uint32_t Dot = 2;         // 3 on, 3 off
constexpr uint32_t DashDot = 3;     // 9 on, 6 off, 3 on, 6 off
constexpr uint32_t DashDotDot = 4;  // 9 on, 3 off, 3 on, 3 off, 3 on, 3 off
constexpr uint32_t Null = 5;
constexpr uint32_t InsideFrame = 6;  // a wide pen's outline kept inside the figure's box
constexpr uint32_t UserStyle = 7;
constexpr uint32_t Alternate = 8;  // every other pixel
constexpr uint32_t StyleMask = 0x0000000F;
constexpr uint32_t EndCapRound = 0x00000000;
constexpr uint32_t EndCapSquare = 0x00000100;
constexpr uint32_t EndCapFlat = 0x00000200;
constexpr uint32_t EndCapMask = 0x00000F00;
constexpr uint32_t JoinRound = 0x00000000;
constexpr uint32_t JoinBevel = 0x00001000;
constexpr uint32_t JoinMiter = 0x00002000;
constexpr uint32_t JoinMask = 0x0000F000;
constexpr uint32_t Cosmetic = 0x00000000;
constexpr uint32_t Geometric = 0x00010000;
constexpr uint32_t TypeMask = 0x000F0000;
}  // namespace pen_style

struct Pen {
  uint32_t style = pen_style::Solid;
  int32_t width = 1;  // logical units; 0 means one pixel
  Color color = 0;

  static constexpr Pen solid(Color c, int32_t w = 1) { return {pen_style::Solid, w, c}; }
  static constexpr Pen null() { return {pen_style::Null, 1, 0}; }

  constexpr uint32_t base_style() const { return style & pen_style::StyleMask; }
  constexpr uint32_t end_cap() const { return style & pen_style::EndCapMask; }
  constexpr uint32_t join() const { return style & pen_style::JoinMask; }
  constexpr bool is_null() const { return base_style() == pen_style::Null; }
  constexpr bool operator==(const Pen&) const = default;
};

}  // namespace plat::gfx
