#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/tests/Pixels.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

using test::count_pixels;
using test::picture;

using test::kBlack;
using test::kWhite;

class ColumnPolylineTest : public testkit::Fixture {
 protected:
  static std::shared_ptr<Bitmap> draw(int32_t w, int32_t h, const std::vector<Point>& pts,
                                      int32_t width, bool columns, Rop2 op = Rop2::CopyPen,
                                      const Rect* clip = nullptr) {
    auto bm = Bitmap::create_filled({w, h}, kWhite);
    DeviceContext dc(bm);
    dc.select_pen(Pen::solid(kBlack, width));
    dc.set_rop2(op);
    if (clip) dc.intersect_clip_rect(*clip);
    if (columns) {
      dc.polyline_columns(pts);
    } else {
      dc.polyline(pts);
    }
    return bm;
  }
  // A trace far denser than its pixels: five points a column, each column's highest and lowest.
  static std::vector<Point> dense_trace(int32_t columns) {
    std::vector<Point> pts;
    for (int32_t x = 0; x < columns; ++x) {
      int32_t lo = 1000, hi = -1000;
      for (int32_t k = 0; k < 5; ++k) {
        const double t = (x * 5 + k) * 0.02;
        const int32_t y =
            30 + static_cast<int32_t>(std::lround(std::sin(t) * 22 + std::sin(t * 7) * 4));
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
      pts.push_back({x + 5, hi});
      pts.push_back({x + 5, lo});
    }
    return pts;
  }
};

TEST_F(ColumnPolylineTest, LevelAndUprightLinesMatchTheSegmentStroke) {
  const std::vector<std::vector<Point>> lines = {
      {{3, 8}, {20, 8}},                    // level
      {{10, 2}, {10, 14}},                  // upright
      {{3, 4}, {9, 4}, {9, 12}, {20, 12}},  // a step
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    for (int32_t width : {1, 2, 3, 4, 5}) {
      auto segments = draw(24, 17, lines[i], width, false);
      auto columns = draw(24, 17, lines[i], width, true);
      if (width % 2 == 1) {
        EXPECT_EQ(picture(*columns), picture(*segments)) << "line " << i << " width " << width;
        continue;
      }
      // An even pen's ends and corners are rounded about the line's middle rather than a pixel
      // off it: the pictures agree away from them.
      for (int32_t y = 0; y < 17; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
          bool near_end = false;
          for (const Point& p : lines[i])
            near_end |= std::abs(x - p.x) <= width && std::abs(y - p.y) <= width;
          if (near_end) continue;
          EXPECT_EQ(columns->pixel(x, y), segments->pixel(x, y))
              << x << "," << y << " line " << i << " width " << width;
        }
      }
    }
  }
}

TEST_F(ColumnPolylineTest, DenseTracePaintsEachColumnOnceAndStaysNearTheStroke) {
  const std::vector<Point> trace = dense_trace(80);
  for (int32_t width : {2, 3, 6}) {
    auto columns = draw(90, 60, trace, width, true);
    auto segments = draw(90, 60, trace, width, false);
    auto thin = draw(90, 60, trace, 1, false);
    for (int32_t x = 0; x < 90; ++x) {
      // Each column is one run of rows, with the one-pixel line inside it.
      int32_t runs = 0;
      for (int32_t y = 0; y < 60; ++y) {
        const bool ink = columns->pixel(x, y) == kBlack;
        if (ink && (y == 0 || columns->pixel(x, y - 1) != kBlack)) ++runs;
        if (thin->pixel(x, y) == kBlack) {
          EXPECT_TRUE(ink) << x << "," << y << " width " << width;
        }
        // Any pixel that one drawing has and the other lacks has a neighbour both have.
        if (ink != (segments->pixel(x, y) == kBlack)) {
          bool shared = false;
          for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
              const int32_t px = x + dx, py = y + dy;
              if (px < 0 || py < 0 || px >= 90 || py >= 60) continue;
              shared |= columns->pixel(px, py) == kBlack && segments->pixel(px, py) == kBlack;
            }
          }
          EXPECT_TRUE(shared) << x << "," << y << " width " << width;
        }
      }
      EXPECT_LE(runs, 1) << "column " << x << " width " << width;
    }

    // Inverting: each pixel is painted once, so drawing twice gives back the surface.
    auto once = draw(90, 60, trace, width, true, Rop2::NotXorPen);
    EXPECT_TRUE(once->same_pixels(*columns));
    DeviceContext dc(once);
    dc.select_pen(Pen::solid(kBlack, width));
    dc.set_rop2(Rop2::NotXorPen);
    dc.polyline_columns(trace);
    EXPECT_EQ(count_pixels(*once, kWhite), 90 * 60) << "width " << width;
  }
}

TEST_F(ColumnPolylineTest, BandRedrawGivesTheWholeDrawingsPixels) {
  // A partial redraw sees the pen reach into the band from columns outside it.
  const std::vector<Point> trace = dense_trace(80);
  const Rect band{30, 0, 41, 60};
  for (int32_t width : {3, 6}) {
    auto whole = draw(90, 60, trace, width, true);
    auto part = draw(90, 60, trace, width, true, Rop2::CopyPen, &band);
    for (int32_t y = 0; y < 60; ++y) {
      for (int32_t x = 0; x < 90; ++x) {
        const Color expected = band.contains({x, y}) ? whole->pixel(x, y) : kWhite;
        ASSERT_EQ(part->pixel(x, y), expected) << x << "," << y << " width " << width;
      }
    }
  }
}

TEST_F(ColumnPolylineTest, FarOffPointsLeftStepsAndPicturesDrawSafely) {
  // A value far off the surface: the column reaches to the edge and nothing wraps back.
  const std::vector<Point> spike{{2, 10}, {8, 10}, {9, 2000000000}, {10, 10}, {16, 10}};
  auto bm = draw(20, 20, spike, 3, true);
  for (int32_t y = 10; y < 20; ++y) EXPECT_EQ(bm->pixel(9, y), kBlack) << y;
  EXPECT_EQ(bm->pixel(9, 0), kWhite);
  const std::vector<Point> huge{{-2000000000, 5}, {2000000000, 15}};
  EXPECT_EQ(count_pixels(*draw(20, 20, huge, 3, true), kBlack), 60);

  // Points that step left draw as the segment stroke does.
  const std::vector<Point> back{{3, 3}, {15, 10}, {5, 16}};
  EXPECT_TRUE(draw(20, 20, back, 3, true)->same_pixels(*draw(20, 20, back, 3, false)));

  // A picture keeps the call and plays back the same pixels.
  const std::vector<Point> trace = dense_trace(40);
  auto direct = draw(50, 60, trace, 3, true);
  auto recorder = DeviceContext::for_metafile({0, 0, pixels_to_hmm(50), pixels_to_hmm(60)});
  recorder->select_pen(Pen::solid(kBlack, 3));
  recorder->polyline_columns(trace);
  auto played = Bitmap::create_filled({50, 60}, kWhite);
  DeviceContext player(played);
  recorder->close_metafile()->play(player, {0, 0, 50, 60});
  EXPECT_TRUE(played->same_pixels(*direct));
}

}  // namespace
}  // namespace plat::gfx
