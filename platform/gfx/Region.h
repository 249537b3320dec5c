#pragma once
// A set of pixels made of rectangles: clipping areas, update areas and filled shapes. It is kept
// as horizontal bands, each a sorted list of disjoint spans, with neighbouring bands that have
// the same spans merged; so two regions covering the same pixels compare equal.
//
// A region is a value; copying it copies its bands.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/base/Geometry.h"

namespace plat::gfx {

// How combine() joins two regions (the system's numbers).
enum class RegionOp : int32_t { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };
// What a region is after an operation (the system's numbers).
enum class RegionKind : int32_t { Error = 0, Null = 1, Simple = 2, Complex = 3 };
// Which points of a self-overlapping polygon are inside (the system's numbers).
enum class FillMode : int32_t { Alternate = 1, Winding = 2 };

enum class IterationDecision { Continue, Break };

class Region {
 public:
  struct Span {
    int32_t left;
    int32_t right;
    bool operator==(const Span&) const = default;
  };
  struct Band {
    int32_t top;
    int32_t bottom;
    std::vector<Span> spans;
    bool operator==(const Band&) const = default;
  };

  // Shapes are cut to this area (or a smaller one given): no surface is larger, and a point far
  // outside (a value well beyond a graph's axis) must not cost a scan of billions of rows.
  static constexpr Rect kShapeLimit{-(1 << 16), -(1 << 16), 1 << 16, 1 << 16};

  Region() = default;
  explicit Region(const Rect& r);
  // The pixels whose centres lie inside the polygon (closed implicitly), within `limit`.
  static Region from_polygon(std::span<const Point> points, FillMode mode,
                             const Rect& limit = kShapeLimit);
  // Several polygons taken as one figure (counts give each polygon's number of points).
  static Region from_polygons(std::span<const Point> points, std::span<const int32_t> counts,
                              FillMode mode, const Rect& limit = kShapeLimit);
  // The pixels inside the ellipse bounded by r (right and bottom exclusive), within `limit`.
  static Region from_ellipse(const Rect& r, const Rect& limit = kShapeLimit);
  // A rectangle whose corners are quarters of a corner.cx x corner.cy ellipse.
  static Region from_round_rect(const Rect& r, Size corner, const Rect& limit = kShapeLimit);

  bool is_empty() const { return bands_.empty(); }
  RegionKind kind() const;
  Rect bounding_rect() const;
  bool contains(Point p) const;
  bool intersects(const Rect& r) const;
  size_t rect_count() const;
  const std::vector<Band>& bands() const { return bands_; }

  // Calls fn(rect) for each rectangle, top to bottom and left to right, until it says Break.
  void for_each_rect(const std::function<IterationDecision(const Rect&)>& fn) const;

  Region combined(const Region& other, RegionOp op) const;
  Region united(const Region& other) const { return combined(other, RegionOp::Or); }
  Region intersected(const Region& other) const { return combined(other, RegionOp::And); }
  Region subtracted(const Region& other) const { return combined(other, RegionOp::Diff); }
  Region xored(const Region& other) const { return combined(other, RegionOp::Xor); }
  Region translated(int32_t dx, int32_t dy) const;

  void translate_by(int32_t dx, int32_t dy);
  void unite(const Region& other) { *this = united(other); }
  void intersect(const Region& other) { *this = intersected(other); }
  void subtract(const Region& other) { *this = subtracted(other); }
  // Maps every edge through fn (used to scale a region between coordinate systems).
  Region mapped(const std::function<Point(Point)>& fn) const;

  bool operator==(const Region&) const = default;

  // Builds a region from bands given top to bottom; each band's spans sorted and disjoint.
  static Region from_bands(std::vector<Band> bands);

 private:
  std::vector<Band> bands_;
};

}  // namespace plat::gfx
