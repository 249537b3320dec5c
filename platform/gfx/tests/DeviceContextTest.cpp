/*
 * Draws through DeviceContext onto small in-memory bitmaps and checks the pixels that result,
 * either as a text picture, as a count of one colour or one by one. A test makes its bitmap, puts
 * a context on it, selects pen, brush, mode or clip, draws, and then mostly reads the bitmap
 * itself, so the check does not pass through the context's clip or mapping. A context keeps its
 * state between calls, so where a test goes on with the same context, later steps build on earlier
 * settings. In the pictures '#' is the ink colour, '.' the background and '?' some other colour.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/tests/Pixels.h"
#include "platform/testkit/Fixture.h"

namespace plat::gfx {
namespace {

using test::count_pixels;
using test::picture;

using test::kBlack;
using test::kWhite;

class DeviceContextTest : public testkit::Fixture {
 protected:
  // White is what picture() shows as '.' by default. Tests that compare an XOR drawing with a
  // plain one pass kBlack instead, since combining with zero leaves the pen's own colour.
  std::shared_ptr<Bitmap> surface(int32_t w, int32_t h, Color fill = kWhite) {
    return Bitmap::create_filled({w, h}, fill);
  }
};

TEST_F(DeviceContextTest, LineLeavesOutItsLastPixel) {
  auto bm = surface(6, 1);
  DeviceContext dc(bm);
  dc.move_to({0, 0});
  // Pixels 0 to 3 are painted and x = 4 is not, yet the current position still moves to (4, 0), so
  // a following line_to would start with the pixel left out here.
  dc.line_to({4, 0});
  EXPECT_EQ(picture(*bm), "####..\n");
  EXPECT_EQ(dc.current_position(), Point(4, 0));

  auto v = surface(1, 4);
  DeviceContext dv(v);
  dv.move_to({0, 3});
  // The rule follows the direction of drawing, not the coordinates: going up from y = 3, the pixel
  // left out is the top one, y = 0.
  dv.line_to({0, 0});
  EXPECT_EQ(picture(*v), ".\n#\n#\n#\n");

  auto d = surface(4, 4);
  DeviceContext dd(d);
  dd.move_to({0, 0});
  // The end (4, 4) lies just off the surface, so the omitted pixel is not a visible one and the
  // diagonal fills all four rows.
  dd.line_to({4, 4});
  EXPECT_EQ(picture(*d), "#...\n.#..\n..#.\n...#\n");
}

TEST_F(DeviceContextTest, FarOffPointsCostNothingAndKeepTheLinesPhase) {
  // A value far outside a graph's axis lands billions of pixels away; the visible part of the
  // line must be the same pixels a short line of the same slope gives.
  auto near = surface(10, 10), far = surface(10, 10);
  DeviceContext dn(near), df(far);
  dn.move_to({-20, -10});
  dn.line_to({20, 10});
  // Both lines have slope 1/2 and pass through the origin. Here the x distance is 4,000,000,000,
  // more than an int32_t holds, so the result is right only if differences are taken in a wider
  // type.
  df.move_to({-2000000000, -1000000000});
  df.line_to({2000000000, 1000000000});
  EXPECT_TRUE(far->same_pixels(*near));
  // A row of the picture is ten marks and a newline, so 11 * 3 characters are the first three
  // rows.
  EXPECT_EQ(picture(*near).substr(0, 11 * 3), "##........\n..##......\n....##....\n");
  // Dashes keep their phase too: the pattern counts from the line's first point.
  auto dn2 = surface(10, 1), df2 = surface(10, 1);
  DeviceContext a(dn2), b(df2);
  a.select_pen(Pen{pen_style::DashDot, 1, kBlack});
  b.select_pen(Pen{pen_style::DashDot, 1, kBlack});
  a.set_bk_mode(BkMode::Transparent);
  b.set_bk_mode(BkMode::Transparent);
  a.move_to({-24 * 7 - 5, 0});
  a.line_to({10, 0});
  // The start moves left by 24 * 40000000, a whole number of 24-pixel pattern lengths. Both lines
  // therefore reach x = 0 at the same place in the pattern: 173 pixels after the near start, which
  // is 5 into a repeat.
  b.move_to({-24 * 7 - 5 - 24 * 40000000, 0});
  b.line_to({10, 0});
  EXPECT_TRUE(df2->same_pixels(*dn2));

  // Filled figures reaching far off the surface.
  auto fill = surface(10, 10);
  DeviceContext dfill(fill);
  dfill.select_pen(Pen::null());
  dfill.select_brush(Brush::solid(kBlack));
  std::vector<Point> tall{{0, -2000000000}, {5, -2000000000}, {5, 2000000000}, {0, 2000000000}};
  dfill.polygon(tall);
  // Columns 0 to 4 over ten rows give 50; the edge at x = 5 is exclusive, and the null pen adds no
  // outline to the count.
  EXPECT_EQ(count_pixels(*fill, kBlack), 50);
  dfill.select_pen(Pen::solid(0x0000FF));
  dfill.select_brush(Brush::solid(0x00FF00));
  dfill.ellipse({-1000000000, -1000000000, 1000000000, 1000000000});
  EXPECT_EQ(count_pixels(*fill, 0x00FF00), 100);  // inside, and no outline along the cut
}

TEST_F(DeviceContextTest, PolylineDrawsEveryJointOnce) {
  // With XOR a pixel drawn twice would vanish; the joints of a polyline must stay.
  auto bm = surface(5, 5, kBlack);
  DeviceContext dc(bm);
  dc.select_pen(Pen::solid(kWhite));
  dc.set_rop2(Rop2::XorPen);
  std::vector<Point> pts{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  // Each segment leaves out its last pixel and the next one paints it as its first: (4, 0) comes
  // from the second segment only. The closing point (0, 0) was already painted by the first
  // segment, so it too is combined just once.
  dc.polyline(pts);
  EXPECT_EQ(picture(*bm, kWhite, kBlack), "#####\n#...#\n#...#\n#...#\n#####\n");
}

// A line is painted in runs where the clip is one rectangle, pixel by pixel under any other clip,
// and a wide pen combining its colour gathers its coverage first: each way gives the same pixels,
// in every direction, for short steps like a dense trace's, and for points past the edges.
TEST_F(DeviceContextTest, LinesGiveTheSamePixelsWhateverTheClipOrOperation) {
  std::vector<std::vector<Point>> paths;
  // Nine offsets in four directions make a fan of 36 lines from the centre, covering steep and
  // shallow slopes both ways as well as the exact horizontals and verticals at i = 0.
  for (int32_t i = -12; i <= 12; i += 3) {
    paths.push_back({{18, 18}, {18 + i, 1}});
    paths.push_back({{18, 18}, {18 + i, 35}});
    paths.push_back({{18, 18}, {1, 18 + i}});
    paths.push_back({{18, 18}, {35, 18 + i}});
  }
  // This path leaves the surface on the left and right, the next one at the top and bottom, so
  // runs have to be cut at all four edges.
  paths.push_back({{-5, 3}, {50, 9}});
  paths.push_back({{4, -8}, {11, 60}});
  std::vector<Point> trace;
  // Two points share each x, giving a vertical stroke and then a short step to the next column. At
  // x = 3 they are (3, 22) and (3, 12), and x = 4 begins at (4, 18).
  for (int32_t x = -2; x < 40; ++x) {
    trace.push_back({x, 12 + (x * 7) % 11});
    trace.push_back({x, 18 - (x * 5) % 9});
  }
  paths.push_back(trace);
  // The whole surface but one corner pixel no path reaches: no longer one rectangle.
  const Region pieces = Region(Rect{0, 0, 40, 40}).subtracted(Region(Rect{39, 39, 40, 40}));
  for (int32_t width : {1, 3, 4}) {
    for (size_t p = 0; p < paths.size(); ++p) {
      auto copied = surface(40, 40, kBlack);
      auto clipped = surface(40, 40, kBlack);
      auto combined = surface(40, 40, kBlack);
      DeviceContext a(copied), b(clipped), c(combined);
      for (DeviceContext* dc : {&a, &b, &c}) dc->select_pen(Pen::solid(kWhite, width));
      b.select_clip_region(&pieces);
      // White XORed onto black gives white, but a second touch turns the pixel black again. The
      // combined picture matches the copied one only where a pixel is combined an odd number of
      // times.
      c.set_rop2(Rop2::XorPen);
      a.polyline(paths[p]);
      b.polyline(paths[p]);
      c.polyline(paths[p]);
      const std::string expected = picture(*copied, kWhite, kBlack);
      // Without this check three empty pictures would agree with each other and the comparisons
      // would prove nothing.
      EXPECT_GT(count_pixels(*copied, kWhite), 0) << "width " << width << ", path " << p;
      EXPECT_EQ(picture(*clipped, kWhite, kBlack), expected) << "width " << width << ", path " << p;
      // A one-pixel line that crosses itself combines twice where it crosses.
      if (width == 1 && p + 1 == paths.size()) continue;
      // Wide pens are held to this even on the self-crossing trace, so overlaps between segments
      // of one polyline must be combined once, not once per segment.
      EXPECT_EQ(picture(*combined, kWhite, kBlack), expected)
          << "width " << width << ", path " << p;
    }
  }
}

TEST_F(DeviceContextTest, FillRectCoversExactlyItsPixels) {
  auto bm = surface(4, 4);
  DeviceContext dc(bm);
  dc.fill_rect({1, 1, 3, 3}, Brush::solid(kBlack));
  EXPECT_EQ(picture(*bm), "....\n.##.\n.##.\n....\n");
  // Reversed edges fill the same block; an empty rectangle nothing.
  auto b2 = surface(4, 4);
  DeviceContext d2(b2);
  d2.fill_rect({3, 3, 1, 1}, Brush::solid(kBlack));
  d2.fill_rect({0, 0, 0, 4}, Brush::solid(kBlack));
  EXPECT_TRUE(b2->same_pixels(*bm));
}

TEST_F(DeviceContextTest, RectangleFramesInsideItsExclusiveEdges) {
  auto bm = surface(6, 5);
  DeviceContext dc(bm);
  dc.select_brush(Brush::solid(0x0000FF));
  // Right 5 and bottom 4 are exclusive, so the frame sits in columns 0 and 4 and rows 0 and 3. The
  // brush gets the 3x2 block between, shown as '?' because it is neither black nor white.
  dc.rectangle({0, 0, 5, 4});
  EXPECT_EQ(picture(*bm), "#####.\n#???#.\n#???#.\n#####.\n......\n");
  EXPECT_EQ(bm->pixel(2, 2), 0x0000FFu);

  // Without a pen the inside loses its right column and bottom row.
  auto b2 = surface(5, 5);
  DeviceContext d2(b2);
  d2.select_pen(Pen::null());
  d2.select_brush(Brush::solid(kBlack));
  // With edges 0 to 4 only columns and rows 0 to 2 are filled, a 3x3 block, where fill_rect would
  // cover 4x4.
  d2.rectangle({0, 0, 4, 4});
  EXPECT_EQ(picture(*b2), "###..\n###..\n###..\n.....\n.....\n");
}

TEST_F(DeviceContextTest, WidePenCentresOnTheOutline) {
  auto bm = surface(12, 12);
  DeviceContext dc(bm);
  dc.select_pen(Pen::solid(kBlack, 3));
  // The null brush leaves the middle as it was, which lets the loop below expect white everywhere
  // within the inner rectangle.
  dc.select_brush(Brush::null());
  dc.rectangle({2, 2, 10, 10});
  // The path runs through 2 and 9; a 3-pixel pen covers 1..3 and 8..10.
  Rect outer{1, 1, 11, 11}, inner{4, 4, 8, 8};
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      bool ink = outer.contains({x, y}) && !inner.contains({x, y});
      EXPECT_EQ(bm->pixel(x, y), ink ? kBlack : kWhite) << x << "," << y;
    }
  }
  // A wide line with round ends reaches half its width past each end.
  auto line = surface(12, 5);
  DeviceContext dl(line);
  dl.select_pen(Pen::solid(kBlack, 3));
  dl.move_to({3, 2});
  // The round ends carry the ink from x = 2 to x = 9, so unlike a one-pixel line this one does
  // cover its end point at x = 8.
  dl.line_to({8, 2});
  EXPECT_EQ(line->pixel(2, 2), kBlack);
  EXPECT_EQ(line->pixel(9, 2), kBlack);
  EXPECT_EQ(line->pixel(10, 2), kWhite);
  EXPECT_EQ(line->pixel(5, 1), kBlack);
  EXPECT_EQ(line->pixel(5, 3), kBlack);
  EXPECT_EQ(line->pixel(5, 4), kWhite);
  // Flat ends stop at the end points.
  auto flat = surface(12, 5);
  DeviceContext df(flat);
  df.select_pen(Pen{pen_style::Geometric | pen_style::EndCapFlat, 3, kBlack});
  df.move_to({3, 2});
  // The ink covers x = 3 to 7: the start column is included and the end column is not.
  df.line_to({8, 2});
  EXPECT_EQ(flat->pixel(2, 2), kWhite);
  EXPECT_EQ(flat->pixel(3, 2), kBlack);
  EXPECT_EQ(flat->pixel(8, 2), kWhite);
}

TEST_F(DeviceContextTest, XorCursorDrawnTwiceRestoresTheSurface) {
  auto bm = surface(40, 30);
  DeviceContext dc(bm);
  dc.select_brush(Brush::solid(0x336699));
  dc.ellipse({3, 3, 30, 25});
  // The copy must be taken after the ellipse and before the first XOR. It then holds outline,
  // brush and background colours, so the restoring is tried over different values.
  auto before = bm->clone();
  dc.set_rop2(Rop2::XorPen);
  dc.select_pen(Pen::solid(0x00FF00));
  for (int pass = 0; pass < 2; ++pass) {
    dc.move_to({17, 0});
    dc.line_to({17, 30});
    dc.move_to({0, 29});
    dc.line_to({39, 1});
  }
  // XOR with the same colour twice gives back the old value, provided both passes touch exactly
  // the same pixels.
  EXPECT_TRUE(bm->same_pixels(*before));
  dc.set_rop2(Rop2::Not);
  dc.move_to({0, 0});
  dc.line_to({40, 0});
  // Rop2::Not takes no account of the green pen still selected: row 0, above the ellipse and white
  // again after the two passes, turns to black.
  EXPECT_EQ(bm->pixel(5, 0), 0x000000u);
  EXPECT_EQ(bm->pixel(39, 0), 0x000000u);
}

TEST_F(DeviceContextTest, MergeAndMaskPensCombinePerChannel) {
  auto black = surface(4, 1, kBlack);
  DeviceContext db(black);
  db.set_rop2(Rop2::MergePen);
  db.select_pen(Pen::solid(rgb(0x80, 0x10, 0x0F)));
  db.move_to({0, 0});
  db.line_to({4, 0});
  // Merging is a bitwise OR, so over black the pen's colour comes out unchanged.
  EXPECT_EQ(black->pixel(0, 0), rgb(0x80, 0x10, 0x0F));

  auto white = surface(4, 1, rgb(0xF0, 0x0F, 0xFF));
  DeviceContext dw(white);
  dw.set_rop2(Rop2::MaskPen);
  dw.select_pen(Pen::solid(rgb(0x3C, 0xFF, 0x81)));
  dw.move_to({0, 0});
  dw.line_to({4, 0});
  // Masking is a bitwise AND in each channel: F0 & 3C = 30, 0F & FF = 0F, FF & 81 = 81.
  EXPECT_EQ(white->pixel(2, 0), rgb(0x30, 0x0F, 0x81));

  // The brush of a filled figure obeys the operation too (the shaded band of a trace).
  auto band = surface(6, 6, rgb(0x20, 0x40, 0x80));
  DeviceContext dband(band);
  dband.set_rop2(Rop2::MaskPen);
  dband.select_pen(Pen::null());
  dband.select_brush(Brush::solid(rgb(0xFF, 0x0F, 0xC0)));
  std::vector<Point> quad{{0, 0}, {6, 0}, {6, 6}, {0, 6}};
  dband.polygon(quad);
  // The same AND with the brush: 20 & FF = 20, 40 & 0F = 00, 80 & C0 = 80.
  EXPECT_EQ(band->pixel(3, 3), rgb(0x20, 0x00, 0x80));
}

TEST_F(DeviceContextTest, CosmeticDashesAndTheirGaps) {
  auto bm = surface(30, 2);
  DeviceContext dc(bm);
  dc.set_bk_mode(BkMode::Transparent);
  dc.select_pen(Pen{pen_style::Dot, 1, kBlack});
  dc.move_to({0, 0});
  dc.line_to({30, 0});
  // Three pixels on and three off, five times over; the transparent mode leaves the gaps in the
  // surface's white.
  EXPECT_EQ(picture(*bm).substr(0, 30), "###...###...###...###...###...");
  // Opaque background fills the gaps with the background colour.
  dc.set_bk_mode(BkMode::Opaque);
  dc.set_bk_color(0x0000FF);
  dc.select_pen(Pen{pen_style::Dash, 1, kBlack});
  dc.move_to({0, 1});
  dc.line_to({30, 1});
  for (int32_t x = 0; x < 18; ++x) EXPECT_EQ(bm->pixel(x, 1), kBlack) << x;
  for (int32_t x = 18; x < 24; ++x) EXPECT_EQ(bm->pixel(x, 1), 0x0000FFu) << x;
  // A dash is 18 pixels and its gap 6, so the pattern starts again at x = 24.
  EXPECT_EQ(bm->pixel(24, 1), kBlack);
}

TEST_F(DeviceContextTest, ClippingLimitsEveryDrawing) {
  auto bm = surface(10, 10);
  DeviceContext dc(bm);
  Region clip = Region(Rect{0, 0, 5, 10}).united(Region(Rect{7, 0, 10, 3}));
  dc.select_clip_region(&clip);
  dc.fill_rect({0, 0, 10, 10}, Brush::solid(kBlack));
  // The clip is a 5x10 block and a separate 3x3 block. Its box spans the whole surface, which is
  // why (6, 5) is inside the box and still not visible.
  EXPECT_EQ(count_pixels(*bm, kBlack), 50 + 9);
  EXPECT_EQ(dc.clip_box(), Rect(0, 0, 10, 10));
  EXPECT_FALSE(dc.pt_visible({6, 5}));
  // Touching the clip in part is enough: columns 7 and 8 of this rectangle are inside it, column 6
  // is not.
  EXPECT_TRUE(dc.rect_visible({6, 1, 9, 2}));

  bm->fill(kWhite);
  // Filling the bitmap directly ignores the context's clip, which is still in force until this
  // call removes it. Left in place, it would be narrowed further by the next line and the count of
  // 32 would be wrong.
  dc.select_clip_region(nullptr);
  dc.intersect_clip_rect({2, 2, 8, 8});
  dc.exclude_clip_rect({4, 4, 6, 6});
  dc.fill_rect({0, 0, 10, 10}, Brush::solid(kBlack));
  EXPECT_EQ(count_pixels(*bm, kBlack), 36 - 4);
  EXPECT_EQ(dc.pixel({0, 0}), kColorNone);  // outside the clip nothing is read
}

TEST_F(DeviceContextTest, SaveAndRestoreTheState) {
  auto bm = surface(10, 10);
  DeviceContext dc(bm);
  dc.set_text_color(0x123456);
  int32_t level = dc.save();
  EXPECT_EQ(level, 1);
  dc.set_text_color(0x654321);
  dc.select_pen(Pen::solid(0xFF, 4));
  dc.intersect_clip_rect({0, 0, 2, 2});
  dc.set_viewport_org({3, 3});
  // This second save holds the changed colour, pen, clip and origin, so that the relative and the
  // absolute form of restore can be told apart.
  dc.save();
  dc.set_rop2(Rop2::XorPen);
  // A negative argument counts back from the latest save: only the drawing operation changed since
  // then returns to CopyPen.
  EXPECT_TRUE(dc.restore(-1));
  EXPECT_EQ(dc.rop2(), Rop2::CopyPen);
  // A positive argument names a level as save() returned it. Going back to level 1 uses that level
  // up, so both restores at the end find nothing and fail.
  EXPECT_TRUE(dc.restore(level));
  EXPECT_EQ(dc.text_color(), 0x123456u);
  EXPECT_EQ(dc.pen(), Pen());
  EXPECT_FALSE(dc.clip_region().has_value());
  EXPECT_EQ(dc.viewport_org(), Point(0, 0));
  EXPECT_FALSE(dc.restore(1));
  EXPECT_FALSE(dc.restore(-1));
}

TEST_F(DeviceContextTest, OriginsAndExtentsMapLogicalToDevice) {
  auto bm = surface(20, 20);
  DeviceContext dc(bm);
  dc.set_viewport_org({5, 5});
  dc.set_window_org({1, 1});
  // Device = logical - window origin + viewport origin, so (1, 1) lands on (5, 5) and the
  // exclusive corner (3, 3) on (7, 7), which stays white.
  dc.fill_rect({1, 1, 3, 3}, Brush::solid(kBlack));
  EXPECT_EQ(bm->pixel(5, 5), kBlack);
  EXPECT_EQ(bm->pixel(6, 6), kBlack);
  EXPECT_EQ(bm->pixel(7, 7), kWhite);
  EXPECT_EQ(dc.to_logical({5, 5}), Point(1, 1));

  dc.set_map_mode(MapMode::Anisotropic);
  // Both origins go back to zero so that only the extents act below: x is scaled by 20/10 = 2 and
  // y by -20/10 = -2, taking (3, 4) to (6, -8).
  dc.set_window_org({0, 0});
  dc.set_viewport_org({0, 0});
  dc.set_window_ext({10, 10});
  dc.set_viewport_ext({20, -20});
  EXPECT_EQ(dc.to_device({3, 4}), Point(6, -8));
  EXPECT_EQ(dc.to_logical({6, -8}), Point(3, 4));
  dc.set_map_mode(MapMode::Text);
  // Returning to Text mode drops the scaling set by the extents.
  EXPECT_EQ(dc.to_device({3, 4}), Point(3, 4));
}

TEST_F(DeviceContextTest, EllipseStaysInsideItsBox) {
  auto bm = surface(16, 12);
  DeviceContext dc(bm);
  dc.select_brush(Brush::solid(0x00FF00));
  dc.ellipse({2, 1, 14, 11});
  Rect ink;
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      // The box of all inked pixels grows one pixel at a time. It relies on united() ignoring the
      // empty starting rectangle; were that counted as the point (0, 0), left and top would stay
      // 0.
      if (bm->pixel(x, y) != kWhite) ink = ink.united({x, y, x + 1, y + 1});
    }
  }
  EXPECT_EQ(ink, Rect(2, 1, 14, 11));
  EXPECT_EQ(bm->pixel(8, 6), 0x00FF00u);
  EXPECT_EQ(bm->pixel(2, 6), kBlack);
  EXPECT_EQ(bm->pixel(2, 1), kWhite);
}

TEST_F(DeviceContextTest, ArcsRunCounterClockwiseFromStartToEnd) {
  auto bm = surface(21, 21);
  DeviceContext dc(bm);
  // From the right-hand ray to the top ray: the upper right quarter only.
  dc.arc({0, 0, 21, 21}, {20, 10}, {10, 0});
  // The crop holds columns 19 and 20 of rows 8 to 10. With y growing downwards, counter-clockwise
  // means going up from there.
  EXPECT_GT(count_pixels(*bm->cropped({19, 8, 21, 11}), kBlack),
            0);  // starts at the right-hand ray
  EXPECT_GT(count_pixels(*bm->cropped({11, 0, 21, 10}), kBlack), 8);
  EXPECT_EQ(count_pixels(*bm->cropped({0, 11, 21, 21}), kBlack), 0);
  EXPECT_EQ(count_pixels(*bm->cropped({0, 0, 9, 21}), kBlack), 0);

  auto b2 = surface(21, 21);
  DeviceContext d2(b2);
  d2.move_to({0, 10});
  d2.angle_arc({10, 10}, 5, 180.0f, 90.0f);  // line to (5,10), quarter arc down to (10,15)
  EXPECT_EQ(b2->pixel(2, 10), kBlack);
  EXPECT_GT(count_pixels(*b2->cropped({4, 10, 11, 16}), kBlack), 4);
  EXPECT_EQ(d2.current_position(), Point(10, 15));
  // The sweep must pass below the centre; taken the other way it would reach the top of the circle
  // at y = 5 and leave ink in these rows.
  EXPECT_EQ(count_pixels(*b2->cropped({0, 0, 21, 9}), kBlack), 0);
}

TEST_F(DeviceContextTest, FocusRectangleDrawnTwiceDisappears) {
  auto bm = surface(10, 8, 0x406080);
  auto before = bm->clone();
  DeviceContext dc(bm);
  dc.draw_focus_rect({1, 1, 9, 7});
  // The change is checked first, because a call that drew nothing would also pass the comparison
  // after the second drawing.
  EXPECT_FALSE(bm->same_pixels(*before));
  EXPECT_EQ(bm->pixel(1, 1), 0xBF9F7Fu);  // inverted
  EXPECT_EQ(bm->pixel(2, 1), 0x406080u);  // every other pixel
  EXPECT_EQ(bm->pixel(4, 4), 0x406080u);  // inside untouched
  dc.draw_focus_rect({1, 1, 9, 7});
  EXPECT_TRUE(bm->same_pixels(*before));
  dc.invert_rect({0, 0, 2, 2});
  EXPECT_EQ(bm->pixel(0, 0), 0xBF9F7Fu);
}

TEST_F(DeviceContextTest, EdgesUseTheSystemColours) {
  auto bm = surface(10, 10);
  DeviceContext dc(bm);
  Rect r{0, 0, 10, 10};
  // Adjust makes the call write to r: two one-pixel rings are drawn and r shrinks by 2 on each
  // side to what is left inside them.
  dc.draw_edge(r, edge::Sunken, edge_side::Rect | edge_side::Adjust | edge_side::Middle);
  EXPECT_EQ(r, Rect(2, 2, 8, 8));
  EXPECT_EQ(bm->pixel(0, 0), system_color(sys_color::BtnShadow));
  EXPECT_EQ(bm->pixel(9, 9), system_color(sys_color::BtnHighlight));
  EXPECT_EQ(bm->pixel(1, 1), system_color(sys_color::DkShadow3d));
  EXPECT_EQ(bm->pixel(8, 8), system_color(sys_color::Light3d));
  EXPECT_EQ(bm->pixel(5, 5), system_color(sys_color::BtnFace));

  dc.draw_3d_rect({0, 0, 4, 4}, 0x0000FF, 0x00FF00);
  EXPECT_EQ(bm->pixel(0, 2), 0x0000FFu);
  EXPECT_EQ(bm->pixel(2, 0), 0x0000FFu);
  // The corners where the two colours meet, bottom left and top right, belong to the second
  // colour; the first stops one pixel short of them.
  EXPECT_EQ(bm->pixel(0, 3), 0x00FF00u);
  EXPECT_EQ(bm->pixel(3, 0), 0x00FF00u);
  EXPECT_EQ(bm->pixel(3, 3), 0x00FF00u);
}

TEST_F(DeviceContextTest, HatchedBrushAndItsBackground) {
  auto bm = surface(8, 8);
  DeviceContext dc(bm);
  dc.set_bk_mode(BkMode::Transparent);
  dc.fill_rect({0, 0, 8, 8}, Brush::hatched(Hatch::Horizontal, kBlack));
  EXPECT_EQ(count_pixels(*bm, kBlack), 8);
  dc.set_bk_mode(BkMode::Opaque);
  dc.set_bk_color(0x0000FF);
  dc.fill_rect({0, 0, 8, 8}, Brush::hatched(Hatch::Cross, kBlack));
  // One row and one column of 8 share a pixel: 8 + 8 - 1 = 15. The opaque background takes the
  // other 64 - 15 = 49, so nothing of the first fill shows through.
  EXPECT_EQ(count_pixels(*bm, kBlack), 15);
  EXPECT_EQ(count_pixels(*bm, 0x0000FF), 49);
}

TEST_F(DeviceContextTest, MonochromeTargetKeepsOnlyBlackAndWhite) {
  auto mono = Bitmap::create_filled({4, 1}, kWhite, BitmapFormat::Monochrome);
  DeviceContext dc(mono);
  dc.fill_rect({0, 0, 2, 1}, Brush::solid(rgb(200, 200, 200)));
  dc.fill_rect({2, 0, 4, 1}, Brush::solid(rgb(40, 40, 90)));
  // There are no shades between: the light grey ends up white and the dark colour black.
  EXPECT_EQ(picture(*mono), "..##\n");
  EXPECT_EQ(dc.device_caps(device_cap::BitsPixel), 1);
  DeviceContext fresh;  // a new memory context holds a 1x1 monochrome bitmap
  EXPECT_EQ(fresh.bitmap()->size(), Size(1, 1));
  EXPECT_TRUE(fresh.bitmap()->is_monochrome());
  EXPECT_TRUE(fresh.compatible_bitmap({8, 8})->is_monochrome());
  // The new bitmap takes its format from the one selected in the context, here a colour bitmap.
  // The temporary context is gone after this statement while the bitmap lives on through its
  // shared pointer.
  auto screen_like = DeviceContext(Bitmap::create({1, 1})).compatible_bitmap({8, 8});
  EXPECT_FALSE(screen_like->is_monochrome());
  EXPECT_EQ(screen_like->size(), Size(8, 8));
  // Selecting hands back the bitmap held before, so a caller can put it back later.
  auto old = fresh.select_bitmap(screen_like);
  EXPECT_TRUE(old->is_monochrome());
  EXPECT_EQ(fresh.bitmap(), screen_like);
  EXPECT_EQ(fresh.select_bitmap(nullptr), nullptr);  // nothing to select keeps the current one
  EXPECT_EQ(fresh.bitmap(), screen_like);
}

TEST_F(DeviceContextTest, RegionsFillFrameAndInvert) {
  // An L shape: a 4x2 bar over a 2x2 foot.
  Region shape = Region(Rect{1, 1, 5, 3}).united(Region(Rect{1, 3, 3, 5}));
  auto bm = surface(6, 6);
  DeviceContext dc(bm);
  // Only neighbours straight above, below, left and right count. (2, 2) stays white although the
  // pixel diagonal to it, (3, 3), is outside the shape, while (3, 2) lies directly above that
  // pixel and is inked.
  dc.frame_region(shape, Brush::solid(kBlack), 1, 1);
  // Every pixel with a neighbour outside the shape; only (2,2) has none.
  EXPECT_EQ(picture(*bm), "......\n.####.\n.#.##.\n.##...\n.##...\n......\n");
  bm->fill(kWhite);
  dc.set_window_org({1, 1});  // regions to fill are logical
  dc.fill_region(shape, Brush::solid(kBlack));
  EXPECT_EQ(picture(*bm), "####..\n####..\n##....\n##....\n......\n......\n");
  dc.invert_region(shape);
  // Inverting turns the 12 black pixels white again, so all 6 * 6 are white; this works only
  // because inverting follows the same window origin as the fill.
  EXPECT_EQ(count_pixels(*bm, kWhite), 36);
  dc.select_brush(Brush::solid(0x0000FF));
  dc.paint_region(shape);
  EXPECT_EQ(count_pixels(*bm, 0x0000FF), 12);
  // The window origin is still (1, 1), so logical (4, 4) is device pixel (3, 3). The return value
  // is the colour that was set.
  EXPECT_EQ(dc.set_pixel({4, 4}, 0x00FF00), 0x00FF00u);
  EXPECT_EQ(bm->pixel(3, 3), 0x00FF00u);
  EXPECT_EQ(dc.pixel({4, 4}), 0x00FF00u);
  EXPECT_EQ(dc.set_pixel({40, 4}, 0x00FF00), kColorNone);  // outside the surface
}

TEST_F(DeviceContextTest, PolygonOutlineAndFill) {
  auto bm = surface(7, 7);
  DeviceContext dc(bm);
  dc.select_brush(Brush::solid(0x0000FF));
  std::vector<Point> pts{{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  // The outline passes through the points themselves, so column 5 and row 5 are painted, unlike
  // the exclusive edges of rectangle(). The last point is joined to the first without being
  // repeated in the list.
  dc.polygon(pts);
  EXPECT_EQ(picture(*bm), ".......\n.#####.\n.#???#.\n.#???#.\n.#???#.\n.#####.\n.......\n");
}

}  // namespace
}  // namespace plat::gfx
