// A band between two lines (a graph's shaded deviation band), filled from its columns.
//
// The band's polygon is a lower line that never steps left followed by an upper line that comes
// back over the same columns. The centre line of a pixel column never passes through a point
// (points lie on whole columns), so in each column the inside is decided by the part of each line
// left of the column, which crosses a row as often as its two ends lie on either side of it, and
// by the one edge of each line that spans the column's centre. Those edges' crossings are
// computed with the very arithmetic of the polygon's scan conversion, so the pixels are the
// polygon's. Each column gives the rows where its inside starts and stops; these are sorted by
// row and the band is painted a row at a time, each pixel once, without a list of edges kept and
// sorted for every row.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Raster.h"

namespace plat::gfx {

using detail::BrushTile;
using detail::Raster;

namespace {

// True when the points are a lower line that never steps left and an upper line back over the
// same columns: point i and point 2n - 1 - i share their column.
bool is_two_line_band(std::span<const Point> pts) {
  const size_t count = pts.size();
  if (count < 4 || count % 2 != 0) return false;
  const size_t n = count / 2;
  for (size_t i = 0; i < n; ++i) {
    if (pts[i].x != pts[count - 1 - i].x) return false;
    if (i > 0 && pts[i].x < pts[i - 1].x) return false;
  }
  return true;
}

// The rows [first, end) in which the edge from a to b (in the polygon's order) crosses a row's
// centre at or left of the centre of `column`, within the rows [top, bottom). The edge spans the
// column's centre: one end lies left of it and the other right.
struct RowRange {
  int64_t first = 0;
  int64_t end = 0;
};

RowRange rows_left_of_column(Point a, Point b, int64_t column, int64_t top, int64_t bottom) {
  if (a.y == b.y) return {top, top};
  const int64_t first = std::max<int64_t>(std::min(a.y, b.y), top);
  const int64_t end = std::min<int64_t>(std::max(a.y, b.y), bottom);
  if (first >= end) return {top, top};
  // As the scan conversion has it: the crossing at the row's centre from the edge's first point
  // and its slope, and the pixels from ceil(x - 0.5) on (at or before the column exactly where
  // x - 0.5 is at most the column's number).
  const double x0 = static_cast<double>(a.x);
  const double y0 = static_cast<double>(a.y);
  const double slope = (static_cast<double>(b.x) - x0) / (static_cast<double>(b.y) - y0);
  const double limit = static_cast<double>(column);
  const auto left = [&](int64_t row) {
    const double yc = static_cast<double>(row) + 0.5;
    return (x0 + (yc - y0) * slope) - 0.5 <= limit;
  };
  // The crossing moves one way along the edge: left rows first where it leans right going down.
  // The first row past the change is estimated from the exact crossing, then found by the test
  // itself, a row or two from the estimate.
  const bool left_first = slope > 0;
  const double estimate = std::floor(y0 + (limit + 0.5 - x0) / slope - 0.5) + 1.0;
  int64_t change = end;
  if (estimate < static_cast<double>(end)) {
    change = estimate > static_cast<double>(first) ? static_cast<int64_t>(estimate) : first;
  }
  while (change > first && left(change - 1) != left_first) --change;
  while (change < end && left(change) == left_first) ++change;
  return left_first ? RowRange{first, change} : RowRange{change, end};
}

// What a band's fill keeps between calls (the user-interface thread draws band after band): each
// column's toggles, the toggles' columns sorted by row, and the columns inside the band at a row.
struct BandScratch {
  std::vector<int32_t> toggles;
  std::vector<size_t> starts;
  std::vector<int32_t> columns;
  std::vector<uint64_t> inside;
};

BandScratch& band_scratch() {
  thread_local BandScratch scratch;
  return scratch;
}

}  // namespace

void DeviceContext::polygon_columns(std::span<const Point> points) {
  if (recording_ || state_.fill_mode != FillMode::Alternate || !is_two_line_band(points)) {
    polygon(points);
    return;
  }
  const std::vector<Point> pts = to_device(points);
  if (!is_two_line_band(pts)) {
    polygon(points);
    return;
  }
  fill_band_columns(pts);
  if (!state_.pen.is_null()) stroke_polyline(pts, true);
}

void DeviceContext::fill_band_columns(const std::vector<Point>& pts) {
  if (!state_.bitmap) return;
  const Region& clip = effective_clip();
  if (clip.is_empty()) return;
  Bitmap& bm = *state_.bitmap;
  const BrushTile tile =
      BrushTile::make(state_.brush, state_.text_color, state_.bk_color, state_.bk_mode,
                      state_.brush_origin.x, state_.brush_origin.y, bm);
  if (tile.null) return;
  const Rop2 op = state_.rop2;
  Raster raster(bm, clip);
  const Rect cb = raster.bounds();
  const uint32_t solid = tile.colors[0];
  const bool copy = tile.solid && op == Rop2::CopyPen;

  // The pixels of a row that a mask of 64 columns from `left` names, a run of neighbouring
  // columns at a time. A solid brush on a clip of one rectangle through the band's usual raster
  // operations takes a loop of its own.
  const auto each_run = [](uint64_t mask, auto&& fn) {
    while (mask != 0) {
      const int first = std::countr_zero(mask);
      const int length = std::countr_zero(~(mask >> first));
      fn(first, first + length);
      if (first + length >= 64) return;
      mask &= ~uint64_t{0} << (first + length);
    }
  };
  const bool own_loop = raster.simple() && tile.solid &&
                        (op == Rop2::CopyPen || op == Rop2::MaskPen || op == Rop2::MergePen);
  const auto paint_row = [&](int32_t row, int32_t left, uint64_t mask) {
    if (own_loop) {
      uint32_t* pixels = bm.scanline(row) + left;
      if (op == Rop2::CopyPen) {
        each_run(mask, [&](int a, int b) { std::fill(pixels + a, pixels + b, solid); });
      } else if (op == Rop2::MaskPen) {
        each_run(mask, [&](int a, int b) {
          for (int k = a; k < b; ++k) pixels[k] = pixels[k] & solid & 0xFFFFFFu;
        });
      } else {
        each_run(mask, [&](int a, int b) {
          for (int k = a; k < b; ++k) pixels[k] = (pixels[k] | solid) & 0xFFFFFFu;
        });
      }
      return;
    }
    each_run(mask, [&](int a, int b) {
      raster.span(row, left + a, left + b, [&](uint32_t* p, int32_t x0, int32_t x1, int32_t) {
        for (int32_t x = x0; x < x1; ++x) {
          bool shown = true;
          const uint32_t c = tile.color_at(x, row, shown);
          if (shown) p[x] = copy ? solid : apply_rop2(op, c, p[x]) & 0xFFFFFFu;
        }
      });
    });
  };

  const size_t count = pts.size();
  const size_t n = count / 2;
  const auto lower = [&](size_t i) { return pts[i]; };
  const auto upper = [&](size_t i) { return pts[count - 1 - i]; };
  const int64_t top = cb.top;
  const int64_t bottom = cb.bottom;
  const auto clamped = [&](int64_t y) { return std::clamp(y, top, bottom); };
  const int64_t first_column = std::max<int64_t>(lower(0).x, cb.left);
  const int64_t last_column = std::min<int64_t>(int64_t{lower(n - 1).x} - 1, int64_t{cb.right} - 1);
  if (first_column > last_column) return;

  // Each column's six toggles: a row is inside where an odd number of them lie at or above it.
  BandScratch& scratch = band_scratch();
  const size_t columns = static_cast<size_t>(last_column - first_column + 1);
  scratch.toggles.resize(6 * columns);
  int64_t low = bottom;
  int64_t high = top;
  size_t j = 0;
  for (size_t k = 0; k < columns; ++k) {
    const int64_t column = first_column + static_cast<int64_t>(k);
    // The last point of each line at or left of the column; the next lies right of it.
    while (j + 1 < n && lower(j + 1).x <= column) ++j;
    const RowRange under = rows_left_of_column(lower(j), lower(j + 1), column, top, bottom);
    const RowRange over = rows_left_of_column(upper(j + 1), upper(j), column, top, bottom);
    int32_t* t = scratch.toggles.data() + 6 * k;
    const int64_t values[6] = {clamped(lower(j).y), clamped(upper(j).y), under.first,
                               under.end,           over.first,          over.end};
    for (int m = 0; m < 6; ++m) {
      t[m] = static_cast<int32_t>(values[m]);
      low = std::min(low, values[m]);
      high = std::max(high, values[m]);
    }
  }
  if (low >= high) return;

  // The toggles sorted by row (a count a row, then the columns of each row), so that the band is
  // painted a row at a time from left to right, as the pixels lie in memory.
  const size_t rows = static_cast<size_t>(high - low);
  scratch.starts.assign(rows + 3, 0);
  for (const int32_t t : scratch.toggles) ++scratch.starts[static_cast<size_t>(t - low) + 2];
  for (size_t r = 2; r < scratch.starts.size(); ++r) scratch.starts[r] += scratch.starts[r - 1];
  scratch.columns.resize(scratch.toggles.size());
  for (size_t k = 0; k < columns; ++k) {
    for (int m = 0; m < 6; ++m) {
      const size_t r = static_cast<size_t>(scratch.toggles[6 * k + m] - low) + 1;
      scratch.columns[scratch.starts[r]++] = static_cast<int32_t>(k);
    }
  }
  // Now row r's toggles are columns[starts[r] .. starts[r + 1]).
  const size_t words = (columns + 63) / 64;
  scratch.inside.assign(words, 0);
  const int32_t left = static_cast<int32_t>(first_column);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t e = scratch.starts[r]; e < scratch.starts[r + 1]; ++e) {
      const auto k = static_cast<size_t>(scratch.columns[e]);
      scratch.inside[k / 64] ^= uint64_t{1} << (k % 64);
    }
    const int32_t row = static_cast<int32_t>(low + static_cast<int64_t>(r));
    for (size_t w = 0; w < words; ++w) {
      const uint64_t mask = scratch.inside[w];
      if (mask == 0) continue;
      paint_row(row, left + static_cast<int32_t>(64 * w), mask);
    }
  }
}

}  // namespace plat::gfx
