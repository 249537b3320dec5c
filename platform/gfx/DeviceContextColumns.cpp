// Lines through points that never step left (a graph's traces), drawn with a wide pen column by
// column: the one-pixel line through the points is gathered as one run of rows per column, grown
// by the pen's round tip, and each column's run is painted once. Where a trace holds many points
// per column this touches each pixel once instead of building a stroke for every segment.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Raster.h"

namespace plat::gfx {

using detail::Raster;

namespace {

// The rows [top, bottom] of one column; empty while top > bottom.
struct ColumnRun {
  int64_t top = std::numeric_limits<int64_t>::max();
  int64_t bottom = std::numeric_limits<int64_t>::min();
  void add(int64_t a, int64_t b) {
    top = std::min(top, std::min(a, b));
    bottom = std::max(bottom, std::max(a, b));
  }
  bool empty() const { return top > bottom; }
};

// The pen's tip as the rows each of its `width` columns covers, offsets from the pixel the tip
// is centred on: the pixels whose centres lie within half the width of the tip's centre (between
// two pixels for an even width). A horizontal line comes out `width` rows high, a vertical one
// `width` columns wide, as the segment strokes have them.
struct Tip {
  int32_t first = 0;  // offset of the leftmost column (and of the top row)
  std::vector<int32_t> up;
  std::vector<int32_t> down;

  explicit Tip(int32_t width) : first(-(width / 2)), up(width, 0), down(width, 0) {
    const double centre = first + (width - 1) / 2.0;
    const double r2 = (width / 2.0) * (width / 2.0);
    for (int32_t k = 0; k < width; ++k) {
      const double dx = first + k - centre;
      bool any = false;
      for (int32_t j = 0; j < width; ++j) {
        const double dy = first + j - centre;
        if (dx * dx + dy * dy > r2) continue;
        if (!any) up[k] = first + j;
        down[k] = first + j;
        any = true;
      }
    }
  }
};

bool steps_forward(const std::vector<Point>& pts) {
  for (size_t i = 1; i < pts.size(); ++i) {
    if (pts[i].x < pts[i - 1].x) return false;
  }
  return true;
}

Rect bounds_with_pad(std::span<const Point> pts, int32_t pad) {
  if (pts.empty()) return {};
  Rect r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
  for (Point p : pts) r = r.united({p.x, p.y, p.x + 1, p.y + 1});
  return r.inflated(pad, pad);
}

}  // namespace

void DeviceContext::polyline_columns(std::span<const Point> points) {
  auto pts = to_device(points);
  const int32_t width = std::max(device_width(state_.pen.width), 1);
  // The copy of the points and their bounds are made only for a recording.
  if (recording_ &&
      record([pts](DeviceContext& dc) { dc.polyline_columns(pts); }, bounds_with_pad(pts, width)))
    return;
  if (width == 1 || !steps_forward(pts)) {
    stroke_polyline(pts, false);
    return;
  }
  stroke_columns(pts, width);
}

void DeviceContext::stroke_columns(const std::vector<Point>& pts, int32_t width) {
  if (state_.pen.is_null() || pts.size() < 2 || recording_ || !state_.bitmap) return;
  const Region& clip = effective_clip();
  if (clip.is_empty()) return;
  Bitmap& bm = *state_.bitmap;
  Raster raster(bm, clip);
  const Rect cb = raster.bounds();
  const Tip tip(width);
  const int64_t last_offset = tip.first + width - 1;

  // The columns of the one-pixel line that reach the clip once grown by the tip.
  const int64_t c0 = std::max<int64_t>(pts.front().x, int64_t{cb.left} - last_offset);
  const int64_t c1 = std::min<int64_t>(pts.back().x, int64_t{cb.right} - 1 - tip.first);
  if (c0 > c1) return;
  std::vector<ColumnRun> line(static_cast<size_t>(c1 - c0 + 1));
  const auto run = [&](int64_t x) -> ColumnRun& { return line[static_cast<size_t>(x - c0)]; };
  // The row the segment passes at the column boundary x, rounded half up.
  const auto row_at = [](const Point& a, const Point& b, double x) {
    const double dy = static_cast<double>(b.y) - a.y;
    const double y = a.y + dy * (x - a.x) / (static_cast<double>(b.x) - a.x);
    return static_cast<int64_t>(std::floor(y + 0.5));
  };
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Point& a = pts[i];
    const Point& b = pts[i + 1];
    if (b.x < c0 || a.x > c1) continue;
    if (a.x == b.x) {
      run(a.x).add(a.y, b.y);
      continue;
    }
    // Each column takes the rows the segment passes between its two edges (the segment's ends
    // at its first and last column), so the runs of neighbouring columns meet.
    const int64_t from = std::max<int64_t>(a.x, c0);
    const int64_t to = std::min<int64_t>(b.x, c1);
    int64_t left = from == a.x ? a.y : row_at(a, b, static_cast<double>(from) - 0.5);
    for (int64_t x = from; x <= to; ++x) {
      const int64_t right = x == b.x ? b.y : row_at(a, b, static_cast<double>(x) + 0.5);
      run(x).add(left, right);
      left = right;
    }
  }

  const uint32_t c = bm.storable(state_.pen.color);
  const Rop2 op = state_.rop2;
  const bool simple = raster.simple();
  const int64_t x_first = std::max<int64_t>(cb.left, c0 + tip.first);
  const int64_t x_last = std::min<int64_t>(cb.right - 1, c1 + last_offset);
  for (int64_t x = x_first; x <= x_last; ++x) {
    int64_t top = std::numeric_limits<int64_t>::max();
    int64_t bottom = std::numeric_limits<int64_t>::min();
    for (int32_t k = 0; k < width; ++k) {
      const int64_t source = x - (tip.first + k);
      if (source < c0 || source > c1) continue;
      const ColumnRun& r = run(source);
      if (r.empty()) continue;
      top = std::min(top, r.top + tip.up[static_cast<size_t>(k)]);
      bottom = std::max(bottom, r.bottom + tip.down[static_cast<size_t>(k)]);
    }
    top = std::max<int64_t>(top, cb.top);
    bottom = std::min<int64_t>(bottom, int64_t{cb.bottom} - 1);
    const int32_t column = static_cast<int32_t>(x);
    for (int64_t y = top; y <= bottom; ++y) {
      const int32_t row = static_cast<int32_t>(y);
      if (simple) {
        uint32_t& d = bm.scanline(row)[column];
        d = op == Rop2::CopyPen ? c : apply_rop2(op, c, d) & 0xFFFFFFu;
        continue;
      }
      raster.span(row, column, column + 1, [&](uint32_t* pixels, int32_t a, int32_t, int32_t) {
        uint32_t& d = pixels[a];
        d = op == Rop2::CopyPen ? c : apply_rop2(op, c, d) & 0xFFFFFFu;
      });
    }
  }
}

}  // namespace plat::gfx
