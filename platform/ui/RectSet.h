#pragma once
// A set of pixels made of disjoint rectangles: the update region of a window. Adding a rectangle
// adds only the pixels not yet in the set, so the set never counts a pixel twice and its
// bounding box is the union of everything added.
//
// A value type; any thread may use its own copy.

#include <cstddef>
#include <vector>

#include "platform/base/Geometry.h"

namespace plat::ui {

class RectSet {
 public:
  RectSet() = default;
  explicit RectSet(const Rect& r) { add(r); }

  bool is_empty() const { return rects_.empty(); }
  size_t rect_count() const { return rects_.size(); }
  const std::vector<Rect>& rects() const { return rects_; }
  Rect bounding_rect() const;
  bool contains(Point p) const;
  bool intersects(const Rect& r) const;

  void add(const Rect& r);
  void add(const RectSet& other);
  void subtract(const Rect& r);
  void intersect(const Rect& r);
  void translate_by(int32_t dx, int32_t dy);
  void clear() { rects_.clear(); }

  RectSet intersected(const Rect& r) const;
  RectSet translated(int32_t dx, int32_t dy) const;
  // The number of pixels covered.
  long long area() const;

  bool operator==(const RectSet& other) const;

 private:
  std::vector<Rect> rects_;
};

}  // namespace plat::ui
