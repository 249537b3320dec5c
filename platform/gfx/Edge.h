/*
 * Defines two separate sets of bit flags that are combined with bitwise or. The first tells how
 * the outer and inner lines of a bevel look; the second picks its sides and options. Values repeat
 * across the sets (RaisedOuter and Left are both 1), so a flag has meaning only within its own
 * set.
 */
#pragma once
// Bevelled edges of buttons, panes and tabs (draw_edge), with the system's numbers.

#include <cstdint>

namespace plat::gfx {

namespace edge {
constexpr uint32_t RaisedOuter = 0x0001;
constexpr uint32_t SunkenOuter = 0x0002;
constexpr uint32_t RaisedInner = 0x0004;
constexpr uint32_t SunkenInner = 0x0008;
constexpr uint32_t Raised = RaisedOuter | RaisedInner;  // 5
constexpr uint32_t Sunken = SunkenOuter | SunkenInner;  // 10
constexpr uint32_t Etched = SunkenOuter | RaisedInner;  // 6
constexpr uint32_t Bump = RaisedOuter | SunkenInner;    // 9
}  // namespace edge

namespace edge_side {
constexpr uint32_t Left = 0x0001;
constexpr uint32_t Top = 0x0002;
constexpr uint32_t Right = 0x0004;
constexpr uint32_t Bottom = 0x0008;
constexpr uint32_t TopLeft = Top | Left;
constexpr uint32_t BottomRight = Bottom | Right;
constexpr uint32_t Rect = Left | Top | Right | Bottom;
// From here on the bits lie above those of Rect (15), so an option can be added to any choice of
// sides.
constexpr uint32_t Middle = 0x0800;
constexpr uint32_t Soft = 0x1000;
constexpr uint32_t Adjust = 0x2000;
constexpr uint32_t Flat = 0x4000;
constexpr uint32_t Mono = 0x8000;
}  // namespace edge_side

}  // namespace plat::gfx
