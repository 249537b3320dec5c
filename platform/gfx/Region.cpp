/*
 * Builds pixel sets from rectangles, polygons, ellipses and rounded rectangles, then combines,
 * moves and queries them. Polygons become edges that are scan-converted row by row, ellipses give
 * one span per row directly, and rounded rectangles are unions of rectangles and ellipses. Apart
 * from the single-rectangle constructor, new bands pass through append_band(), which must receive
 * them top to bottom, drops empty ones and merges equal neighbours. Comparison, kind() and the
 * early exits of contains() depend on that form.
 */
#include "platform/gfx/Region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plat::gfx {

namespace {

using Spans = std::vector<Region::Span>;

// Decides one elementary cell from its membership in the two operands. Diff is the one operation
// for which their order matters; Copy ignores b.
bool op_keeps(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::And:
      return a && b;
    case RegionOp::Or:
      return a || b;
    case RegionOp::Xor:
      return a != b;
    case RegionOp::Diff:
      return a && !b;
    case RegionOp::Copy:
      return a;
  }
  return false;
}

// Cuts the line at each span end of either operand; between two neighbouring cuts membership
// cannot change, so one test decides the whole piece. With a = {0,10}, b = {4,6} and Diff the cuts
// are 0, 4, 6, 10: the middle piece is dropped and {0,4}, {6,10} remain. Both inputs must be
// sorted and disjoint, because ia and ib only move forward.
Spans combine_spans(const Spans& a, const Spans& b, RegionOp op) {
  std::vector<int32_t> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (const auto& s : a) {
    xs.push_back(s.left);
    xs.push_back(s.right);
  }
  for (const auto& s : b) {
    xs.push_back(s.left);
    xs.push_back(s.right);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int32_t x0 = xs[i], x1 = xs[i + 1];
    while (ia < a.size() && a[ia].right <= x0) ++ia;
    while (ib < b.size() && b[ib].right <= x0) ++ib;
    bool in_a = ia < a.size() && a[ia].left <= x0;
    bool in_b = ib < b.size() && b[ib].left <= x0;
    if (!op_keeps(op, in_a, in_b)) continue;
    // Pieces that touch are joined again; otherwise equal pixel sets could end up with different
    // span lists.
    if (!out.empty() && out.back().right == x0) {
      out.back().right = x1;
    } else {
      out.push_back({x0, x1});
    }
  }
  return out;
}

// Extends the last band instead of adding one when the new band starts where it ends and has the
// same spans. A gap between bands is expressed by leaving the rows out, so a band without spans is
// never stored.
void append_band(std::vector<Region::Band>& bands, int32_t top, int32_t bottom, Spans spans) {
  if (spans.empty() || bottom <= top) return;
  if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
    bands.back().bottom = bottom;
    return;
  }
  bands.push_back({top, bottom, std::move(spans)});
}

// A polygon side with its original end points; dir is 1 when it runs down the rows and -1 when it
// runs up, for the winding count.
struct Edge {
  double x0, y0, x1, y1;
  int dir;
};

// Scan-converts edges, sampling each row and column at the pixel centre, over the rows and
// columns of `limit` only: edges far beyond it keep their slopes but cost nothing.
Region scan_edges(const std::vector<Edge>& edges, FillMode mode, const Rect& limit) {
  struct Active {
    int32_t first_row, end_row;
    double x_at_y0, y0, slope;
    int dir;
  };
  std::vector<Active> all;
  all.reserve(edges.size());
  for (const auto& e : edges) {
    double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
    // A row belongs to the edge when its centre lies from lo up to but not including hi: an edge
    // from 2 to 5 gives ceil(1.5) = 2 and ceil(4.5) = 5, so rows 2, 3 and 4. The half-open range
    // counts a vertex shared by two downward edges once. Clamping happens while the values are
    // still double, before the casts.
    double first = std::ceil(lo - 0.5), end = std::ceil(hi - 0.5);
    first = std::max(first, double(limit.top));
    end = std::min(end, double(limit.bottom));
    if (end <= first) continue;
    all.push_back({static_cast<int32_t>(first), static_cast<int32_t>(end), e.x0, e.y0,
                   (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
  }
  if (all.empty()) return {};
  // Sorted by first row, the edges can be taken up by one forward cursor. The active list points
  // into this vector, so it must not change from here on.
  std::sort(all.begin(), all.end(),
            [](const Active& a, const Active& b) { return a.first_row < b.first_row; });
  std::vector<Region::Band> bands;
  std::vector<const Active*> active;
  std::vector<std::pair<double, int>> xs;
  size_t next = 0;
  int32_t y = all.front().first_row;
  while (next < all.size() || !active.empty()) {
    // With nothing active, jumps over the empty rows to the next edge, as between two polygons far
    // apart.
    if (active.empty() && next < all.size()) y = std::max(y, all[next].first_row);
    while (next < all.size() && all[next].first_row <= y) active.push_back(&all[next++]);
    std::erase_if(active, [y](const Active* a) { return a->end_row <= y; });
    if (active.empty()) continue;
    double yc = y + 0.5;
    xs.clear();
    for (const Active* a : active) xs.emplace_back(a->x_at_y0 + (yc - a->y0) * a->slope, a->dir);
    std::sort(xs.begin(), xs.end());
    Spans spans;
    auto add = [&](double xa, double xb) {
      // Applies the centre rule to columns too: crossings at 2.5 and 5.5 fill pixels 2 to 4. The
      // crossings are first pulled to within a pixel of the limit on their outer side, which keeps
      // the rounding from shifting the cut made below.
      xa = std::max(xa, double(limit.left) - 1.0);
      xb = std::min(xb, double(limit.right) + 1.0);
      int32_t l = static_cast<int32_t>(std::ceil(xa - 0.5));
      int32_t r = static_cast<int32_t>(std::ceil(xb - 0.5));
      l = std::max(l, limit.left);
      r = std::min(r, limit.right);
      if (r <= l) return;
      // Crossings arrive sorted, so a new span can only touch or overlap the last one; joining
      // them keeps the list disjoint.
      if (!spans.empty() && spans.back().right >= l) {
        spans.back().right = std::max(spans.back().right, r);
      } else {
        spans.push_back({l, r});
      }
    };
    if (mode == FillMode::Alternate) {
      // Even-odd rule: the pixels between the first and second crossing are inside, those between
      // the second and third outside, and so on.
      for (size_t i = 0; i + 1 < xs.size(); i += 2) add(xs[i].first, xs[i + 1].first);
    } else {
      int winding = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        // The running sum of directions tells how often the outline wraps the stretch up to the
        // next crossing. Two nested outlines running the same way give 1, 2, 1, so the inner one
        // is filled as well.
        winding += xs[i].second;
        if (winding != 0) add(xs[i].first, xs[i + 1].first);
      }
    }
    append_band(bands, y, y + 1, std::move(spans));
    ++y;
  }
  return Region::from_bands(std::move(bands));
}

void add_polygon_edges(std::vector<Edge>& edges, std::span<const Point> pts) {
  size_t n = pts.size();
  if (n < 3) return;
  for (size_t i = 0; i < n; ++i) {
    // The modulo joins the last point back to the first. Level sides are skipped: they cross no
    // row centre line in a single point, and their slope would divide by zero.
    Point a = pts[i], b = pts[(i + 1) % n];
    if (a.y == b.y) continue;
    edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), a.y < b.y ? 1 : -1});
  }
}

}  // namespace

Region::Region(const Rect& r) {
  if (!r.is_empty()) bands_.push_back({r.top, r.bottom, {{r.left, r.right}}});
}

Region Region::from_bands(std::vector<Band> bands) {
  Region out;
  // Passing the bands through append_band() brings a caller's list into the merged form, whatever
  // empty or splittable bands it holds.
  for (auto& b : bands) append_band(out.bands_, b.top, b.bottom, std::move(b.spans));
  return out;
}

Region Region::from_polygon(std::span<const Point> points, FillMode mode, const Rect& limit) {
  std::vector<Edge> edges;
  add_polygon_edges(edges, points);
  return scan_edges(edges, mode, limit);
}

Region Region::from_polygons(std::span<const Point> points, std::span<const int32_t> counts,
                             FillMode mode, const Rect& limit) {
  // The edges of the polygons share one list, so the fill rule sees them together: under
  // Alternate, a polygon inside another cuts a hole.
  std::vector<Edge> edges;
  size_t at = 0;
  for (int32_t c : counts) {
    // A negative count, or one that asks for more points than are left, ends the list; the
    // polygons before it are still filled.
    if (c < 0 || at + static_cast<size_t>(c) > points.size()) break;
    add_polygon_edges(edges, points.subspan(at, static_cast<size_t>(c)));
    at += static_cast<size_t>(c);
  }
  return scan_edges(edges, mode, limit);
}

Region Region::from_ellipse(const Rect& r0, const Rect& limit) {
  Rect r = r0.normalized();
  if (r.is_empty()) return {};
  // The ellipse through the centres of the box's outer pixels, so that a box of w x h pixels
  // gives a figure touching all four sides.
  double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
  // Half axes are half the box's width and height, measured from a centre in pixel indices. For a
  // 4 x 4 box at 0,0 the centre is 1.5 and a = 2; row 0 gives half = 1.32, so columns 1 and 2, and
  // row 1 gives all four.
  double a = (r.width() - 1) / 2.0 + 0.5, b = (r.height() - 1) / 2.0 + 0.5;
  std::vector<Band> bands;
  int32_t first = std::max(r.top, limit.top), end = std::min(r.bottom, limit.bottom);
  for (int32_t y = first; y < end; ++y) {
    double dy = (y - cy) / b;
    double q = 1.0 - dy * dy;
    if (q < 0) continue;
    double half = a * std::sqrt(q);
    // The small tolerance keeps a column whose centre falls exactly on the curve from being lost
    // to rounding.
    int32_t l = static_cast<int32_t>(std::ceil(cx - half - 1e-9));
    int32_t rr = static_cast<int32_t>(std::floor(cx + half + 1e-9)) + 1;
    l = std::max({l, r.left, limit.left});
    rr = std::min({rr, r.right, limit.right});
    if (rr > l) append_band(bands, y, y + 1, {{l, rr}});
  }
  return from_bands(std::move(bands));
}

Region Region::from_round_rect(const Rect& r0, Size corner, const Rect& limit) {
  Rect box = r0.normalized();
  int32_t cw = std::min(std::abs(corner.cx), box.width());
  int32_t ch = std::min(std::abs(corner.cy), box.height());
  // A corner under two pixels in either direction has no curve to draw, so the plain rectangle is
  // the answer.
  if (cw < 2 || ch < 2) return Region(box.intersected(limit));
  // A full-height slab and a full-width slab form a cross, and four ellipses fill its corners. For
  // a 20 x 10 box with a 6 x 4 corner, the slabs cover columns 3 to 16 and rows 2 to 7.
  Region r(Rect{box.left + cw / 2, box.top, box.right - cw / 2, box.bottom}.intersected(limit));
  r.unite(
      Region(Rect{box.left, box.top + ch / 2, box.right, box.bottom - ch / 2}.intersected(limit)));
  r.unite(from_ellipse({box.left, box.top, box.left + cw, box.top + ch}, limit));
  r.unite(from_ellipse({box.right - cw, box.top, box.right, box.top + ch}, limit));
  r.unite(from_ellipse({box.left, box.bottom - ch, box.left + cw, box.bottom}, limit));
  r.unite(from_ellipse({box.right - cw, box.bottom - ch, box.right, box.bottom}, limit));
  return r;
}

RegionKind Region::kind() const {
  if (bands_.empty()) return RegionKind::Null;
  return (bands_.size() == 1 && bands_[0].spans.size() == 1) ? RegionKind::Simple
                                                             : RegionKind::Complex;
}

Rect Region::bounding_rect() const {
  if (bands_.empty()) return {};
  // Starts from inverted extremes so that the first band sets both sides. Only the outer spans of
  // a band matter, since spans are sorted.
  Rect r{std::numeric_limits<int32_t>::max(), bands_.front().top,
         std::numeric_limits<int32_t>::min(), bands_.back().bottom};
  for (const auto& b : bands_) {
    r.left = std::min(r.left, b.spans.front().left);
    r.right = std::max(r.right, b.spans.back().right);
  }
  return r;
}

bool Region::contains(Point p) const {
  for (const auto& b : bands_) {
    // Bands run downwards, so a band starting below the point means the point lies in a gap.
    if (p.y < b.top) return false;
    if (p.y >= b.bottom) continue;
    for (const auto& s : b.spans) {
      if (p.x >= s.left && p.x < s.right) return true;
    }
    return false;
  }
  return false;
}

bool Region::intersects(const Rect& r) const { return !intersected(Region(r)).is_empty(); }

size_t Region::rect_count() const {
  size_t n = 0;
  for (const auto& b : bands_) n += b.spans.size();
  return n;
}

void Region::for_each_rect(const std::function<IterationDecision(const Rect&)>& fn) const {
  for (const auto& b : bands_) {
    for (const auto& s : b.spans) {
      if (fn(Rect{s.left, b.top, s.right, b.bottom}) == IterationDecision::Break) return;
    }
  }
}

// Does for rows what combine_spans() does for columns: cuts at each band edge of both regions and
// joins the spans of each strip. Uniting rows 0 to 10 with a smaller rectangle inside them at rows
// 3 to 5 makes three strips with equal spans, which append_band() turns back into one band.
Region Region::combined(const Region& other, RegionOp op) const {
  if (op == RegionOp::Copy) return *this;
  std::vector<int32_t> ys;
  for (const auto& b : bands_) {
    ys.push_back(b.top);
    ys.push_back(b.bottom);
  }
  for (const auto& b : other.bands_) {
    ys.push_back(b.top);
    ys.push_back(b.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // A lasting empty list lets sa and sb be references, without copying spans for each strip.
  static const Spans kNone;
  std::vector<Band> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int32_t y0 = ys[i], y1 = ys[i + 1];
    while (ia < bands_.size() && bands_[ia].bottom <= y0) ++ia;
    while (ib < other.bands_.size() && other.bands_[ib].bottom <= y0) ++ib;
    const Spans& sa = (ia < bands_.size() && bands_[ia].top <= y0) ? bands_[ia].spans : kNone;
    const Spans& sb =
        (ib < other.bands_.size() && other.bands_[ib].top <= y0) ? other.bands_[ib].spans : kNone;
    if (sa.empty() && sb.empty()) continue;
    append_band(out, y0, y1, combine_spans(sa, sb, op));
  }
  Region r;
  r.bands_ = std::move(out);
  return r;
}

Region Region::translated(int32_t dx, int32_t dy) const {
  Region r = *this;
  r.translate_by(dx, dy);
  return r;
}

void Region::translate_by(int32_t dx, int32_t dy) {
  for (auto& b : bands_) {
    b.top += dy;
    b.bottom += dy;
    for (auto& s : b.spans) {
      s.left += dx;
      s.right += dx;
    }
  }
}

// Corners are normalized because fn may flip an axis. The rectangles are united one at a time,
// since mapping can change their order or make them overlap; one that shrinks to no area
// disappears.
Region Region::mapped(const std::function<Point(Point)>& fn) const {
  Region out;
  for_each_rect([&](const Rect& r) {
    Point a = fn(r.top_left()), b = fn(r.bottom_right());
    out.unite(Region(Rect{a.x, a.y, b.x, b.y}.normalized()));
    return IterationDecision::Continue;
  });
  return out;
}

}  // namespace plat::gfx
