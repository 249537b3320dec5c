/*
 * Checks how regions combine, compare, take shape from polygons, ellipses and round rectangles,
 * and move, using small figures whose pixels can be counted by hand. Results are compared as whole
 * regions where one rectangle describes them, and otherwise by area(), contains() or the bounding
 * box. Rectangles are half open: the right and bottom edges lie outside.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/Region.h"

namespace plat::gfx {
namespace {

// Adds up the rectangles the region hands out, which equals its pixel count only while those
// rectangles do not overlap.
int area(const Region& r) {
  int n = 0;
  r.for_each_rect([&](const Rect& rc) {
    n += rc.width() * rc.height();
    return IterationDecision::Continue;
  });
  return n;
}

TEST(Region, CombinesByEveryOperation) {
  Region a(Rect{0, 0, 10, 10}), b(Rect{5, 5, 15, 15});
  EXPECT_EQ(a.combined(b, RegionOp::And), Region(Rect{5, 5, 10, 10}));
  // Each square has 100 pixels and they share 5 x 5 = 25: Or gives 200 - 25 = 175, Xor 200 - 50 =
  // 150 and Diff 100 - 25 = 75.
  EXPECT_EQ(area(a.combined(b, RegionOp::Or)), 175);
  EXPECT_EQ(area(a.combined(b, RegionOp::Xor)), 150);
  EXPECT_EQ(area(a.combined(b, RegionOp::Diff)), 75);
  EXPECT_EQ(a.combined(b, RegionOp::Copy), a);
  EXPECT_EQ(a.combined(b, RegionOp::Or).bounding_rect(), Rect(0, 0, 15, 15));
  EXPECT_EQ(a.combined(b, RegionOp::Or).kind(), RegionKind::Complex);
  EXPECT_EQ(a.kind(), RegionKind::Simple);
  EXPECT_EQ(a.combined(Region(Rect{20, 20, 30, 30}), RegionOp::And).kind(), RegionKind::Null);
}

TEST(Region, SamePixelsCompareEqualHoweverBuilt) {
  Region left(Rect{0, 0, 5, 10}), right(Rect{5, 0, 10, 10});
  EXPECT_EQ(left.united(right), Region(Rect{0, 0, 10, 10}));
  Region top(Rect{0, 0, 10, 5}), bottom(Rect{0, 5, 10, 10});
  EXPECT_EQ(top.united(bottom), Region(Rect{0, 0, 10, 10}));
  Region hole = Region(Rect{0, 0, 10, 10}).subtracted(Region(Rect{3, 3, 6, 6}));
  EXPECT_EQ(hole.united(Region(Rect{3, 3, 6, 6})), Region(Rect{0, 0, 10, 10}));
  EXPECT_FALSE(hole.contains({4, 4}));
  EXPECT_TRUE(hole.contains({2, 4}));
  EXPECT_FALSE(hole.contains({10, 0}));
}

TEST(Region, PolygonCoversPixelCentresInside) {
  std::vector<Point> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_EQ(Region::from_polygon(square, FillMode::Alternate), Region(Rect{0, 0, 4, 4}));
  std::vector<Point> triangle{{0, 0}, {8, 0}, {0, 8}};
  Region t = Region::from_polygon(triangle, FillMode::Winding);
  // A pixel centre (x + 0.5, y + 0.5) is inside while x + y + 1 < 8: (6, 0) gives 7 and is in, (7,
  // 1) gives 9 and is out.
  EXPECT_TRUE(t.contains({0, 0}));
  EXPECT_TRUE(t.contains({6, 0}));
  EXPECT_FALSE(t.contains({7, 1}));
  EXPECT_EQ(area(t), 7 + 6 + 5 + 4 + 3 + 2 + 1);  // row y holds 7 - y pixel centres
}

TEST(Region, FillModesDifferOnOverlappingLoops) {
  // A square traced twice around: alternate leaves it empty, winding fills it.
  std::vector<Point> twice{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_TRUE(Region::from_polygon(twice, FillMode::Alternate).is_empty());
  EXPECT_EQ(Region::from_polygon(twice, FillMode::Winding), Region(Rect{0, 0, 4, 4}));
  // Two separate squares as one figure.
  std::vector<Point> pts{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {5, 0}, {7, 0}, {7, 2}, {5, 2}};
  // The first four points form one square and the next four the other, 2 x 2 pixels each.
  std::vector<int32_t> counts{4, 4};
  EXPECT_EQ(area(Region::from_polygons(pts, counts, FillMode::Alternate)), 8);
}

TEST(Region, EllipseTouchesItsBoxAndIsSymmetric) {
  Region e = Region::from_ellipse({10, 20, 21, 29});
  EXPECT_EQ(e.bounding_rect(), Rect(10, 20, 21, 29));
  for (int32_t y = 20; y < 29; ++y) {
    for (int32_t x = 10; x < 21; ++x) {
      // The box holds columns 10 to 20 and rows 20 to 28, so x mirrors to 10 + 20 - x and y to 20
      // + 28 - y.
      EXPECT_EQ(e.contains({x, y}), e.contains({30 - x, y})) << x << "," << y;
      EXPECT_EQ(e.contains({x, y}), e.contains({x, 48 - y})) << x << "," << y;
    }
  }
  EXPECT_FALSE(e.contains({10, 20}));  // corners are outside
  EXPECT_TRUE(Region::from_ellipse({5, 5, 5, 9}).is_empty());
}

TEST(Region, RoundRectangleLosesItsCorners) {
  Region rr = Region::from_round_rect({0, 0, 20, 10}, {8, 8});
  EXPECT_EQ(rr.bounding_rect(), Rect(0, 0, 20, 10));
  EXPECT_FALSE(rr.contains({0, 0}));
  EXPECT_FALSE(rr.contains({19, 9}));
  EXPECT_TRUE(rr.contains({10, 0}));
  EXPECT_TRUE(rr.contains({0, 5}));
  EXPECT_EQ(Region::from_round_rect({0, 0, 20, 10}, {0, 0}), Region(Rect{0, 0, 20, 10}));
}

TEST(Region, TranslatesAndMaps) {
  Region r = Region(Rect{0, 0, 2, 2}).united(Region(Rect{4, 4, 6, 6}));
  EXPECT_EQ(r.translated(10, 1).bounding_rect(), Rect(10, 1, 16, 7));
  Region doubled = r.mapped([](Point p) { return Point{p.x * 2, p.y * 2}; });
  EXPECT_EQ(doubled.bounding_rect(), Rect(0, 0, 12, 12));
  // Both 2 x 2 squares become 4 x 4, so 2 * 16 = 32 pixels; r itself keeps its two rectangles.
  EXPECT_EQ(area(doubled), 32);
  EXPECT_EQ(r.rect_count(), 2u);
}

}  // namespace
}  // namespace plat::gfx
