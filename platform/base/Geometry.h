#pragma once
// Integer points, sizes and rectangles of the drawing and window code. A rectangle holds its
// left, top, right and bottom edges; right and bottom are exclusive, so a rectangle from (1,1)
// to (3,3) covers a 2x2 block of pixels.

#include <algorithm>
#include <cstdint>

namespace plat {

struct Point {
  int32_t x = 0;
  int32_t y = 0;

  constexpr Point() = default;
  constexpr Point(int32_t x_, int32_t y_) : x(x_), y(y_) {}

  constexpr Point translated(int32_t dx, int32_t dy) const { return {x + dx, y + dy}; }
  constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
  constexpr bool operator==(const Point&) const = default;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;

  constexpr Size() = default;
  constexpr Size(int32_t cx_, int32_t cy_) : cx(cx_), cy(cy_) {}
  constexpr bool operator==(const Size&) const = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr Rect() = default;
  constexpr Rect(int32_t l, int32_t t, int32_t r, int32_t b)
      : left(l), top(t), right(r), bottom(b) {}
  static constexpr Rect from_origin(Point p, Size s) { return {p.x, p.y, p.x + s.cx, p.y + s.cy}; }

  constexpr int32_t width() const { return right - left; }
  constexpr int32_t height() const { return bottom - top; }
  constexpr Size size() const { return {width(), height()}; }
  constexpr Point top_left() const { return {left, top}; }
  constexpr Point bottom_right() const { return {right, bottom}; }
  constexpr Point center() const { return {(left + right) / 2, (top + bottom) / 2}; }

  // Empty when it covers no pixel (zero or negative width or height).
  constexpr bool is_empty() const { return right <= left || bottom <= top; }
  constexpr bool contains(Point p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  constexpr bool contains(const Rect& r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  constexpr bool intersects(const Rect& r) const { return !intersected(r).is_empty(); }

  // Orders the edges so that left <= right and top <= bottom.
  constexpr Rect normalized() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
  }
  // The common part, or an empty rectangle at the origin when there is none.
  constexpr Rect intersected(const Rect& r) const {
    Rect out{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
             std::min(bottom, r.bottom)};
    return out.is_empty() ? Rect{} : out;
  }
  // The smallest rectangle holding both; an empty rectangle adds nothing.
  constexpr Rect united(const Rect& r) const {
    if (r.is_empty()) return *this;
    if (is_empty()) return r;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
            std::max(bottom, r.bottom)};
  }
  constexpr Rect translated(int32_t dx, int32_t dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  constexpr Rect inflated(int32_t dx, int32_t dy) const {
    return {left - dx, top - dy, right + dx, bottom + dy};
  }

  constexpr void translate_by(int32_t dx, int32_t dy) { *this = translated(dx, dy); }
  constexpr void inflate_by(int32_t dx, int32_t dy) { *this = inflated(dx, dy); }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace plat
