/*
 * Checks the rulers of a graph, with the grids, labels and selection bars beside them: where ticks
 * fall, how ranges are spread, zoomed, normalized and panned, and what a saved record keeps. Most
 * tests hang visuals under the fixture's root and speak to them through it. Property 3 sets
 * horizontal ranges and property 4 vertical ones, and commands are also sent to the root. Where a
 * ruler has to fit or normalize, a DataDouble in the same tree supplies the data range. Pixel
 * positions depend on a layout, so tests that drag or count lines paint first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "drawing/VVisualGraphTraceRuler.h"
#include "drawing/VVisualGrid.h"
#include "drawing/VVisualLabel.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/tests/VisualTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "units/VUnitManager.h"

namespace {

using drawingtest::Add;

// The units belong to the shared manager; the tests neither own nor release them.
VUnit* UnitOf(const char* symbol) { return VUnitManager::Instance().FindUnit(symbol); }
VUnit* Percent() { return VUnitManager::Instance().GetPercentUnit(); }

// A trace as the rulers see it: it unites its data range into property 5 (x) or 6 (y), says it
// is a visible graph or polar trace (82, 83) and lists its ranges.
class DataDouble : public VVisualArea {
 public:
  DataDouble(VRange x, VRange y) : x_(std::move(x)), y_(std::move(y)) {}
  // For codes 5 and 6 the result is in value, and the return is 0 even when something was added,
  // so several traces can add to one range in turn. The code in shown_code is answered with 1.
  int32_t GetProperty(int32_t code, VType& value) override {
    if (code == 5 || code == 6) {
      const VRange& mine = code == 5 ? x_ : y_;
      // The value passed in must already carry a unit, because its quantity says what is being
      // asked for. A trace measured in something else leaves it as it is: degrees cannot widen a
      // range of seconds.
      if (!mine.GetUnit()->IsQuantity(value.GetUnit()->GetQuantityName())) return 0;
      VRange answer = value.AsVRange();
      // Widens what is already there instead of replacing it: 0..1 s coming in and a trace of 0..4
      // s give 0..4 s.
      answer.Unite(mine);
      value.AssignRange(answer);
      return 0;
    }
    if (code == shown_code) {
      value.AssignInteger(VInteger(1, nullptr));
      return 1;
    }
    return 0;
  }
  void CollectRanges(int32_t code, std::vector<VRange>& list) override {
    // Code 3 asks for the horizontal range; any other code gets the vertical one.
    AddDistinctRange(list, code == 3 ? x_ : y_);
  }
  // One code is answered at a time, so changing this field turns the visual from one kind of trace
  // into the other.
  int32_t shown_code = 82;

 protected:
  ~DataDouble() override = default;

 private:
  VRange x_;
  VRange y_;
};

class RulerTest : public drawingtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    root_ = new VVisualRootNode;
  }
  void TearDown() override {
    root_->Release();
    DrawingTest::TearDown();
  }
  // Lays the tree out over a 400 x 200 pane and paints it on white.
  std::shared_ptr<plat::gfx::Bitmap> Paint() {
    auto bitmap = plat::gfx::Bitmap::create({400, 200});
    plat::gfx::DeviceContext dc(bitmap);
    dc.fill_solid_rect({0, 0, 400, 200}, 0xFFFFFF);
    dc.set_bk_color(0xFFFFFF);
    // Asks for a new layout even if the tree was painted before at this size, so a range or mode
    // changed since then shows in the result.
    root_->Invalidate(VVisualArea::kStateLayout);
    root_->Paint(dc, {0, 0, 400, 200});
    return bitmap;
  }
  VVisualRootNode* root_ = nullptr;
};

TEST_F(RulerTest, LabelFormat_HasTheDecimalsThatMakeFiftySteps) {
  // The number of decimals is the smallest that cuts the span into at least 50 steps. 0.37 has 37
  // steps with two decimals and 370 with three, so it gets three; 49 needs one and 50 needs none.
  // 2e-6 would need eight but stops at six. Zero, 1e-9, NaN and infinity fall back to one decimal.
  const struct {
    double span;
    const char* format;
  } cases[] = {{0.37, "%2.3f"},
               {49.0, "%2.1f"},
               {50.0, "%2.0f"},
               {2e-6, "%2.6f"},
               {0.0, "%2.1f"},
               {1e-9, "%2.1f"},
               {std::numeric_limits<double>::quiet_NaN(), "%2.1f"},
               {std::numeric_limits<double>::infinity(), "%2.1f"}};
  for (const auto& c : cases) EXPECT_EQ(VVisualRuler::LabelFormat(c.span), c.format) << c.span;
}

TEST_F(RulerTest, LayoutTicks_DegenerateRangesEndAndStayInsideTheAxis) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A row with majors 0 does not demand an empty result. It asks for no exact count and is checked
  // by the call returning and by the limit on the total below.
  const struct {
    double minimum;
    double maximum;
    int32_t length;
    size_t majors;
  } cases[] = {
      {5.0, 5.0, 300, 2},                            // zero width: the two ends
      {5.0, 5.000001, 300, 2},                       // narrower than the smallest span
      {nan, 1.0, 300, 0},                            // not a number
      {0.0, nan, 300, 0},      {-inf, inf, 300, 0},  // infinite
      {0.0, inf, 300, 0},      {0.0, 10.0, 0, 0},    // no pixels
      {0.0, 10.0, -40, 0},                           // negative length
      {-1e300, 1e300, 300, 0},                       // a span past what a double holds
  };
  for (const auto& c : cases) {
    const VVisualRuler::Ticks ticks =
        VVisualRuler::LayoutTicks(c.minimum, c.maximum, UnitOf("s"), true, 10, c.length, 20);
    if (c.majors > 0) {
      EXPECT_EQ(ticks.major_positions.size(), c.majors) << c.minimum << ".." << c.maximum;
    }
    // The limit keeps a degenerate range from filling the lists without end; the longest axis here
    // has 300 pixels.
    EXPECT_LE(ticks.major_positions.size() + ticks.minor_positions.size(), 400u)
        << c.minimum << ".." << c.maximum << " over " << c.length;
  }
  // The two labels of a zero-width range stand at the two ends.
  const VVisualRuler::Ticks flat = VVisualRuler::LayoutTicks(5, 5, UnitOf("s"), true, 10, 300, 20);
  // The axis starts at pixel 10 and is 300 long, so its ends are 10 and 10 + 300 = 310.
  EXPECT_EQ(flat.major_positions, (std::vector<int32_t>{10, 310}));
  EXPECT_EQ(flat.major_values, (std::vector<double>{5, 5}));
}

TEST_F(RulerTest, LayoutTicks_LabelsRoundValuesInOrder) {
  const VVisualRuler::Ticks ticks = VVisualRuler::LayoutTicks(0, 10, UnitOf("s"), true, 0, 500, 20);
  // The step is taken from the first two labels, so there must be at least two before the loop
  // reads them.
  ASSERT_GE(ticks.major_values.size(), 2u);
  for (double v : ticks.major_values) {
    const double step = ticks.major_values[1] - ticks.major_values[0];
    // std::remainder gives the signed distance to the nearest multiple, so a label a rounding
    // error below one still yields almost 0, where fmod would yield almost a whole step.
    EXPECT_NEAR(std::remainder(v, step), 0.0, 1e-9) << v;
  }
  // Strictly rising, so no two labels share a pixel.
  for (size_t i = 1; i < ticks.major_positions.size(); ++i)
    EXPECT_GT(ticks.major_positions[i], ticks.major_positions[i - 1]);
  EXPECT_FALSE(ticks.minor_positions.empty());
  // A vertical axis counts upwards from its bottom edge.
  const VVisualRuler::Ticks up = VVisualRuler::LayoutTicks(0, 10, UnitOf("s"), false, 200, 150, 10);
  ASSERT_GE(up.major_positions.size(), 2u);
  // Pixel rows grow downwards: the smallest value stands at the bottom edge, 200, and larger ones
  // have smaller positions.
  EXPECT_EQ(up.major_positions.front(), 200);
  EXPECT_LT(up.major_positions.back(), up.major_positions.front());
}

TEST_F(RulerTest, DegenerateRangesDrawWithoutFailing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, double> ranges[] = {
      {3, 3}, {nan, nan}, {0, inf}, {-inf, inf}, {0, 1e300}};
  for (const auto& [a, b] : ranges) {
    auto* ruler = Add(root_, new VVisualRuler(0, 1, 1, 1));
    ruler->SetProperty(3, VRange(a, b, UnitOf("s")));
    // The selection gets the same degenerate range, so the paint has to cope with both at once.
    ruler->SetSelection(VRange(a, b, UnitOf("s")));
    Paint();
    EXPECT_EQ(ruler->PixelOf(a), ruler->PixelOf(a));  // answers, whatever the range
    // Removed, so the next range is painted with one ruler in the tree; the pointer is not used
    // after this.
    root_->RemoveChild(ruler);
  }
}

TEST_F(RulerTest, ARangeBroadcastReachesTheRulerOfItsOrientation) {
  // The first argument picks the orientation: 0 makes a horizontal ruler, which takes property 3,
  // and 1 a vertical one, which takes property 4.
  auto* x = Add(root_, new VVisualRuler(0, 1, 1, 1));
  auto* y = Add(root_, new VVisualRuler(1, 1, 1, 1));
  root_->SetProperty(3, VRange(0, 2, UnitOf("s")));
  root_->SetProperty(4, VRange(-10, 10, UnitOf("deg")));
  EXPECT_EQ(x->GetRange(), VRange(0, 2, UnitOf("s")));
  EXPECT_EQ(y->GetRange(), VRange(-10, 10, UnitOf("deg")));
  VRange answer;
  // The root passes the question down the tree, and the 1 says that a ruler answered it.
  EXPECT_EQ(root_->GetProperty(4, answer), 1);
  EXPECT_EQ(answer, y->GetRange());

  // While the root is locked (a view reading its content) the rulers keep their ranges.
  root_->LockDrawing(1);
  root_->SetProperty(3, VRange(5, 6, UnitOf("s")));
  EXPECT_EQ(x->GetRange(), VRange(0, 2, UnitOf("s")));
}

TEST_F(RulerTest, TraceRulersTakeOnlyTheirKindOfHorizontalRange) {
  auto* time_axis = Add(root_, new VVisualGraphTraceRuler(0, 1, 0, 1));
  auto* polar_axis = Add(root_, new VVisualPolarTraceRuler(0, 1, 0, 1));
  // Both rulers are horizontal and both receive the two broadcasts. They choose by quantity: the
  // polar ruler keeps the degrees although seconds arrive after them, and the time ruler passes
  // over the degrees.
  root_->SetProperty(3, VRange(0, 90, UnitOf("deg")));
  root_->SetProperty(3, VRange(0, 2, UnitOf("s")));
  EXPECT_EQ(time_axis->GetRange(), VRange(0, 2, UnitOf("s")));
  EXPECT_EQ(polar_axis->GetRange(), VRange(0, 90, UnitOf("deg")));
  // Neither is shown without a visible trace of its kind.
  EXPECT_FALSE(time_axis->IsShown());
  // The data starts out answering code 82, which shows the time ruler; switching it to 83 below
  // shows the polar one. Whether a ruler is shown is therefore asked of the tree and not stored
  // once.
  auto* data = Add(root_, new DataDouble(VRange(0, 2, UnitOf("s")), VRange(0, 1, UnitOf("deg"))));
  EXPECT_TRUE(time_axis->IsShown());
  EXPECT_FALSE(polar_axis->IsShown());
  data->shown_code = 83;
  EXPECT_TRUE(polar_axis->IsShown());
}

TEST_F(RulerTest, Commands_ZoomOutWidensByHalfOnEachSideAndZoomInTakesTheSelection) {
  auto* ruler = Add(root_, new VVisualRuler(0, 1, 1, 1));
  root_->SetProperty(3, VRange(10, 20, UnitOf("s")));
  // A command reaches only a ruler that its menu marked.
  EXPECT_EQ(root_->OnCommand(VVisualRuler::kCommandZoomOut, 0), 0);
  ruler->SetSelected(1);
  EXPECT_EQ(root_->OnCommand(VVisualRuler::kCommandZoomOut, 0), 1);
  // The range 10..20 is 10 wide, so half of it, 5, is added on each side: 10 - 5 = 5 and 20 + 5 =
  // 25.
  EXPECT_EQ(ruler->GetRange(), VRange(5, 25, UnitOf("s")));

  ruler->SetSelection(VRange(7, 8, UnitOf("s")));
  // Marked again, so the test does not depend on the mark outlasting the command before.
  ruler->SetSelected(1);
  root_->OnCommand(VVisualRuler::kCommandZoomIn, 0);
  EXPECT_EQ(ruler->GetRange(), VRange(7, 8, UnitOf("s")));
  // Zooming in uses the selection up; left in place, it would cover the whole new range.
  EXPECT_EQ(ruler->GetSelection().GetMaximum(), 0.0);
}

TEST_F(RulerTest, FullRange_FitsTheDataAndADoubleClickDoesTheSame) {
  Add(root_, new DataDouble(VRange(0, 4, UnitOf("s")), VRange(-1, 1, UnitOf("deg"))));
  auto* ruler = Add(root_, new VVisualRuler(0, 1, 1, 1));
  root_->SetProperty(3, VRange(1, 2, UnitOf("s")));
  ruler->SetSelected(1);
  root_->OnCommand(VVisualRuler::kCommandFullRange, 0);
  EXPECT_EQ(ruler->GetRange(), VRange(0, 4, UnitOf("s")));

  // Narrowed again, so the double click has something to undo.
  root_->SetProperty(3, VRange(1, 2, UnitOf("s")));
  // Sent straight to the ruler and not through the root, so no paint is needed to find what lies
  // at (5, 5).
  ruler->OnMouse(VVisual::kMouseLeftDoubleClick, 0, 5, 5);
  EXPECT_EQ(ruler->GetRange(), VRange(0, 4, UnitOf("s")));
}

TEST_F(RulerTest, Normalized_SwitchesBetweenPercentAndTheDataUnit) {
  Add(root_, new DataDouble(VRange(0, 4, UnitOf("s")), VRange(-1, 1, UnitOf("deg"))));
  auto* ruler = Add(root_, new VVisualRuler(0, 1, 1, 1));
  root_->SetProperty(3, VRange(0, 4, UnitOf("s")));
  ruler->SetSelected(1);
  root_->OnCommand(VVisualRuler::kCommandNormalized, 0);
  // The range shown was the full width of the data, 0..4 s, which is 0 to 100 percent.
  EXPECT_EQ(ruler->GetRange(), VRange(0, 100, Percent()));
  ruler->SetSelected(1);
  root_->OnCommand(VVisualRuler::kCommandNormalized, 0);
  EXPECT_EQ(ruler->GetRange(), VRange(0, 4, UnitOf("s")));
}

TEST_F(RulerTest, NormalizeGraph_StepsSecondsToPercentAndBack) {
  Add(root_, new DataDouble(VRange(0, 2, UnitOf("s")), VRange(-1, 1, UnitOf("deg"))));
  auto* ruler = Add(root_, new VVisualGraphTraceRuler(0, 1, 0, 1));
  root_->SetProperty(3, VRange(0, 2, UnitOf("s")));
  // No ruler is marked here: unlike the zoom commands, this one reaches the trace ruler without
  // SetSelected.
  EXPECT_EQ(root_->OnCommand(VVisualRuler::kCommandNormalizeGraph, 0), 1);
  EXPECT_EQ(ruler->GetRange(), VRange(0, 100, Percent()));
  root_->OnCommand(VVisualRuler::kCommandNormalizeGraph, 0);
  EXPECT_EQ(ruler->GetRange(), VRange(0, 2, UnitOf("s")));
}

TEST_F(RulerTest, PanMode_LeftDragMovesTheRangeAndRightDragNeverTurnsItOver) {
  auto* ruler = Add(root_, new VVisualRuler(0, 1, 1, 1));
  ruler->SetPanMode(1);
  root_->SetProperty(3, VRange(0, 100, UnitOf("s")));
  Paint();  // the ruler has its rectangle: 400 pixels for 100 s
  constexpr uint32_t kLeft = 0x1;
  constexpr uint32_t kRight = 0x2;
  EXPECT_EQ(ruler->OnMouse(VVisual::kMouseDragStart, kLeft, 200, 10), VVisual::kMouseCapture);
  // 100 s over 400 pixels is 0.25 s a pixel, so 40 pixels are 10 s. Dragging to the right lowers
  // both ends, which makes the content follow the pointer: 0..100 becomes -10..90.
  ruler->OnMouse(VVisual::kMouseDragMove, kLeft, 240, 10);  // 40 pixels: 10 s
  EXPECT_NEAR(ruler->GetRange().GetMinimum(), -10, 1e-9);
  EXPECT_NEAR(ruler->GetRange().GetMaximum(), 90, 1e-9);
  EXPECT_EQ(ruler->GetSelection().GetMaximum(), 0.0);  // no interval is selected in pan mode
  // Ends the first drag, so the right button starts a new one.
  ruler->OnMouse(VVisual::kMouseDrop, 0, 240, 10);

  // A right drag far to the left narrows the range down to its middle, never past it.
  ruler->OnMouse(VVisual::kMouseDragStart, kRight, 390, 10);
  ruler->OnMouse(VVisual::kMouseDragMove, kRight, 0, 10);
  // Equal ends are allowed: the range may shrink to a point, but its minimum must not pass its
  // maximum.
  EXPECT_LE(ruler->GetRange().GetMinimum(), ruler->GetRange().GetMaximum());
  ruler->OnMouse(VVisual::kMouseDrop, 0, 0, 10);
  // The captured visual is a static that other roots share, so the drop must have given it back.
  EXPECT_EQ(VVisualRootNode::GetCapturedVisual(), nullptr);
}

TEST_F(RulerTest, Record_StoresRangesAsPercentOfTheDataAndReadsThemBack) {
  Add(root_, new DataDouble(VRange(0, 2, UnitOf("s")), VRange(-1, 1, UnitOf("deg"))));
  auto* ruler = Add(root_, new VVisualRuler(0, 1, 1, 1));
  ruler->SetStickToReplayLoop(1);
  root_->SetProperty(3, VRange(0, 1, UnitOf("s")));
  // The range shown, 0..1 s, is half of the data's 0..2 s, so the record holds 0 to 50 percent.
  const std::string bytes = WriteFile([&](VObjectStreamer& s) { ruler->Save(s); });

  // Added to the tree before it is resolved, because turning percent back into seconds needs the
  // data range found there.
  auto* copy = Add(root_, new VVisualRuler);
  ReadFile(bytes, [&](VObjectStreamer& s) { copy->Load(s); });
  // Directly after Load the range is still in percent; ResolveAttachments converts it.
  EXPECT_EQ(copy->GetRange(), VRange(0, 50, Percent()));
  copy->ResolveAttachments();
  EXPECT_EQ(copy->GetRange(), VRange(0, 1, UnitOf("s")));
  EXPECT_EQ(copy->GetStickToReplayLoop(), 1);
  EXPECT_FALSE(copy->IsHorizontal() == 0);

  // Data without width: the range is stored as it is, not divided by nothing.
  auto* flat_root = new VVisualRootNode;
  Add(flat_root, new DataDouble(VRange(3, 3, UnitOf("s")), VRange(0, 0, UnitOf("deg"))));
  auto* flat = Add(flat_root, new VVisualRuler(0, 1, 1, 1));
  flat_root->SetProperty(3, VRange(1, 2, UnitOf("s")));
  const std::string flat_bytes = WriteFile([&](VObjectStreamer& s) { flat->Save(s); });
  auto* read = Add(flat_root, new VVisualRuler);
  ReadFile(flat_bytes, [&](VObjectStreamer& s) { read->Load(s); });
  read->ResolveAttachments();
  EXPECT_EQ(read->GetRange(), VRange(1, 2, UnitOf("s")));
  flat_root->Release();
}

TEST_F(RulerTest, Grid_DrawsLinesAtTheRulersTicksInItsMode) {
  auto* ruler = Add(root_, new VVisualRuler(0, 1, 1, 1));
  // Black, so the ruler's own drawing is not counted as a grid line in either colour.
  ruler->SetColour(0x000000);
  root_->SetProperty(3, VRange(0, 10, UnitOf("s")));
  auto* grid = Add(root_, new VVisualGrid(ruler, VVisualGrid::kModeCoarse));
  grid->SetColour(0x0000FF);
  grid->SetFineColour(0x00FF00);
  EXPECT_EQ(grid->IsHorizontal(), 0);  // vertical lines across a horizontal ruler
  auto count_column = [](const plat::gfx::Bitmap& b, uint32_t colour) {
    int columns = 0;
    // Looks at one pixel per column, in row 150, so a vertical line one pixel wide counts once.
    for (int32_t x = 0; x < b.width(); ++x) columns += b.pixel(x, 150) == colour;
    return columns;
  };
  // Lines at the ticks inside the pane (the last tick may stand on its right edge).
  auto inside = [](const std::vector<int32_t>& positions) {
    // Columns run from 0 to 399. A tick at 400 is on the ruler's right edge but has no pixel, and
    // would make the count one too high.
    return static_cast<int>(std::count_if(positions.begin(), positions.end(),
                                          [](int32_t p) { return p >= 0 && p < 400; }));
  };
  auto bitmap = Paint();
  EXPECT_EQ(count_column(*bitmap, 0x0000FF), inside(ruler->GetTicks().major_positions));
  EXPECT_EQ(count_column(*bitmap, 0x00FF00), 0);

  // "Fine Grid" reaches every grid of the tree.
  root_->OnCommand(VVisualGrid::kCommandFineGrid, 0);
  EXPECT_EQ(grid->GetMode(), VVisualGrid::kModeFine);
  bitmap = Paint();
  EXPECT_EQ(count_column(*bitmap, 0x00FF00), inside(ruler->GetTicks().minor_positions));

  // The record names the ruler by its index, resolved after reading.
  uint16_t counter = 1;
  // The grid's record refers to the ruler by index, so the indices have to be given out before
  // Save.
  root_->AssignIndices(&counter);
  const std::string bytes = WriteFile([&](VObjectStreamer& s) { grid->Save(s); });
  auto* copy = Add(root_, new VVisualGrid);
  ReadFile(bytes, [&](VObjectStreamer& s) { copy->Load(s); });
  // Load knows just the index; the pointer is found here, by searching the tree that the copy was
  // added to.
  copy->ResolveAttachments();
  EXPECT_EQ(copy->GetRuler(), ruler);
  EXPECT_EQ(copy->GetMode(), VVisualGrid::kModeFine);
  EXPECT_EQ(copy->GetFineColour(), 0x00FF00u);
}

TEST_F(RulerTest, Label_QuantityAndUnitFollowsTheUnitARulerAnnounces) {
  auto* label = Add(root_, new VVisualLabel("<QUANTITY AND UNIT>", 1, VVisualLabel::kKindYLabel));
  // No unit has been announced yet, so the placeholder gives an empty text and not its own name.
  EXPECT_EQ(label->ExpandText(label->GetName()), "");
  VString announce(VVisualRuler::kSetUnitText);
  announce.SetUnit(UnitOf("deg"));
  // Without a graph that keeps the label's text the announcement changes nothing.
  root_->SetProperty(VVisualLabel::kKindYLabel, announce);
  EXPECT_EQ(label->GetUnit(), nullptr);
  VString text("<QUANTITY AND UNIT>");
  text.SetUnit(UnitOf("deg"));
  // This time the label's text comes along with the unit, so the unit is taken over and the
  // placeholder can be filled in.
  root_->SetProperty(VVisualLabel::kKindYLabel, text);
  EXPECT_EQ(label->ExpandText(label->GetName()),
            UnitOf("deg")->GetQuantityName() + " (" + UnitOf("deg")->GetName() + ")");
  // Text without a placeholder is returned as it is.
  EXPECT_EQ(label->ExpandText("plain"), "plain");
  EXPECT_EQ(label->ExpandText("<EMPTY>"), "");
}

TEST_F(RulerTest, SelectionBar_RecordKeepsTheHiddenFlagFromBuild61) {
  auto* bar = Add(root_, new VVisualSelectionBar);
  bar->SetHidden(1);
  const std::string bytes = WriteFile([&](VObjectStreamer& s) { bar->Save(s); });
  auto* copy = Add(root_, new VVisualSelectionBar);
  ReadFile(bytes, [&](VObjectStreamer& s) { copy->Load(s); });
  EXPECT_EQ(copy->IsHidden(), 1);
  // Showing a graph shows the bar again.
  root_->SetProperty(VVisualSelectionBar::kPropertyGraphsShown, VString("Graph"));
  EXPECT_EQ(copy->IsHidden(), 0);
  VVisual* made = VVisualRegistry::Instance().CreateVisual("ARE");
  // The cast gives null for a visual of another class, so this checks the kind made as well as
  // that something was made.
  ASSERT_NE(dynamic_cast<VVisualSelectionBar*>(made), nullptr);
  // Never added to the tree, so the root's Release would not reach it and the test gives it back
  // itself.
  made->Release();
}

}  // namespace
