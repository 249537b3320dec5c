/*
 * Checks the cursors that lie over a graph: where they take their position from, how they draw and
 * erase, and how the mouse moves them. A plain cache plays the graph and its root. Properties set
 * on it reach the cursors placed inside, and a dragged cursor sends its new value back the same
 * way. Place gives a cursor a 100 by 50 rectangle, so pixel positions follow directly from the
 * axis range: 0.5 on an axis from 0 to 1 is x = 50.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "drawing/VVisualCursor.h"
#include "drawing/tests/VisualTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "units/VUnitManager.h"

namespace {

using drawingtest::kLeftButton;

using drawingtest::Add;

constexpr uint32_t kRightButton = 0x2;
constexpr int32_t kPropertyZeroLine = 22;

// A visual that answers whether the graph's traces show data (property 82).
class TracesShowing : public VVisual {
 public:
  int32_t GetProperty(int32_t code, VType& value) override {
    // Answers 0 for other codes, which leaves them to other visuals.
    if (code != VVisualTimeCursor::kPropertyTracesShowData) return 0;
    value.AssignInteger(VInteger(1, nullptr));
    return 1;
  }

 protected:
  ~TracesShowing() override = default;
};

class CursorTest : public drawingtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    graph_ = new VVisualCache;
  }
  void TearDown() override {
    // Ends the cursors too, since Place hands their references to the graph.
    graph_->Release();
    DrawingTest::TearDown();
  }

  // A cursor in the graph over the rectangle 0,0 - 100,50.
  template <typename T>
  T* Place(T* cursor) {
    // Takes over the creator's reference, so a test must not release a cursor it has placed.
    Add(graph_, cursor);
    cursor->SetRect({0, 0, 100, 50});
    cursor->SetColour(0x0000FF);
    return cursor;
  }
  static VUnit* Percent() { return VUnitManager::Instance().GetPercentUnit(); }

  VVisualCache* graph_ = nullptr;
};

TEST_F(CursorTest, Position_FollowsOnlyValuesOfTheAxisQuantity) {
  // 16 is the property that carries this cursor's position; property 3 sets the range of the axis
  // it runs along.
  auto* time = Place(new VVisualLineCursor(16, VVisualCursor::kVertical, 1));
  graph_->SetProperty(3, VRange(0, 1, U("s")));
  graph_->SetProperty(16, VDouble(0.5, U("s")));
  EXPECT_TRUE(time->GetPosition().IsSet());
  graph_->SetProperty(16, VDouble(7, U("deg")));  // another quantity is ignored
  EXPECT_DOUBLE_EQ(time->GetPosition().AsDouble(), 0.5);
  VDouble asked(0, U("s"));
  EXPECT_EQ(time->GetProperty(16, asked), 1);
  EXPECT_DOUBLE_EQ(asked.AsDouble(), 0.5);
  // An axis of another quantity hides the cursor; the old quantity shows it again.
  graph_->SetProperty(3, VRange(0, 100, Percent()));
  EXPECT_FALSE(time->GetPosition().IsSet());
  // No position is sent again: the cursor kept its 0.5 s while hidden, and a range in seconds is
  // enough to bring it back.
  graph_->SetProperty(3, VRange(0, 2, U("s")));
  EXPECT_TRUE(time->GetPosition().IsSet());
  // A value without content takes the position away, unlike a value of another quantity, which is
  // ignored.
  graph_->SetProperty(16, VDouble());
  EXPECT_FALSE(time->GetPosition().IsSet());

  // A zero line without a unit stays shown whatever unit the value axis takes.
  auto* zero = Place(new VVisualLineCursor(kPropertyZeroLine, VVisualCursor::kHorizontal, 1));
  graph_->SetProperty(kPropertyZeroLine, VDouble(0));
  graph_->SetProperty(4, VRange(-10, 10, U("deg")));
  EXPECT_TRUE(zero->GetPosition().IsSet());
  graph_->SetProperty(4, VRange(-1, 1, U("s")));
  EXPECT_TRUE(zero->GetPosition().IsSet());
}

// Drawing and erasing are the same xor operation, so an Erase must hit exactly the pixels of the
// Draw before it or traces of the line remain.
TEST_F(CursorTest, LineCursor_DrawsByXorAndErasesWhatItDrew) {
  auto* time = Place(new VVisualLineCursor(16, VVisualCursor::kVertical, 1));
  graph_->SetProperty(3, VRange(0, 1, U("s")));
  graph_->SetProperty(16, VDouble(0.5, U("s")));
  auto bitmap = plat::gfx::Bitmap::create_filled({100, 50}, 0xFFFFFF);
  plat::gfx::DeviceContext dc(bitmap);
  // 0.5 of the width 100 is x = 50, and a line width of 1 makes the rectangle end at 51.
  EXPECT_EQ(time->Draw(dc), (plat::Rect{50, 0, 51, 50}));
  EXPECT_EQ(bitmap->pixel(50, 10), 0x0000FFu);
  EXPECT_EQ(bitmap->pixel(49, 10), 0xFFFFFFu);
  EXPECT_EQ(time->HitTest(54, 10), time);  // five pixels either side
  EXPECT_EQ(time->HitTest(60, 10), nullptr);
  EXPECT_EQ(time->Erase(dc), (plat::Rect{50, 0, 51, 50}));
  EXPECT_EQ(bitmap->pixel(50, 10), 0xFFFFFFu);
  // Once erased, the cursor cannot be hit even at its own position.
  EXPECT_EQ(time->HitTest(50, 10), nullptr);

  // A position outside the axis draws nothing; so does a cursor without a position.
  graph_->SetProperty(16, VDouble(3, U("s")));
  // 3 s lies beyond the axis end of 1 s.
  EXPECT_TRUE(time->Draw(dc).is_empty());
  graph_->SetProperty(16, VDouble());
  EXPECT_TRUE(time->Draw(dc).is_empty());
}

// The cursor does not set its own position on a drag. It sends the value upwards and follows when
// the property comes back down.
TEST_F(CursorTest, Drag_SendsTheValueUnderThePointerToTheRoot) {
  auto* time = Place(new VVisualLineCursor(16, VVisualCursor::kVertical, 1));
  graph_->SetProperty(3, VRange(0, 2, U("s")));
  graph_->SetProperty(16, VDouble(0, U("s")));
  EXPECT_EQ(time->OnMouse(VVisual::kMouseDragStart, kLeftButton, 0, 0), VVisual::kMouseCapture);
  // x = 25 of 100 on an axis from 0 to 2 s is 0.5 s.
  EXPECT_EQ(time->OnMouse(VVisual::kMouseDragMove, kLeftButton, 25, 10), 1u);
  // The graph stands for the root: the value came back to the cursor through it.
  EXPECT_DOUBLE_EQ(time->GetPosition().AsDouble(), 0.5);
  time->OnMouse(VVisual::kMouseDragMove, kLeftButton, 500, 10);  // clamped into the area
  // x = 500 is held at the right edge, which is the axis end of 2 s.
  EXPECT_DOUBLE_EQ(time->GetPosition().AsDouble(), 2.0);
  // A move with the right button leaves the value alone, although x = 0 would mean 0 s.
  time->OnMouse(VVisual::kMouseDragMove, kRightButton, 0, 10);
  EXPECT_DOUBLE_EQ(time->GetPosition().AsDouble(), 2.0);
  EXPECT_EQ(time->OnMouse(VVisual::kMouseDrop, 0, 0, 0), VVisual::kMouseReleaseCapture);
}

TEST_F(CursorTest, TimeCursor_OnAPercentAxisWithoutEventBarsDrawsNothing) {
  // With data reported as showing, the first Draw succeeds, so the empty result later is down to
  // the percent axis.
  Add(graph_, new TracesShowing);
  auto* time = Place(new VVisualTimeCursor);
  auto bitmap = plat::gfx::Bitmap::create_filled({100, 50}, 0xFFFFFF);
  plat::gfx::DeviceContext dc(bitmap);
  graph_->SetProperty(3, VRange(0, 1, U("s")));
  graph_->SetProperty(16, VDouble(0.25, U("s")));
  EXPECT_EQ(time->Draw(dc), (plat::Rect{25, 0, 26, 50}));
  // Erased before the axis changes, so the white pixel at the end shows that the second Draw left
  // no mark.
  time->Erase(dc);
  graph_->SetProperty(3, VRange(0, 100, Percent()));
  EXPECT_TRUE(time->Draw(dc).is_empty());
  EXPECT_EQ(bitmap->pixel(25, 10), 0xFFFFFFu);
}

TEST_F(CursorTest, FocusRect_DragsWithTheLeftButtonAloneAndAClickClearsIt) {
  auto* focus = Place(new VVisualFocusRect);
  // With both buttons down the move is refused with 0 and no rectangle appears.
  EXPECT_EQ(focus->OnMouse(VVisual::kMouseDragMove, kLeftButton | kRightButton, 40, 30), 0u);
  EXPECT_TRUE(focus->GetFocusRect().is_empty());
  plat::menu::Menu menu;
  focus->AddContextMenuItems(menu, 0, 0);
  // The zoom entry depends on a rectangle, so there is nothing to offer yet.
  EXPECT_TRUE(menu.empty());
  EXPECT_EQ(focus->OnMouse(VVisual::kMouseDragMove, kLeftButton, 40, 30), 1u);
  EXPECT_FALSE(focus->GetFocusRect().is_empty());
  focus->AddContextMenuItems(menu, 0, 0);
  EXPECT_GE(menu.position_of(VVisualFocusRect::kCommandZoom), 0);
  EXPECT_EQ(focus->OnMouse(VVisual::kMouseLeftClick, kLeftButton, 40, 30), 1u);
  EXPECT_TRUE(focus->GetFocusRect().is_empty());
  EXPECT_EQ(focus->OnMouse(VVisual::kMouseLeftDoubleClick, kLeftButton, 1, 1),
            VVisualFocusRect::kMouseShowThumbnails);
}

TEST_F(CursorTest, Record_ReadBackWritesTheSameBytesAndOtherVersionsFail) {
  auto* zero = Place(new VVisualLineCursor(kPropertyZeroLine, VVisualCursor::kHorizontal, 3));
  graph_->SetProperty(kPropertyZeroLine, VDouble(0));
  graph_->SetProperty(4, VRange(-10, 10, U("deg")));
  const std::string file = WriteFile([&](VObjectStreamer& s) { zero->Save(s); });
  // Made from its class code, with none of the source's settings, so the values checked below come
  // from the file.
  auto* read = dynamic_cast<VVisualLineCursor*>(VVisualRegistry::Instance().CreateVisual("LIN"));
  ASSERT_NE(read, nullptr);
  ReadFile(file, [&](VObjectStreamer& s) { read->Load(s); });
  EXPECT_EQ(read->GetPositionCode(), kPropertyZeroLine);
  EXPECT_EQ(read->GetLineWidth(), 3u);
  EXPECT_TRUE(read->GetAxisRange() == VRange(-10, 10, U("deg")));
  EXPECT_EQ(WriteFile([&](VObjectStreamer& s) { read->Save(s); }), file);
  // The record nests: the line cursor's version byte comes first and the base class's follows
  // directly. Both reject 2.
  for (size_t at : {size_t{0}, size_t{1}}) {  // the line cursor's byte, then the base's
    std::string changed = file;
    changed[valuetest::kFileHead + at] = 2;
    EXPECT_EQ(ReadError(changed, [&](VObjectStreamer& s) { read->Load(s); }),
              "Unknown version number 2 found!");
  }
  // This cursor was not placed in the graph, so the test holds its reference.
  read->Release();
}

}  // namespace
