/*
 * Checks that polygon_columns() paints exactly the pixels polygon() does, using polygon() as the
 * reference. Point lists, mostly built by band_of(), are drawn both ways on two equally patterned
 * bitmaps under each of a list of brush, raster, clip and origin settings, then compared pixel by
 * pixel. Hand-picked, random and wide shapes go through that comparison; a last test records a
 * band into a metafile and compares its playback with direct drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/tests/Pixels.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

using test::count_pixels;
using test::kBlack;
using test::kWhite;

// Two lines over the same columns closed into a band: the lower line forward, the upper back.
std::vector<Point> band_of(const std::vector<int32_t>& xs, const std::vector<int32_t>& lower,
                           const std::vector<int32_t>& upper) {
  // Walking back along the upper line makes the outline closed without crossing itself: columns 2
  // and 30 with rows 20 and 8 give (2,20), (30,20), (30,8), (2,8). The three lists must be equally
  // long.
  std::vector<Point> pts;
  for (size_t i = 0; i < xs.size(); ++i) pts.push_back({xs[i], lower[i]});
  // Testing before the decrement lets the unsigned index reach 0 and stop, and an empty list does
  // nothing.
  for (size_t i = xs.size(); i-- > 0;) pts.push_back({xs[i], upper[i]});
  return pts;
}

// A surface with a pattern of its own, so that a pixel painted twice or left out shows through
// any raster operation.
std::shared_ptr<Bitmap> patterned(int32_t w, int32_t h) {
  auto bm = Bitmap::create_filled({w, h}, kWhite);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Marks the pixels where x and y leave the same remainder by 5, so each row has one in five
      // and the marks form diagonals.
      if ((x * 7 + y * 3) % 5 == 0) bm->set_pixel(x, y, 0x3060C0);
    }
  }
  return bm;
}

// A named way to prepare a device context; the name goes into the failure message.
struct Setting {
  std::string name;
  std::function<void(DeviceContext&)> apply;
};

const std::vector<Setting>& settings() {
  static const std::vector<Setting> all = {
      {"solid copy", [](DeviceContext& dc) { dc.select_brush(Brush::solid(0x40C040)); }},
      {"masked on light",
       [](DeviceContext& dc) {
         dc.select_brush(Brush::solid(0x40C040));
         dc.set_rop2(Rop2::MaskPen);
       }},
      {"merged",
       [](DeviceContext& dc) {
         dc.select_brush(Brush::solid(0x40C040));
         dc.set_rop2(Rop2::MergePen);
       }},
      {"xor (each pixel once)",
       [](DeviceContext& dc) {
         dc.select_brush(Brush::solid(0xFFFFFF));
         // Xor with white inverts a pixel, so painting it twice restores it and looks the same as
         // leaving it out.
         dc.set_rop2(Rop2::XorPen);
       }},
      {"hatched",
       [](DeviceContext& dc) { dc.select_brush(Brush::hatched(Hatch::DiagonalCross, 0x0000FF)); }},
      {"clipped to a rectangle",
       [](DeviceContext& dc) {
         dc.select_brush(Brush::solid(0x40C040));
         dc.intersect_clip_rect({7, 4, 33, 29});
       }},
      {"clipped to two rectangles",
       [](DeviceContext& dc) {
         dc.select_brush(Brush::solid(0x40C040));
         // Cutting a hole leaves a clip area that is no longer one rectangle, so rows 10 to 17 are
         // split in two.
         dc.exclude_clip_rect({12, 10, 20, 18});
       }},
      {"moved origin",
       [](DeviceContext& dc) {
         dc.select_brush(Brush::solid(0x40C040));
         dc.set_viewport_org({-3, 5});
       }},
      {"with an outline",
       [](DeviceContext& dc) {
         dc.select_brush(Brush::solid(0x40C040));
         // Works because settings are applied after the null pen is selected; this one replaces
         // it.
         dc.select_pen(Pen::solid(kBlack, 1));
       }},
  };
  return all;
}

// The band drawn by polygon() and by polygon_columns() under the same setting.
void expect_same_pixels(const std::vector<Point>& pts, const Setting& setting,
                        const std::string& what, int32_t kW = 40, int32_t kH = 34) {
  // Both bitmaps start out identical, so any difference afterwards comes from the two drawing
  // calls.
  auto reference = patterned(kW, kH);
  auto columns = patterned(kW, kH);
  {
    DeviceContext dc(reference);
    dc.select_pen(Pen::null());
    setting.apply(dc);
    dc.polygon(pts);
  }
  {
    DeviceContext dc(columns);
    dc.select_pen(Pen::null());
    setting.apply(dc);
    dc.polygon_columns(pts);
  }
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      if (columns->pixel(x, y) == reference->pixel(x, y)) continue;
      ADD_FAILURE() << what << " (" << setting.name << "): pixel " << x << "," << y << " is "
                    << columns->pixel(x, y) << ", the polygon's " << reference->pixel(x, y);
      // The first differing pixel is enough; going on would flood the log with one message per
      // pixel.
      return;
    }
  }
}

class BandPolygonTest : public testkit::Fixture {};

TEST_F(BandPolygonTest, ShapedBandsFillThePolygonsPixels) {
  struct Case {
    std::string name;
    std::vector<Point> points;
  };
  // Shapes at the edges of what a column-based fill can assume: repeated columns, crossing lines,
  // gaps, no width at all. The far points differ by 4000000000 rows, more than int32_t holds, so
  // differences need a wider type. The last two lists are not bands, and their pixels must match
  // the polygon's all the same.
  const std::vector<Case> cases = {
      {"level band", band_of({2, 30}, {20, 20}, {8, 8})},
      {"lower line crossing the upper",
       band_of({1, 10, 20, 30, 38}, {25, 5, 25, 6, 20}, {8, 22, 9, 28, 10})},
      {"one column wide", band_of({12, 12, 13, 13}, {28, 20, 24, 18}, {10, 4, 9, 2})},
      {"no width", band_of({12, 12, 12}, {28, 20, 24}, {10, 4, 9})},
      {"columns of highest and lowest", band_of({3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8},
                                                {22, 18, 25, 16, 30, 12, 14, 14, 20, 9, 21, 20},
                                                {12, 8, 15, 6, 20, 2, 4, 3, 10, -1, 11, 10})},
      {"steep edges between columns", band_of({5, 6, 7, 8}, {0, 33, 1, 30}, {-5, 20, -6, 18})},
      {"sparse points many columns apart",
       band_of({-4, 9, 23, 44}, {20, 27, 14, 30}, {11, 5, 9, 2})},
      {"far outside the surface",
       band_of({-50, 5, 20, 80}, {2000000000, 20, -2000000000, 15}, {-2000000000, 10, 30, 2})},
      {"a gap: columns without points", band_of({2, 3, 19, 20}, {20, 18, 25, 22}, {10, 8, 12, 15})},
      {"lines that step left (not a band)",
       std::vector<Point>{
           {2, 20}, {15, 25}, {10, 28}, {30, 22}, {30, 5}, {10, 9}, {15, 8}, {2, 6}}},
      {"lines over other columns (not a band)",
       std::vector<Point>{{2, 20}, {15, 25}, {30, 22}, {29, 5}, {14, 9}, {2, 6}}},
  };
  for (const Case& c : cases) {
    for (const Setting& s : settings()) expect_same_pixels(c.points, s, c.name);
  }
}

TEST_F(BandPolygonTest, RandomBandsFillThePolygonsPixels) {
  // The fixed seed repeats the same bands on each run with the same standard library, so a trial
  // number in a failure can be found again.
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int32_t> step(0, 3);
  // Rows reach beyond both the top and the bottom of the 34-row surface, so clipping is exercised
  // too.
  std::uniform_int_distribution<int32_t> row(-6, 40);
  std::uniform_int_distribution<int32_t> spread(0, 12);
  std::uniform_int_distribution<int32_t> chance(0, 19);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<int32_t> xs, lower, upper;
    int32_t x = std::uniform_int_distribution<int32_t>(-5, 10)(random);
    const int32_t count = std::uniform_int_distribution<int32_t>(2, 40)(random);
    for (int32_t i = 0; i < count; ++i) {
      xs.push_back(x);
      // Mostly the lower line below the upper; now and then above it, or a jump of many columns.
      const int32_t y = row(random);
      lower.push_back(y);
      // One point in twenty gets an unrelated upper row, which can make the lines cross.
      upper.push_back(chance(random) == 0 ? row(random) : y - spread(random));
      // A step of 0 puts several points in one column, and one in twenty jumps 9 columns.
      x += chance(random) == 0 ? 9 : step(random);
    }
    const std::vector<Point> pts = band_of(xs, lower, upper);
    for (const Setting& s : settings()) {
      expect_same_pixels(pts, s, "random band " + std::to_string(trial));
    }
    // Stops after the first failing band, once its settings have all been tried.
    if (HasFailure()) return;
  }
}

TEST_F(BandPolygonTest, WideBandsFillThePolygonsPixels) {
  // Wider than a word of columns: a tall block whose rows are filled whole, then a dense wave of
  // a column's highest and lowest points, crossing rows many times over.
  std::vector<int32_t> xs, lower, upper;
  // Only three columns carry points, so the fill must cover the hundred columns between each pair.
  for (int32_t x = 0; x <= 200; x += 100) {
    xs.push_back(x);
    lower.push_back(60);
    upper.push_back(2);
  }
  expect_same_pixels(band_of(xs, lower, upper), settings()[0], "tall block", 230, 64);
  xs.clear();
  lower.clear();
  upper.clear();
  for (int32_t x = 3; x < 220; ++x) {
    const double t = x * 0.31;
    // The wave stays between rows 10 and 54, and the offsets below widen that to 3 to 61, inside
    // the 64 rows.
    const int32_t y = 32 + static_cast<int32_t>(std::lround(std::sin(t) * 22));
    for (int32_t k = 0; k < 2; ++k) {
      xs.push_back(x);
      lower.push_back(y + 4 + 3 * k);
      // Two points per column give each line a vertical stretch. In each seventh column the upper
      // line drops by 12: for k = 0 it lies at y + 7, below the lower line's y + 4, so the lines
      // cross there.
      upper.push_back(y - 5 - 2 * k + (x % 7 == 0 ? 12 : 0));
    }
  }
  for (const Setting& s : settings()) {
    expect_same_pixels(band_of(xs, lower, upper), s, "dense wave", 230, 64);
  }
}

TEST_F(BandPolygonTest, PictureKeepsTheBand) {
  const std::vector<Point> pts =
      band_of({3, 3, 4, 4, 9, 20}, {22, 18, 25, 16, 30, 12}, {12, 8, 15, 6, 20, 2});
  auto direct = Bitmap::create_filled({30, 34}, kWhite);
  {
    DeviceContext dc(direct);
    dc.select_pen(Pen::null());
    dc.select_brush(Brush::solid(kBlack));
    dc.polygon_columns(pts);
  }
  // The frame is the size of the bitmap in 0.01 mm, 794 x 900 for 30 x 34 pixels, so playing into
  // a 30 x 34 target keeps the scale.
  auto recorder = DeviceContext::for_metafile({0, 0, pixels_to_hmm(30), pixels_to_hmm(34)});
  recorder->select_pen(Pen::null());
  recorder->select_brush(Brush::solid(kBlack));
  recorder->polygon_columns(pts);
  auto played = Bitmap::create_filled({30, 34}, kWhite);
  DeviceContext player(played);
  recorder->close_metafile()->play(player, {0, 0, 30, 34});
  // Guards the comparison below, which two blank bitmaps would pass as well.
  EXPECT_GT(count_pixels(*direct, kBlack), 100);
  EXPECT_TRUE(played->same_pixels(*direct));
}

}  // namespace
}  // namespace plat::gfx
