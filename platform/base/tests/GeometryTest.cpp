/*
 * Tests the small value types of the base layer: which pixels a rectangle covers, how rectangles
 * combine, the byte order of colours and the life of table handles. One handle test starts the
 * counter at its highest value, to reach the wrap without billions of inserts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/base/HandleTable.h"

namespace plat {
namespace {

TEST(Rect, EdgesAreExclusive) {
  const Rect r(1, 1, 3, 3);
  EXPECT_EQ(r.width(), 2);
  EXPECT_TRUE(r.contains(Point(1, 1)));
  EXPECT_TRUE(r.contains(Point(2, 2)));
  EXPECT_FALSE(r.contains(Point(3, 2)));
  EXPECT_FALSE(r.contains(Point(2, 3)));
  EXPECT_TRUE(Rect(5, 5, 5, 9).is_empty());
}

TEST(Rect, IntersectionAndUnion) {
  const Rect a(0, 0, 10, 10), b(5, 5, 15, 15), far(20, 20, 30, 30);
  EXPECT_EQ(a.intersected(b), Rect(5, 5, 10, 10));
  EXPECT_TRUE(a.intersected(far).is_empty());
  EXPECT_FALSE(a.intersects(Rect(10, 0, 20, 10)));  // touching edges do not overlap
  EXPECT_EQ(a.united(b), Rect(0, 0, 15, 15));
  EXPECT_EQ(a.united(Rect()), a);
  EXPECT_EQ(Rect(4, 6, 1, 2).normalized(), Rect(1, 2, 4, 6));
}

TEST(Color, ChannelsSitRedLow) {
  const Color c = rgb(0x12, 0x34, 0x56);
  EXPECT_EQ(c, 0x00563412u);
  EXPECT_EQ(red_of(c), 0x12);
  EXPECT_EQ(green_of(c), 0x34);
  EXPECT_EQ(blue_of(c), 0x56);
}

TEST(HandleTable, HandlesAreNonZeroAndNotReusedSoon) {
  HandleTable<std::unique_ptr<std::string>> table;
  const Handle a = table.insert(std::make_unique<std::string>("a"));
  const Handle b = table.insert(std::make_unique<std::string>("b"));
  EXPECT_NE(a, kNullHandle);
  EXPECT_NE(a, b);
  ASSERT_NE(table.find(a), nullptr);
  // The first star reaches the stored unique_ptr, the second its string.
  EXPECT_EQ(**table.find(a), "a");
  auto taken = table.remove(a);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(**taken, "a");
  EXPECT_EQ(table.find(a), nullptr);
  EXPECT_FALSE(table.remove(a).has_value());
  const Handle c = table.insert(std::make_unique<std::string>("c"));
  // The counter has moved past the freed handle, so the three inserts give 1, 2 and 3.
  EXPECT_NE(c, a);
  EXPECT_EQ(table.size(), 2u);
}

TEST(HandleTable, SkipsZeroAndLiveEntriesWhenTheCounterWraps) {
  HandleTable<int> table(0xFFFFFFFFu);
  const Handle last = table.insert(1);
  EXPECT_EQ(last, 0xFFFFFFFFu);
  // The counter ran over to 0, which insert skips as the null handle, giving 1.
  EXPECT_EQ(table.insert(2), 1u);
  HandleTable<int> small(1);
  small.insert(10);  // 1
  small.insert(11);  // 2
  small.remove(1);
  // Handle 1 is free again, but the counter stands at 3 and is not moved back.
  EXPECT_EQ(small.insert(12), 3u);
}

}  // namespace
}  // namespace plat
