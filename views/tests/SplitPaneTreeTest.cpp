/*
 * Checks a tree of split panes: how a split divides its extent among its children, and how bars,
 * insertions, removals and stream records change the tree. "HO" splits stack their children from
 * top to bottom, "VE" splits set them side by side, and "VI" leaves hold the content. Most tests
 * build a detached tree with the helpers, hand it to MakeRoot for a slot, a size and a layout,
 * then act on one pane and compare the extents of its siblings. Positions are absolute within the
 * tree, and a pane is at least 40 by 40, which explains many of the expected numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "platform/testkit/Fixture.h"
#include "views/VSplitPane.h"
#include "views/VSplitPaneView.h"

namespace {

using Owned = VSplitPaneBase::Owned;

// The code must name a split, "HO" or "VE", because the downcast is unchecked. The children are
// moved out of the vector and keep its order, which is the order from top to bottom or left to
// right.
std::unique_ptr<VSplitPane> Split(const char* code, std::vector<Owned> children) {
  std::unique_ptr<VSplitPane> split(
      static_cast<VSplitPane*>(VSplitPaneBase::Create(code).release()));
  for (Owned& child : children) split->AddChild(std::move(child));
  return split;
}

Owned Leaf() { return std::make_unique<VSplitPaneView>(); }

std::vector<Owned> Leaves(int n) {
  std::vector<Owned> out;
  for (int i = 0; i < n; ++i) out.push_back(Leaf());
  return out;
}

// The along extents of a split's children.
std::vector<int32_t> Extents(const VSplitPane& split) {
  // AlongExtent picks the height for a stacked split and the width for a side-by-side one, so the
  // same list of numbers serves both directions.
  std::vector<int32_t> out;
  for (size_t i = 0; i < split.GetChildCount(); ++i) {
    const VSplitPaneBase* child = split.GetChild(i);
    out.push_back(split.AlongExtent(child->GetWidth(), child->GetHeight()));
  }
  return out;
}

// Every split's children follow each other, fill its extent along the axis exactly and have
// its extent across it.
void ExpectConsistent(const VSplitPaneBase& node) {
  // A leaf has no children to check, so the cast giving null is what ends the recursion.
  const auto* split = dynamic_cast<const VSplitPane*>(&node);
  if (!split) return;
  int32_t along = 0;
  for (size_t i = 0; i < split->GetChildCount(); ++i) {
    const VSplitPaneBase& child = *split->GetChild(i);
    SCOPED_TRACE(testing::Message() << split->GetTypeCode() << " child " << i);
    EXPECT_EQ(split->CrossExtent(child.GetWidth(), child.GetHeight()),
              split->CrossExtent(split->GetWidth(), split->GetHeight()));
    // The sum of the earlier children's extents is where the next one has to start. A gap or
    // overlap therefore shows up at the child after it, and a wrong total in the last check.
    const plat::Point expected_at = split->GetOrientation() == VSplitPaneBase::kStacked
                                        ? plat::Point{split->GetX(), split->GetY() + along}
                                        : plat::Point{split->GetX() + along, split->GetY()};
    EXPECT_EQ(child.GetRect().top_left(), expected_at);
    along += split->AlongExtent(child.GetWidth(), child.GetHeight());
    ExpectConsistent(child);
  }
  EXPECT_EQ(along, split->AlongExtent(split->GetWidth(), split->GetHeight()));
}

// Owns the tree under test. The fixture's root_ is also the slot that the tree rewrites when
// another node becomes its root, so it has to outlive each call on the tree.
class SplitPaneTreeTest : public plat::testkit::Fixture {
 protected:
  // A root split in the given size, laid out.
  void MakeRoot(Owned node, int32_t width, int32_t height) {
    root_ = std::move(node);
    // The root has no parent to hold it, so it is told which pointer owns it. InsertAt and
    // RemovePane replace the root through this slot.
    root_->SetRootSlot(&root_);
    root_->SetSize(width, height);
    root_->Layout();
  }
  // Valid only while the root is a split. It is looked up anew at each call because an insertion
  // or removal can put another node in root_.
  VSplitPane& RootSplit() { return static_cast<VSplitPane&>(*root_); }

  Owned root_;
};

TEST_F(SplitPaneTreeTest, Division_EdgesComeFromTheRunningSum) {
  struct Case {
    std::vector<double> weights;
    int32_t extent;
    std::vector<int32_t> expected;
  };
  // Each edge is the rounded running sum of the weights, and an extent is the distance between two
  // edges. Three thirds of 200 put the edges at 67, 133 and 200, giving 67, 66, 67, so the
  // rounding never adds up to a wrong total. With 101, the first edge is 50.5 rounded to 51, which
  // leaves 50. In the last case an extent of 0 is raised to 80, two minimums of 40.
  const Case cases[] = {
      {{0.5, 0.5}, 101, {51, 50}},
      {{0.25, 0.75}, 200, {50, 150}},
      {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 200, {67, 66, 67}},
      {{0.6, 0.4}, 0, {40, 40}},  // the split never goes below its minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extent);
    auto split = Split("HO", Leaves(static_cast<int>(c.weights.size())));
    for (size_t i = 0; i < c.weights.size(); ++i) {
      // A child without an extent would make the split reset the weights, so each gets a height of
      // 1 before its weight is set.
      split->GetChild(i)->StoreSize(100, 1);
      split->GetChild(i)->SetWeight(c.weights[i]);
    }
    ASSERT_TRUE(split->SetSize(100, c.extent));
    EXPECT_EQ(Extents(*split), c.expected);
    EXPECT_EQ(split->GetChild(0)->GetWidth(), 100);
  }
}

// One child without a width is enough to discard both weights: 200 is divided 100 and 100, not 150
// and 50 as 0.75 and 0.25 would give.
TEST_F(SplitPaneTreeTest, Division_ChildWithoutExtentResetsTheWeights) {
  auto split = Split("VE", Leaves(2));
  split->GetChild(0)->StoreSize(150, 50);
  split->GetChild(0)->SetWeight(0.75);
  split->GetChild(1)->SetWeight(0.25);  // never had a size
  ASSERT_TRUE(split->SetSize(200, 50));
  EXPECT_EQ(Extents(*split), (std::vector<int32_t>{100, 100}));
  EXPECT_DOUBLE_EQ(split->GetChild(0)->GetWeight(), 0.5);
}

// By weight alone, 200 would be divided 180, 10 and 10. The second pane is held at its minimum of
// 50 and the third at 40, so the first gets the remaining 110.
TEST_F(SplitPaneTreeTest, Division_KeepsEveryChildAtItsMinimum) {
  auto split = Split("HO", Leaves(3));
  for (size_t i = 0; i < 3; ++i) split->GetChild(i)->StoreSize(100, 10);
  split->GetChild(0)->SetWeight(0.9);
  split->GetChild(1)->SetWeight(0.05);
  split->GetChild(2)->SetWeight(0.05);
  static_cast<VSplitPaneView*>(split->GetChild(1))->SetMinSize(40, 50);
  ASSERT_TRUE(split->SetSize(100, 200));
  EXPECT_EQ(Extents(*split), (std::vector<int32_t>{110, 50, 40}));
}

TEST_F(SplitPaneTreeTest, MinimumSizes_OfLeavesAndSplits) {
  VSplitPaneView leaf;
  EXPECT_EQ(leaf.GetMinSize(), (std::pair<int32_t, int32_t>{40, 40}));
  // Each dimension is limited on its own: 39 is raised to 40 while 60 is kept.
  leaf.SetMinSize(39, 60);
  EXPECT_EQ(leaf.GetMinSize(), (std::pair<int32_t, int32_t>{40, 60}));

  std::vector<Owned> children;
  children.push_back(Leaf());
  children.push_back(Split("VE", Leaves(3)));
  auto tree = Split("HO", std::move(children));
  // Minimums add up along a split's axis, and the largest counts across it. The row needs 3 * 40 =
  // 120 by 40, so the stack needs a width of 120 and a height of 40 + 40 = 80.
  EXPECT_EQ(tree->GetMinSize(), (std::pair<int32_t, int32_t>{120, 80}));
  EXPECT_EQ(tree->CountSplits(), 2);
  EXPECT_EQ(tree->GetDepth(), 2);
  EXPECT_EQ(tree->GetTypeCode(), "HO");
  EXPECT_EQ(tree->GetChild(1)->GetTypeCode(), "VE");
  EXPECT_EQ(tree->GetChild(0)->GetTypeCode(), "VI");
}

TEST_F(SplitPaneTreeTest, Layout_PlacesChildrenOneAfterTheOther) {
  std::vector<Owned> children;
  children.push_back(Leaf());
  children.push_back(Split("VE", Leaves(2)));
  MakeRoot(Split("HO", std::move(children)), 200, 100);
  const auto& lower = static_cast<const VSplitPane&>(*RootSplit().GetChild(1));
  EXPECT_EQ(RootSplit().GetChild(0)->GetRect(), plat::Rect(0, 0, 200, 50));
  EXPECT_EQ(lower.GetRect(), plat::Rect(0, 50, 200, 100));
  // Children of a nested split are placed in the coordinates of the whole tree, not relative to
  // their split, hence the top of 50.
  EXPECT_EQ(lower.GetChild(0)->GetRect(), plat::Rect(0, 50, 100, 100));
  EXPECT_EQ(lower.GetChild(1)->GetRect(), plat::Rect(100, 50, 200, 100));
  // A split without children has nothing to lay out and reports false.
  EXPECT_FALSE(Split("HO", {})->Layout());
  EXPECT_EQ(RootSplit().GetLargestPane(), RootSplit().GetChild(0));
}

TEST_F(SplitPaneTreeTest, BarHits_WithinThreePixelsOfTheEdge) {
  std::vector<Owned> children;
  children.push_back(Leaf());
  children.push_back(Split("VE", Leaves(2)));
  MakeRoot(Split("HO", std::move(children)), 200, 100);
  struct Case {
    plat::Point point;
    int32_t horizontal;
    int32_t vertical;
  };
  // The horizontal bar lies at y = 50 over the full width, the vertical one at x = 100 only from y
  // = 50 down. So (100, 52) hits both, while (100, 20) hits neither because the upper pane has no
  // bar through it. Along its length the horizontal bar still answers slightly past the ends, at
  // -2 and 202 but not at -3.
  const Case cases[] = {
      {{50, 47}, 1, 0}, {{50, 53}, 1, 0}, {{50, 46}, 0, 0},  {{50, 54}, 0, 0},
      {{-2, 50}, 1, 0}, {{-3, 50}, 0, 0}, {{202, 50}, 1, 0}, {{100, 75}, 0, 1},
      {{97, 75}, 0, 1}, {{96, 75}, 0, 0}, {{100, 52}, 1, 1}, {{100, 20}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    std::vector<VSplitPaneBase*> list;
    EXPECT_EQ(root_->HitHorizontalBars(c.point, &list), c.horizontal);
    EXPECT_EQ(list.size(), static_cast<size_t>(c.horizontal));
    // The list is optional: with null the hits are only counted.
    EXPECT_EQ(root_->HitVerticalBars(c.point, nullptr), c.vertical);
  }
  std::vector<VSplitPaneBase*> list;
  root_->HitHorizontalBars({50, 50}, &list);
  ASSERT_EQ(list.size(), 1u);
  // A bar is reported as the pane in front of it, here the one above, which is the pane whose edge
  // is then moved.
  EXPECT_EQ(list[0], RootSplit().GetChild(0));
}

TEST_F(SplitPaneTreeTest, MovingABar_TradesBetweenNeighboursAboveTheirMinimum) {
  // Three equal panes of 60, so the bars start at y = 60 and y = 120. MoveEdgeTo takes the new
  // position of the pane's far edge, not a distance.
  MakeRoot(Split("HO", Leaves(3)), 100, 180);
  VSplitPaneBase* first = RootSplit().GetChild(0);
  VSplitPaneBase* second = RootSplit().GetChild(1);

  EXPECT_FALSE(first->MoveEdgeTo(VSplitPaneBase::kUnchanged, 80).is_empty());
  EXPECT_EQ(Extents(RootSplit()), (std::vector<int32_t>{80, 40, 60}));
  // The weights follow the new extents, so a later resize keeps the proportions the bar was moved
  // to.
  EXPECT_DOUBLE_EQ(second->GetWeight(), 40.0 / 180);
  // The second pane is at its minimum: the next one below gives the room.
  EXPECT_FALSE(first->MoveEdgeTo(VSplitPaneBase::kUnchanged, 90).is_empty());
  EXPECT_EQ(Extents(RootSplit()), (std::vector<int32_t>{90, 40, 50}));
  // Moving up, the nearest pane above that can shrink gives way.
  EXPECT_FALSE(second->MoveEdgeTo(VSplitPaneBase::kUnchanged, 110).is_empty());
  // The second pane's lower edge was at 90 + 40 = 130. Moving it to 110 takes 20 from the first
  // pane, since the second is already at 40, and gives them to the third: 50 + 20 = 70.
  EXPECT_EQ(Extents(RootSplit()), (std::vector<int32_t>{70, 40, 70}));
  EXPECT_EQ(RootSplit().GetChild(2)->GetY(), 110);
  // The last pane has no bar below it.
  EXPECT_TRUE(RootSplit().GetChild(2)->GrowBy(0, -10).is_empty());
}

TEST_F(SplitPaneTreeTest, DropSide_DiagonalsCutTheClientIntoFourTriangles) {
  VSplitPaneView pane;
  pane.StoreSize(106, 106);  // client 3..103 inside the bevel
  struct Case {
    plat::Point point;
    int32_t side;
  };
  // Less the bevel of 3, the client is 100 by 100, so (23, 23) is (20, 20) and (83, 23) is (80,
  // 20). The last four points lie exactly on a diagonal and fix which of the two adjoining sides
  // wins there.
  const Case cases[] = {
      {{10, 53}, VSplitPaneBase::kLeft},   {{96, 53}, VSplitPaneBase::kRight},
      {{53, 10}, VSplitPaneBase::kTop},    {{53, 96}, VSplitPaneBase::kBottom},
      {{23, 23}, VSplitPaneBase::kTop},     // on the diagonal from the top-left corner
      {{83, 83}, VSplitPaneBase::kRight},   // on it, in the lower half
      {{83, 23}, VSplitPaneBase::kRight},   // on the other diagonal, upper half
      {{23, 83}, VSplitPaneBase::kBottom},  // on it, lower half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(pane.GetDropSide(c.point), c.side);
  }
}

TEST_F(SplitPaneTreeTest, InsertAt_WrapsARootLeafInANewSplit) {
  MakeRoot(Leaf(), 200, 100);
  // Both panes are remembered as raw pointers before the call, because InsertAt changes what root_
  // holds and takes the new pane out of the caller's pointer.
  VSplitPaneBase* old_root = root_.get();
  Owned pane = Leaf();
  VSplitPaneBase* inserted = pane.get();
  const plat::Rect changed = old_root->InsertAt(pane, VSplitPaneBase::kLeft);
  EXPECT_EQ(changed, plat::Rect(0, 0, 200, 100));
  EXPECT_EQ(pane, nullptr);
  ASSERT_EQ(root_->GetTypeCode(), "VE");
  EXPECT_EQ(root_->GetRootSlot(), &root_);
  // The old root is now a child of the new split, so only the split may keep the slot.
  EXPECT_EQ(old_root->GetRootSlot(), nullptr);
  ASSERT_EQ(RootSplit().GetChildCount(), 2u);
  EXPECT_EQ(RootSplit().GetChild(0), inserted);
  // The new pane enters at its minimum of 40, and the old one keeps the rest until TakeFairShare
  // evens them out at 200 / 2.
  EXPECT_EQ(Extents(RootSplit()), (std::vector<int32_t>{40, 160}));
  inserted->TakeFairShare();
  EXPECT_EQ(Extents(RootSplit()), (std::vector<int32_t>{100, 100}));
  EXPECT_EQ(inserted->GetRect(), plat::Rect(0, 0, 100, 100));
}

TEST_F(SplitPaneTreeTest, InsertAt_JoinsAParentOfTheSameDirection) {
  MakeRoot(Split("HO", Leaves(2)), 100, 200);
  VSplitPaneBase* lower = RootSplit().GetChild(1);
  Owned pane = Leaf();
  VSplitPaneBase* inserted = pane.get();
  EXPECT_FALSE(lower->InsertAt(pane, VSplitPaneBase::kTop).is_empty());
  ASSERT_EQ(RootSplit().GetChildCount(), 3u);
  EXPECT_EQ(RootSplit().GetChild(1), inserted);
  // The new pane's 40 come from both old panes, not just the one it was dropped on: the remaining
  // 160 are divided in their former ratio of 1 to 1.
  EXPECT_EQ(Extents(RootSplit()), (std::vector<int32_t>{80, 40, 80}));

  // Beside a pane of the stack: a side-by-side split takes that pane's place.
  Owned beside = Leaf();
  EXPECT_FALSE(inserted->InsertAt(beside, VSplitPaneBase::kRight).is_empty());
  EXPECT_EQ(RootSplit().GetChild(1)->GetTypeCode(), "VE");
  EXPECT_EQ(RootSplit().CountSplits(), 2);
  std::vector<VSplitPaneBase*> panes;
  root_->CollectPanes(panes);
  EXPECT_EQ(panes.size(), 4u);
}

TEST_F(SplitPaneTreeTest, InsertAt_WithoutRoomChangesNothing) {
  // Each pane is 40 by 60. A third beside them would need a width of 120 where there are 80, and
  // one stacked on the left pane a height of 80 where there are 60. A root has no parent from
  // which to take more room.
  MakeRoot(Split("VE", Leaves(2)), 80, 60);
  VSplitPaneBase* left = RootSplit().GetChild(0);
  for (int32_t side : {VSplitPaneBase::kLeft, VSplitPaneBase::kTop}) {
    SCOPED_TRACE(side);
    Owned pane = Leaf();
    EXPECT_TRUE(left->InsertAt(pane, side).is_empty());
    EXPECT_NE(pane, nullptr);  // still the caller's
    EXPECT_EQ(root_->GetTypeCode(), "VE");
    EXPECT_EQ(RootSplit().GetChildCount(), 2u);
    EXPECT_EQ(RootSplit().GetChild(0), left);
    EXPECT_EQ(Extents(RootSplit()), (std::vector<int32_t>{40, 40}));
  }
}

TEST_F(SplitPaneTreeTest, InsertAt_ANestedSplitGrowsAcrossItsParentsAxis) {
  std::vector<Owned> children;
  children.push_back(Leaf());
  children.push_back(Split("VE", Leaves(2)));
  MakeRoot(Split("HO", std::move(children)), 100, 200);
  // The stack starts as 100 and 100. Moving the bar to 160 leaves the row 40 high, too low for two
  // panes on top of each other.
  RootSplit().GetChild(0)->MoveEdgeTo(VSplitPaneBase::kUnchanged, 160);
  auto* row = static_cast<VSplitPane*>(RootSplit().GetChild(1));
  ASSERT_EQ(row->GetHeight(), 40);  // the row is at its minimum height

  Owned pane = Leaf();
  VSplitPaneBase* inserted = pane.get();
  EXPECT_FALSE(row->GetChild(0)->InsertAt(pane, VSplitPaneBase::kTop).is_empty());
  // The row grew to hold two stacked panes, and the pane above gave up the room.
  EXPECT_EQ(Extents(RootSplit()), (std::vector<int32_t>{120, 80}));
  EXPECT_EQ(row->GetChild(0)->GetTypeCode(), "HO");
  // The row now starts at 120 and each of its columns is 50 wide, so the new pane takes the upper
  // 40 of the left column.
  EXPECT_EQ(inserted->GetRect(), plat::Rect(0, 120, 50, 160));
  ExpectConsistent(*root_);
}

TEST_F(SplitPaneTreeTest, RemovePane_LastChildTakesTheSplitsPlace) {
  MakeRoot(Split("VE", Leaves(2)), 200, 100);
  VSplitPaneBase* right = RootSplit().GetChild(1);
  Owned detached;
  // Once one child is left, the split gives up its place in root_ to that child. The root is then
  // a leaf, so RootSplit() must not be used after this call.
  const plat::Rect changed = root_->RemovePane(RootSplit().GetChild(0), false, &detached);
  EXPECT_EQ(changed, plat::Rect(0, 0, 200, 100));
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->GetParent(), nullptr);
  EXPECT_EQ(root_.get(), right);
  EXPECT_EQ(right->GetRect(), plat::Rect(0, 0, 200, 100));
  EXPECT_EQ(right->GetRootSlot(), &root_);
  // The only pane cannot go.
  EXPECT_TRUE(root_->RemovePane(right, true, nullptr).is_empty());
}

TEST_F(SplitPaneTreeTest, RemovePane_InANestedSplit) {
  std::vector<Owned> children;
  children.push_back(Leaf());
  children.push_back(Split("VE", Leaves(3)));
  MakeRoot(Split("HO", std::move(children)), 120, 100);
  auto* row = static_cast<VSplitPane*>(RootSplit().GetChild(1));
  EXPECT_FALSE(root_->RemovePane(row->GetChild(1), true, nullptr).is_empty());
  ASSERT_EQ(row->GetChildCount(), 2u);
  // The three panes were 40 wide each; the freed 40 are shared equally by the other two.
  EXPECT_EQ(Extents(*row), (std::vector<int32_t>{60, 60}));
  // Taken before the next removal, because the row gives way to this pane and the row pointer is
  // not to be used afterwards.
  VSplitPaneBase* survivor = row->GetChild(1);
  EXPECT_FALSE(root_->RemovePane(row->GetChild(0), true, nullptr).is_empty());
  // The row collapsed into its last pane, which now sits in the stack.
  EXPECT_EQ(RootSplit().GetChild(1), survivor);
  EXPECT_EQ(survivor->GetParent(), &RootSplit());
  EXPECT_EQ(survivor->GetRect(), plat::Rect(0, 50, 120, 100));
  ExpectConsistent(*root_);

  // A split holding one leaf is left empty when that leaf goes.
  auto lone = Split("HO", Leaves(1));
  lone->SetSize(50, 50);
  VSplitPaneBase* leaf = lone->GetChild(0);
  EXPECT_FALSE(lone->RemovePane(leaf, true, nullptr).is_empty());
  EXPECT_EQ(lone->GetChildCount(), 0u);
}

TEST_F(SplitPaneTreeTest, EqualizeChild_TakesFromTheOthersInOrder) {
  MakeRoot(Split("HO", Leaves(3)), 100, 300);
  RootSplit().GetChild(0)->SetWeight(0.5);
  RootSplit().GetChild(1)->SetWeight(0.4);
  RootSplit().GetChild(2)->SetWeight(0.1);
  // The third pane needs 1/3 - 0.1, about 0.233. The first gives 1/6, which brings it down to its
  // fair third, and the second gives the missing 0.067, going from 0.4 to 1/3. No pane is taken
  // below its fair share.
  RootSplit().EqualizeChild(RootSplit().GetChild(2));
  EXPECT_NEAR(RootSplit().GetChild(0)->GetWeight(), 1.0 / 3, 1e-9);
  EXPECT_NEAR(RootSplit().GetChild(1)->GetWeight(), 0.4 - (1.0 / 3 - 0.1 - 1.0 / 6), 1e-9);
  EXPECT_NEAR(RootSplit().GetChild(2)->GetWeight(), 1.0 / 3, 1e-9);
  EXPECT_EQ(Extents(RootSplit()), (std::vector<int32_t>{100, 100, 100}));
}

// ---------------------------------------------------------------- records

std::string WriteRecord(VSplitPaneBase& pane) {
  // The type code goes in front of the pane's own record because the reader has to know which
  // class to create before it can read the rest. Flushing comes before the string is taken, so
  // that it holds the whole record.
  std::ostringstream out;
  VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
  stream.WriteString(pane.GetTypeCode());
  pane.Write(stream);
  stream.Flush();
  return out.str();
}

// The counterpart of WriteRecord. The result is null if Create makes no pane for the code. A bad
// record leaves as a VStreamError, and the partly read tree is then freed with the local pointer.
Owned ReadRecord(const std::string& file) {
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
  std::string code;
  stream.ReadString(code);
  Owned pane = VSplitPaneBase::Create(code);
  if (pane) pane->Read(stream);
  return pane;
}

// Taking ints lets the caller write values such as 0xE0 and -1 side by side without narrowing
// errors; -1 becomes the byte 0xFF.
std::string RecordBytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST_F(SplitPaneTreeTest, ViewPaneRecord_ByteLayout) {
  VSplitPaneView pane;
  // The sizes show the byte order: 300 is 0x012C and is stored as 2C 01 00 00, and 0x0102 as 02 01
  // 00 00. The weight 0.5 ends in E0 3F for the same reason.
  pane.StoreSize(300, 0x0102);
  pane.SetWeight(0.5);
  const std::string file = WriteRecord(pane);
  // Head (6), "VI", version, base record (version, f64 0.5, i32 300, i32 258), 0 tabs, -1.
  const std::string expected =
      RecordBytes({2, 0, 'V', 'I', 1, 1, 0, 0, 0, 0, 0, 0,  0xE0, 0x3F, 0x2C,
                   1, 0, 0,   2,   1, 0, 0, 0, 0, 0, 0, -1, -1,   -1,   -1});
  EXPECT_EQ(file.substr(6), expected);
}

TEST_F(SplitPaneTreeTest, TreeRecord_RoundTrip) {
  std::vector<Owned> children;
  children.push_back(Leaf());
  children.push_back(Split("VE", Leaves(3)));
  MakeRoot(Split("HO", std::move(children)), 300, 200);
  RootSplit().GetChild(0)->MoveEdgeTo(VSplitPaneBase::kUnchanged, 70);

  Owned copy = ReadRecord(WriteRecord(*root_));
  ASSERT_NE(copy, nullptr);
  auto& split = static_cast<VSplitPane&>(*copy);
  ASSERT_EQ(split.GetTypeCode(), "HO");
  ASSERT_EQ(split.GetChildCount(), 2u);
  EXPECT_EQ(split.GetWidth(), 300);
  EXPECT_EQ(split.GetChild(0)->GetHeight(), 70);
  // The bar at 70 of 200 made the weight 0.35. The sizes and weights checked here come from the
  // record itself, as the copy is never laid out.
  EXPECT_DOUBLE_EQ(split.GetChild(0)->GetWeight(), 0.35);
  auto& row = static_cast<VSplitPane&>(*split.GetChild(1));
  EXPECT_EQ(row.GetTypeCode(), "VE");
  // The parent link has to point into the copy, not to the tree that was written.
  EXPECT_EQ(row.GetParent(), &split);
  EXPECT_EQ(Extents(row), (std::vector<int32_t>{100, 100, 100}));
  EXPECT_EQ(static_cast<VSplitPaneView&>(*row.GetChild(2)).GetCurrentTab(), -1);
}

TEST_F(SplitPaneTreeTest, TreeRecord_BadRecordsFailWithTheirMessages) {
  MakeRoot(Split("VE", Leaves(2)), 100, 50);
  const std::string good = WriteRecord(*root_);
  struct Case {
    const char* name;
    std::string file;
    std::string message;
  };
  std::string wrong_version = good;
  // After the head of 6 bytes come the code's length in 2 bytes and its 2 letters, so the version
  // is at offset 10.
  wrong_version[6 + 4] = 2;  // the split's version byte after "VE"
  std::string unknown_code = good;
  // The root's code is "VE", so the first "VI" is that of its first child: the unknown code is met
  // while reading a child, not by ReadRecord.
  const size_t code_at = good.find("VI");
  unknown_code[code_at] = 'X';
  const Case cases[] = {
      {"version", wrong_version, "Unknown version number 2 found!"},
      {"unknown code", unknown_code, "Streaming error - unknown format!"},
      {"truncated", good.substr(0, good.size() - 3), "Streaming error - unknown format!"},
  };
  // Splits nested a hundred thousand deep, each holding the next.
  std::string deep;
  {
    std::ostringstream out;
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    for (int i = 0; i < 100000; ++i) {
      // One split's record up to its children: code, version, then the base record of version,
      // weight, width and height. The child count of 1 that follows makes the next round's split
      // its only child.
      stream.WriteString("HO").WriteByte(1).WriteByte(1).WriteDouble(1.0).WriteInt(0).WriteInt(0);
      stream.WriteInt(1);
    }
    stream.Flush();
    deep = out.str();
  }
  const Case deep_case{"nested too deep", deep, "Streaming error - unknown format!"};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(deep_case);
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    try {
      ReadRecord(c.file);
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "read a bad record";
    } catch (const VStreamError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
