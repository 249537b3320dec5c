/*
 * Tests of how areas are laid out, invalidated, erased and stored. Most cases add box areas to one
 * parent cache with a known rectangle and compare exact pixel results, so the expected numbers all
 * derive from that rectangle. The record test builds its own trees instead, because it saves one
 * and loads it into another.
 */
#include <gtest/gtest.h>

#include <string>

#include "drawing/VVisualArea.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/tests/VisualTestSupport.h"

namespace {

using drawingtest::Add;
using drawingtest::BoxArea;

class AreaTest : public drawingtest::DrawingTest {
 protected:
  // A parent cache whose rectangle is (10, 20, 110, 70), holding the areas under test.
  void SetUp() override {
    DrawingTest::SetUp();
    parent_ = new VVisualCache("AxesCache");
    parent_->SetRect({10, 20, 110, 70});
  }
  void TearDown() override {
    // The parent goes before the base fixture is torn down, the reverse of the order in SetUp.
    parent_->Release();
    DrawingTest::TearDown();
  }
  // The rectangle of a layout pass: sizes measured, borders applied, flags cleared.
  plat::Rect LaidOut(VVisualArea* area) {
    // A default device context is enough here, since the box areas are given their sizes by the
    // tests.
    plat::gfx::DeviceContext dc;
    parent_->Measure(dc);
    parent_->ApplyBounds(parent_->GetRect());
    parent_->ClearLayoutFlag();
    return area->ComputeRect();
  }
  VVisualCache* parent_ = nullptr;
};

TEST_F(AreaTest, Layout_FollowsAttachmentsStretchAndInsets) {
  // Without anchors or stretch: the parent's top-left corner, measured size plus insets, the
  // insets taken off inside.
  auto* plain = Add(parent_, new BoxArea(0, {30, 10}));
  // The outer box is 30+1+3 by 10+2+4, so it spans (10, 20) to (44, 36); taking the insets off
  // each side leaves (11, 22, 41, 32).
  plain->SetInsets(1, 2, 3, 4);
  EXPECT_EQ(LaidOut(plain), (plat::Rect{11, 22, 41, 32}));

  // Stretched across without anchors: the parent's width less the insets.
  auto* wide = Add(parent_, new BoxArea(0, {30, 10}));
  wide->SetStretch(1, 0);
  wide->SetInsets(5, 0, 5, 0);
  EXPECT_EQ(LaidOut(wide), (plat::Rect{15, 20, 105, 30}));

  // Anchored to the parent's right border: the right edge follows it.
  auto* right = Add(parent_, new BoxArea(0, {30, 10}));
  right->AttachToBorder(VVisualArea::kSideRight);
  EXPECT_EQ(LaidOut(right), (plat::Rect{80, 20, 110, 30}));

  // Both sides anchored without stretch: the left anchor wins (the plain area's right edge
  // counts from its own rectangle, insets included).
  auto* both = Add(parent_, new BoxArea(0, {30, 10}));
  // With the left edge held at 45, the measured width of 30 puts the right edge at 75, and the
  // border at 110 has no effect.
  both->AttachToSibling(VVisualArea::kSideLeft, plain, 0);
  both->AttachToBorder(VVisualArea::kSideRight);
  EXPECT_EQ(LaidOut(both), (plat::Rect{45, 20, 75, 30}));
}

TEST_F(AreaTest, Layout_OfAreasAnchoredToEachOtherEnds) {
  auto* a = Add(parent_, new BoxArea(0, {10, 10}));
  auto* b = Add(parent_, new BoxArea(0, {10, 10}));
  a->AttachToSibling(VVisualArea::kSideLeft, b, 0);
  b->AttachToSibling(VVisualArea::kSideLeft, a, 0);
  // Each area's left edge depends on the other, so following the anchors without a stop would
  // never return. Only the width is checked, as no position is right for such a pair.
  const plat::Rect rect = LaidOut(a);
  EXPECT_EQ(rect.width(), 10);
}

TEST_F(AreaTest, Anchors_AnswerTheOtherAxisAsTheirKindSays) {
  auto* target = Add(parent_, new BoxArea(0, {30, 10}));
  auto* area = Add(parent_, new BoxArea(0, {5, 5}));
  LaidOut(target);
  area->AttachToSibling(VVisualArea::kSideTop, target, 1);  // a left anchor on the top side
  EXPECT_EQ(area->GetAttachment(VVisualArea::kSideTop)->GetY(), target->GetTop());
  area->AttachToBorder(VVisualArea::kSideTop);
  EXPECT_EQ(area->GetAttachment(VVisualArea::kSideTop)->GetX(), -32768);
  area->AttachToSibling(4, target, 0);
  // Kind 4 must leave the side without an attachment. The call with side 4 above has no
  // expectation of its own; it only has to return.
  area->AttachToSibling(VVisualArea::kSideLeft, target, 4);
  EXPECT_EQ(area->GetAttachment(VVisualArea::kSideLeft), nullptr);
}

// Each row gives the area's state, the kind of invalidation, and the states expected afterwards in
// the area and its parent. A lower state outlasts a higher kind and leaves the parent clean: 2
// invalidated by 3 stays 2. The parent does not simply copy the kind: a clean area (7) invalidated
// by 4 becomes 4, while its parent becomes 2.
TEST_F(AreaTest, Invalidate_RaisesTheStateAndTellsTheParent) {
  const struct {
    int32_t state, kind, expected, parent_expected;
  } cases[] = {
      {7, 0, 7, 7}, {7, 2, 2, 3}, {0, 2, 0, 7}, {7, 3, 3, 3}, {2, 3, 2, 7}, {7, 4, 4, 2},
      {4, 5, 4, 7}, {7, 5, 5, 2}, {7, 6, 6, 6}, {4, 6, 4, 7}, {9, 9, 9, 9}, {7, 1, 7, 7},
  };
  auto* middle = Add(parent_, new VVisualCache("middle"));
  for (const auto& c : cases) {
    auto* area = Add(middle, new BoxArea(0, {1, 1}));
    // Reset after adding the area, so that neither the previous row nor the adding itself shows in
    // the parent's result.
    middle->SetState(VVisualArea::kStateClean);
    area->SetState(c.state);
    area->Invalidate(c.kind);
    EXPECT_EQ(area->GetState(), c.expected) << c.state << " by " << c.kind;
    EXPECT_EQ(middle->GetState(), c.parent_expected) << c.state << " by " << c.kind;
    middle->RemoveChild(area);
  }
}

TEST_F(AreaTest, DirtyRect_OfACleanAreaIsTheRectangleGiven) {
  auto bitmap = plat::gfx::Bitmap::create_filled({20, 20}, 0x0000FF);
  plat::gfx::DeviceContext dc(bitmap);
  dc.set_bk_color(0xFFFFFF);
  auto* area = Add(parent_, new BoxArea(0, {1, 1}));
  area->SetLastDrawn({2, 2, 6, 6});
  EXPECT_EQ(area->GetDirtyRect(dc, {10, 10, 12, 12}), (plat::Rect{10, 10, 12, 12}));
  EXPECT_EQ(bitmap->pixel(3, 3), 0x0000FFu);
  area->SetState(VVisualArea::kStateContent);
  EXPECT_EQ(area->GetDirtyRect(dc, {10, 10, 12, 12}), (plat::Rect{2, 2, 12, 12}));
  EXPECT_EQ(bitmap->pixel(3, 3), 0xFFFFFFu);  // erased
  // This pixel lies inside the returned union but outside the last drawn rectangle, which shows
  // that only the old drawing is erased and not the whole union.
  EXPECT_EQ(bitmap->pixel(7, 7), 0x0000FFu);
}

TEST_F(AreaTest, Record_RoundTripsFlagsInsetsAndAttachments) {
  auto* root = new VVisualRootNode;
  auto* target = Add(root, new VVisualSelectionBar);
  auto* area = Add(root, new VVisualSelectionBar);
  area->SetHorizontal(0);
  area->SetStretch(1, 0);
  area->SetAlignment(2);
  // Four different values, so that insets stored or read in the wrong order would be noticed.
  area->SetInsets(1, 2, 3, 4);
  area->AttachToSibling(VVisualArea::kSideLeft, target, 1);
  area->AttachToBorder(VVisualArea::kSideBottom);
  area->AttachToSibling(VVisualArea::kSideTop, nullptr, 2);  // no target: stored as none
  const std::string file = WriteFile([&](VObjectStreamer& s) { root->Save(s); });

  auto* copy = new VVisualRootNode;
  ReadFile(file, [&](VObjectStreamer& s) { copy->Load(s); });
  auto* read = dynamic_cast<VVisualArea*>(copy->ChildAt(1));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->IsHorizontal(), 0);
  EXPECT_EQ(read->GetStretchX(), 1);
  EXPECT_EQ(read->GetStretchY(), 0);
  EXPECT_EQ(read->GetAlignment(), 2);
  EXPECT_EQ(read->GetInsets(), (plat::Rect{1, 2, 3, 4}));
  ASSERT_NE(read->GetAttachment(VVisualArea::kSideLeft), nullptr);
  EXPECT_EQ(read->GetAttachment(VVisualArea::kSideLeft)->GetKind(), 'L');
  // The attachment must point at the first child of the loaded tree, not at the target in the tree
  // that was saved.
  EXPECT_EQ(read->GetAttachment(VVisualArea::kSideLeft)->GetTarget(), copy->ChildAt(0));
  EXPECT_EQ(read->GetAttachment(VVisualArea::kSideBottom)->GetKind(), 'H');
  EXPECT_EQ(read->GetAttachment(VVisualArea::kSideTop), nullptr);
  EXPECT_EQ(read->GetAttachment(VVisualArea::kSideRight), nullptr);
  // Both trees are separate from the fixture's parent, so the test releases them itself.
  root->Release();
  copy->Release();
}

}  // namespace
