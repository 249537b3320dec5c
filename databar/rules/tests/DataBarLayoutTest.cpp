#include <gtest/gtest.h>

#include "databar/rules/VDataBarColumnWidths.h"
#include "databar/rules/VDataBarLayout.h"
#include "platform/store/AppProfile.h"
#include "platform/testkit/Fixture.h"

namespace {

using L = VDataBarLayout;

TEST(DataBarLayoutTest, Compute_StacksBoxesAtTheBottomAndSplitsTheRest) {
  L::Input input;
  input.client = {0, 0, 200, 600};
  input.tab_row_bottom = 20;
  input.value_box_height = 30;
  input.expression_box_height = 40;
  input.ratio = 0.5f;
  const L::Result r = L::Compute(input);
  EXPECT_EQ(r.expression_box, plat::Rect(8, 552, 192, 592));
  EXPECT_EQ(r.value_box, plat::Rect(8, 522, 192, 552));
  // split = 20 + round(0.5 * (522 - 20)) - 4
  EXPECT_EQ(r.split, 267);
  EXPECT_EQ(r.tree, plat::Rect(8, 28, 192, 267));
  EXPECT_EQ(r.list, plat::Rect(8, 275, 192, 514));

  input.has_tree = false;
  EXPECT_EQ(L::Compute(input).list, plat::Rect(8, 28, 192, 514));
}

TEST(DataBarLayoutTest, RatioFromDrag_StaysWithinBounds) {
  struct Case {
    int32_t mouse_y;
    float expected;
  } cases[] = {{-500, L::kMinRatio}, {5000, L::kMaxRatio}, {20 + 50, 0.5f}};
  for (const Case& c : cases) {
    // Pressed on the split line itself (press_y == split + 4 puts the top at mouse_y).
    EXPECT_FLOAT_EQ(L::RatioFromDrag(0.47f, c.mouse_y, 104, 100, 20, 120), c.expected) << c.mouse_y;
  }
  // A bar without height below its tabs keeps its ratio instead of dividing by zero.
  EXPECT_FLOAT_EQ(L::RatioFromDrag(0.3f, 50, 50, 10, 20, 20), 0.3f);
}

TEST(DataBarLayoutTest, WidthFromDrag_NeverBelow24NorBeyondTheFrame) {
  EXPECT_EQ(L::WidthFromDrag(100, -200, 800), L::kMinBarWidth);
  EXPECT_EQ(L::WidthFromDrag(100, 1000, 800), 800);
  EXPECT_EQ(L::WidthFromDrag(100, 50, 800), 150);
  EXPECT_EQ(L::WidthFromDrag(100, 50, 10), L::kMinBarWidth);
}

TEST(DataBarLayoutTest, Splitters_AreFoundOnTheirBands) {
  L::Input input;
  input.client = {0, 0, 200, 600};
  input.tab_row_bottom = 20;
  const L::Result r = L::Compute(input);
  EXPECT_TRUE(L::IsOnEdge(input.client, {195, 300}));
  EXPECT_FALSE(L::IsOnEdge(input.client, {191, 300}));
  EXPECT_TRUE(L::IsOnSplit(r, {50, r.split}));
  EXPECT_TRUE(L::IsOnSplit(r, {50, r.split + 7}));
  EXPECT_FALSE(L::IsOnSplit(r, {50, r.split + 8}));
}

class ColumnWidthsTest : public plat::testkit::Fixture {};

TEST_F(ColumnWidthsTest, Widths_SurviveFromOneRunToTheNext) {
  plat::store::AppProfile profile("Local AppWizard-Generated Applications", "Korvath");
  VDataBarColumnWidths first;
  first.Read(profile);
  EXPECT_EQ(first.Get(3), VDataBarColumnWidths::kDefaultWidth);
  first.Set(3, 240);
  first.Set(10, 5);  // beyond the ten: ignored
  ASSERT_TRUE(first.Write(profile));
  EXPECT_EQ(profile.get_int("Data Bar", "Column Width 3", 0), 240);

  VDataBarColumnWidths next;
  next.Read(profile);
  EXPECT_EQ(next.Get(3), 240);
  EXPECT_EQ(next.Get(9), VDataBarColumnWidths::kDefaultWidth);
  EXPECT_EQ(next.Get(10), VDataBarColumnWidths::kDefaultWidth);
}

// Two programs of one person: a column widened in one stays so when the other, which left its
// columns as it read them but narrowed another, writes its widths later.
TEST_F(ColumnWidthsTest, AColumnWidenedInOneProgramStaysWhenTheOtherWritesLater) {
  plat::store::AppProfile profile("Local AppWizard-Generated Applications", "Korvath");
  VDataBarColumnWidths other;
  other.Read(profile);
  VDataBarColumnWidths mine;
  mine.Read(profile);
  mine.Set(3, 240);
  ASSERT_TRUE(mine.Write(profile));
  other.Set(5, 80);
  ASSERT_TRUE(other.Write(profile));
  EXPECT_EQ(profile.get_int("Data Bar", "Column Width 3", 0), 240);
  EXPECT_EQ(profile.get_int("Data Bar", "Column Width 5", 0), 80);
}

}  // namespace
