/*
 * Covers the graph pane: the arithmetic of its lines, numbers and titles, its reaction to mouse
 * and menu, its record, and its drawing. A page cache is made for a test and holds the panes,
 * whose traces are plain boxes with names. Adding a trace renames the pane and makes it the active
 * graph, which discards its frame, so mouse tests set the frames after the traces. Properties set
 * on the page reach the panes, and some of them are taken up by the active pane alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "drawing/IGraphPageEditor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/tests/VisualTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/menu/Menu.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

namespace {

using drawingtest::Add;

class GraphPaneTest : public drawingtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    page_ = new VVisualCache("Page");
  }
  void TearDown() override {
    // Releases the panes and traces with the page; AddPane and AddTrace return pointers that are
    // borrowed from it.
    page_->Release();
    DrawingTest::TearDown();
  }

  VVisualGraphCache* AddPane() { return Add(page_, new VVisualGraphCache); }
  static VVisual* AddTrace(VVisual* pane, const std::string& name) {
    auto* trace = new drawingtest::BoxArea(0, {10, 10});
    // Named before it is added, because the pane builds its title from the names its traces have
    // at that moment.
    trace->SetName(name);
    pane->AddChild(trace);
    // The pane keeps the remaining reference, so the returned pointer is good until the trace is
    // removed.
    trace->Release();
    return trace;
  }
  static std::string Record(VVisual* pane) {
    return WriteFile([&](VObjectStreamer& s) { pane->Save(s); });
  }

  VVisualCache* page_ = nullptr;
};

TEST_F(GraphPaneTest, ValueLines_AutomaticStepFollowsTheSpan) {
  // The step grows with the span: 0 to 35 gets 10, which puts lines at 10, 20 and 30, while 0 to
  // 20 gets 5 and 0 to 10 gets 1. Small spans scale down in the same way, 0.35 to a step of 0.1.
  const struct {
    double start, end, step;
  } cases[] = {{0, 35, 10}, {0, 1.5, 0.5}, {0, 20, 5}, {0, 10, 1}, {0, 0.35, 0.1}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(VVisualGraphCache::AutomaticValueStep(c.start, c.end, 0, 1), c.step)
        << c.start << ".." << c.end;
  }
  const std::vector<double> lines = VVisualGraphCache::ValueLines(0, 35, 0, 1, 10);
  // The first line sits on the start itself (the bottom edge, which is not drawn).
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NEAR(lines[1], 10, 1e-4);
  EXPECT_NEAR(lines[3], 30, 1e-4);
  // A negative start moves down to a multiple of the step; a positive one stays.
  const std::vector<double> below = VVisualGraphCache::ValueLines(-12, 25, 0, 1, 10);
  // From -12 with a step of 10 the lines stand at -10 and 0, so zero gets a line of its own. From
  // 3 they stand at 3 and 13 instead.
  ASSERT_GE(below.size(), 3u);
  EXPECT_NEAR(below[0], -10, 1e-4);
  EXPECT_NEAR(below[1], 0, 1e-4);
  const std::vector<double> above = VVisualGraphCache::ValueLines(3, 40, 0, 1, 10);
  ASSERT_GE(above.size(), 2u);
  EXPECT_NEAR(above[1], 13, 1e-4);
  // A step of 0 would not advance, so it gives no lines at all.
  EXPECT_TRUE(VVisualGraphCache::ValueLines(0, 10, 0, 1, 0).empty());
  // Far from zero a small step no longer moves a sum; far below the span it would give more
  // lines than a graph shows: both end.
  EXPECT_LE(VVisualGraphCache::ValueLines(1e15, 1e15 + 10, 0, 1, 0.001).size(), 10001u);
  // In the call before this one, neighbouring doubles near 1e15 are 0.125 apart, so adding 0.001
  // changes nothing and a plain loop would not end. The limit of 10001 is the start plus 10 /
  // 0.001 steps. Here the span would need 1e9 / 0.001 = 1e12 lines, and none are given.
  EXPECT_TRUE(VVisualGraphCache::ValueLines(0, 1e9, 0, 1, 0.001).empty());
}

TEST_F(GraphPaneTest, TickValue_DecimalsFollowTheSpan) {
  // The span decides the decimals, not the value: none at 250, one at 1, two at 0.05, five at
  // 0.0001 and six at 0.00001. That is why 0.5 appears with three different lengths.
  const struct {
    double value, end;
    const char* text;
  } cases[] = {{0.123, 0.05, "0.12"},
               {0.5, 1, "0.5"},
               {123.4, 250, "123"},
               {0.5, 0.0001, "0.50000"},
               {0.5, 0.00001, "0.500000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(VVisualGraphCache::FormatTickValue(c.value, VRange(0, c.end, None())), c.text)
        << c.end;
  }
}

TEST_F(GraphPaneTest, AxisText_ReplacesPlaceholders) {
  VVisualGraphCache* pane = AddPane();
  VUnit* degrees = U("deg");
  EXPECT_EQ(pane->FormatAxisText("<EMPTY>", degrees), "");
  EXPECT_EQ(pane->FormatAxisText("<UNIT SYMBOL>", degrees), degrees->GetSymbol());
  // Without a unit the placeholder gives empty text instead of failing.
  EXPECT_EQ(pane->FormatAxisText("<UNIT>", nullptr), "");
  EXPECT_EQ(pane->FormatAxisText("Flexion", degrees), "Flexion");
  // Checked before and after, because expanding the next placeholder has a side effect: it
  // switches the tick numbers on.
  EXPECT_EQ(pane->GetTickNumbers(), 0);
  EXPECT_EQ(pane->FormatAxisText("<UNIT SYMBOL AND NUMBERS>", degrees), degrees->GetSymbol());
  EXPECT_EQ(pane->GetTickNumbers(), 1);
  // Without traces that agree on descriptors, there are none.
  EXPECT_EQ(pane->FormatAxisText("<POSITIVE DESCRIPTOR>", degrees), "");
}

// Shows how names combine: differing side letters are gathered in front, differing cycle numbers
// behind, and names without a common part give a general title.
TEST_F(GraphPaneTest, Title_BuiltFromTheTraceNamesAndMadeUnique) {
  VVisualGraphCache* knees = AddPane();
  AddTrace(knees, "LKneeAngles");
  EXPECT_EQ(knees->GetName(), "LKneeAngles");
  AddTrace(knees, "RKneeAngles");
  EXPECT_EQ(knees->GetName(), "(L,R)KneeAngles");
  EXPECT_TRUE(knees->IsActive());

  VVisualGraphCache* again = AddPane();
  AddTrace(again, "LKneeAngles");
  AddTrace(again, "RKneeAngles");
  // The same traces on the same page would give the same title, so an asterisk is added.
  // Activation goes by title, and two equal ones could not be told apart.
  EXPECT_EQ(again->GetName(), "(L,R)KneeAngles*");
  EXPECT_TRUE(again->IsActive());
  EXPECT_FALSE(knees->IsActive());  // the newest graph is the active one

  VVisualGraphCache* cycles = AddPane();
  AddTrace(cycles, "LHip(1)");
  AddTrace(cycles, "LHip(2)");
  EXPECT_EQ(cycles->GetName(), "LHip(1,2)");
  VVisualGraphCache* mixed = AddPane();
  AddTrace(mixed, "alpha");
  AddTrace(mixed, "beta");
  EXPECT_EQ(mixed->GetName(), "Multiple Graphs");
  auto* empty = new VVisualGraphCache;
  // No traces, so the title says that there is no data, and the given text does not appear.
  EXPECT_EQ(empty->MakeTitle("x"), "<No Data>");
  empty->Release();
}

TEST_F(GraphPaneTest, TimeRange_PercentBeyondOneCycleIsLimitedOnTheActiveGraph) {
  VVisualGraphCache* pane = AddPane();
  AddTrace(pane, "LKneeAngles");
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  page_->SetProperty(3, VRange(0, 150, percent));
  // 150 percent is cut to 100. The next range, in seconds, passes unchanged, so the limit concerns
  // the percent unit and not the number.
  EXPECT_DOUBLE_EQ(pane->GetTimeRange().GetMaximum(), 100.0);
  page_->SetProperty(3, VRange(0, 2, U("s")));
  EXPECT_DOUBLE_EQ(pane->GetTimeRange().GetMaximum(), 2.0);
  // An inactive pane without a frame keeps its range.
  page_->SetProperty(27, VString("another"));
  // The property sent just before names another graph as the active one. The pane therefore
  // ignores this 5 s range and stays at 2.
  page_->SetProperty(3, VRange(0, 5, U("s")));
  EXPECT_DOUBLE_EQ(pane->GetTimeRange().GetMaximum(), 2.0);
}

TEST_F(GraphPaneTest, DeleteGraph_TakesTheTracesFirstThenThePane) {
  VVisualGraphCache* pane = AddPane();
  AddTrace(pane, "LKneeAngles");
  AddTrace(pane, "RKneeAngles");
  // A pane with a frame stays on the page when its traces go, so a second DeleteGraph is needed to
  // remove the pane itself.
  pane->SetFrameRect({0, 0, 100, 100});
  pane->DeleteGraph();
  EXPECT_EQ(pane->GetChildCount(), 0);
  ASSERT_EQ(page_->GetChildCount(), 1);
  pane->DeleteGraph();
  EXPECT_EQ(page_->GetChildCount(), 0);

  // Taking out the last trace takes the pane too.
  VVisualGraphCache* single = AddPane();
  VVisual* trace = AddTrace(single, "LHip");
  // This pane has no frame and goes with its last trace. Both pointers are dead after this call,
  // so the test looks at the page alone.
  single->RemoveChild(trace);
  EXPECT_EQ(page_->GetChildCount(), 0);
}

TEST_F(GraphPaneTest, Press_InAFrameActivatesItsGraph) {
  VVisualGraphCache* hip = AddPane();
  AddTrace(hip, "LHip");
  VVisualGraphCache* knee = AddPane();
  AddTrace(knee, "LKnee");
  // Needed as the starting point: the pane that got its trace last is active, so a change to the
  // other one can be seen.
  ASSERT_TRUE(knee->IsActive());
  hip->SetFrameRect({0, 0, 50, 50});
  // The title band lies above the frame, at y from -10 to 0, and still counts as part of the pane
  // for a hit.
  hip->SetLabelBands({0, -10, 50, 0}, {}, {});
  EXPECT_EQ(hip->HitTestPane(10, -5), hip);  // the title band
  EXPECT_EQ(hip->HitTestPane(60, 10), nullptr);
  // The answer is 0 for a press outside as well as inside the frame, so the effect shows in which
  // pane is active, not in the result.
  EXPECT_EQ(hip->OnMouse(VVisual::kMouseLeftDown, 1, 60, 10), 0u);
  EXPECT_TRUE(knee->IsActive());
  EXPECT_EQ(hip->OnMouse(VVisual::kMouseLeftDown, 1, 10, 10), 0u);
  EXPECT_TRUE(hip->IsActive());
  EXPECT_FALSE(knee->IsActive());
  EXPECT_TRUE(hip->GetFrameRect().is_empty());  // laid out again once active
}

TEST_F(GraphPaneTest, Drag_OverPanesTellsWhatADropWouldDo) {
  VVisualGraphCache* left = AddPane();
  AddTrace(left, "LKneeAngles");
  VVisualGraphCache* right = AddPane();
  AddTrace(right, "RKneeAngles");
  VVisualGraphCache* empty = AddPane();
  // Where the panes were laid out (activating a graph forgets its frame).
  left->SetFrameRect({0, 0, 50, 50});
  right->SetFrameRect({50, 0, 100, 50});
  empty->SetFrameRect({100, 0, 150, 50});

  EXPECT_EQ(left->OnMouse(VVisual::kMouseDragStart, 1, 200, 10), 0u);  // outside its frame
  // A drag starts inside the pane's own frame. It captures the mouse, so later moves arrive here
  // even over other panes.
  EXPECT_EQ(left->OnMouse(VVisual::kMouseDragStart, 1, 10, 10), VVisual::kMouseCapture);
  // The dragged graph is held in one shared place, not in the pane. A drop has to clear it, as
  // checked below.
  EXPECT_EQ(VVisualRootNode::GetDraggedGraph(), left);
  // The frames cover x from 0 to 50, 50 to 100 and 100 to 150. So 60 is over the graph on the
  // right, 10 over the dragged one, 120 over the empty one and 300 over none. Flag 2 decides the
  // result by the button instead.
  const struct {
    uint32_t flags;
    int32_t x;
    uint32_t result;
  } cases[] = {{1, 60, VVisualGraphCache::kDragMerges},
               {1, 10, VVisualGraphCache::kDragOverItself},
               {1, 300, VVisualGraphCache::kDragOverNoGraph},
               {2, 60, VVisualGraphCache::kDragRightButton},
               {1, 120, VVisualGraphCache::kDragOverEmptyGraph}};
  for (const auto& c : cases)
    EXPECT_EQ(left->OnMouse(VVisual::kMouseDragMove, c.flags, c.x, 10), c.result) << c.x;

  // A left drop onto a compatible graph moves the traces there and the empty pane goes.
  EXPECT_EQ(left->OnMouse(VVisual::kMouseDrop, 1, 60, 10), VVisualGraphCache::kDropDone);
  EXPECT_EQ(VVisualRootNode::GetDraggedGraph(), nullptr);
  EXPECT_EQ(right->GetChildCount(), 2);
  // The receiving pane's own trace comes first, so R stands before L in the new title.
  EXPECT_EQ(right->GetName(), "(R,L)KneeAngles");
  EXPECT_EQ(page_->GetChildCount(), 2);

  // A left drop onto an empty graph makes the dragged one span to it.
  right->SetFrameRect({50, 0, 100, 50});
  // The frames are set again after the merge, because a pane without a frame cannot be found under
  // the pointer.
  empty->SetFrameRect({100, 0, 150, 50});
  EXPECT_EQ(right->OnMouse(VVisual::kMouseDrop, 1, 120, 10), VVisualGraphCache::kDropDone);
  // The span is stored as the child index of the pane it reaches to, so it depends on the order of
  // the page's children.
  EXPECT_EQ(right->GetSpanIndex(), page_->IndexOfChild(empty));
  // The same place without a button in the flags changes nothing.
  EXPECT_EQ(right->OnMouse(VVisual::kMouseDrop, 0, 120, 10), VVisualGraphCache::kDropNothing);
  // A drop onto no graph at all deletes the dragged graph's traces (a laid-out pane stays).
  EXPECT_EQ(right->OnMouse(VVisual::kMouseDrop, 1, 300, 10), VVisualGraphCache::kDropDone);
  EXPECT_EQ(right->GetChildCount(), 0);
  EXPECT_EQ(page_->GetChildCount(), 2);
}

// Swapping changes the order of the children, and on the thumbnail page that order decides which
// cell a pane gets.
TEST_F(GraphPaneTest, Drop_WithTheRightButtonSwapsPanesOnTheThumbnailPage) {
  auto* grid = Add(page_, new VVisualCache(VVisualCache::kGridCacheName));
  auto* first = Add(grid, new VVisualGraphCache);
  AddTrace(first, "LHip");
  auto* second = Add(grid, new VVisualGraphCache);
  AddTrace(second, "LKnee");
  // Set after the traces, since adding a trace activates the pane and would discard the frame.
  first->SetFrameRect({0, 0, 50, 50});
  second->SetFrameRect({50, 0, 100, 50});
  EXPECT_EQ(first->OnMouse(VVisual::kMouseDrop, 2, 60, 10), VVisualGraphCache::kDropDone);
  EXPECT_EQ(grid->ChildAt(0), second);
  EXPECT_EQ(grid->ChildAt(1), first);
}

TEST_F(GraphPaneTest, TemporalParameters_ShownFromTheMenuAndKeptInTheRecord) {
  // Two lists that run side by side: entry i of the second is the text shown for the name at i in
  // the first.
  VPreferences::Instance().GetParameterNames() = {"Cadence", "Step Time"};
  VPreferences::Instance().GetParameterTranslations() = {"Cadence", "Step time"};
  VVisualGraphCache* pane = AddPane();
  AddTrace(pane, "LKneeAngles");
  pane->SetFrameRect({0, 0, 100, 100});
  // The pane refuses the command until a menu has been built for it, so a stray command number
  // does not change anything.
  EXPECT_EQ(pane->OnCommand(33282, 0), 0);  // not before the menu offered it
  plat::menu::Menu menu;
  pane->AddContextMenuItems(menu, 10, 10);
  EXPECT_GE(menu.position_of(33282), 0);
  EXPECT_LT(menu.position_of(33285), 0);  // display units only while the table shows
  EXPECT_EQ(pane->OnCommand(33282, 0), 1);
  EXPECT_EQ(pane->GetShowTemporalParameters(), 1);
  const std::string file = Record(pane);

  // Emptied so that the names read back below can have come from the record alone.
  VPreferences::Instance().GetParameterNames().clear();
  VPreferences::Instance().GetParameterTranslations().clear();
  auto* read = Add(page_, new VVisualGraphCache);
  ReadFile(file, [&](VObjectStreamer& s) { read->Load(s); });
  EXPECT_EQ(read->GetShowTemporalParameters(), 1);
  EXPECT_EQ(read->GetParameterNames(), (std::vector<std::string>{"Cadence", "Step Time"}));
  EXPECT_EQ(read->GetParameterTexts(), (std::vector<std::string>{"Cadence", "Step time"}));
}

namespace {

// Hands the graph's parameter lists back with one more parameter.
class AddingParameterEditor : public IGraphPageEditor {
 public:
  // False means that the edit was not accepted. The tests here do not need the layout and cycle
  // dialogs, so both decline.
  bool EditLayout(Layout&) override { return false; }
  bool EditCycleFormat(std::string&, std::string&) override { return false; }
  // Changes both lists in place and adds to both, so they keep the same length; true asks the pane
  // to take them over.
  bool EditParameters(std::vector<std::string>& names, std::vector<std::string>& texts) override {
    names.push_back("Walking Speed");
    texts.push_back("Speed");
    return true;
  }
};

}  // namespace

TEST_F(GraphPaneTest, AddParameter_EditsTheGraphsOwnListOnceTheMenuOfferedIt) {
  VPreferences::Instance().GetParameterNames() = {"Cadence"};
  VPreferences::Instance().GetParameterTranslations() = {"Cadence"};
  AddingParameterEditor editor;
  IGraphPageEditor::Install(&editor);
  VVisualGraphCache* pane = AddPane();
  AddTrace(pane, "LKneeAngles");
  pane->SetFrameRect({0, 0, 100, 100});
  EXPECT_EQ(pane->OnCommand(33283, 0), 0);  // not before the menu offered it
  plat::menu::Menu menu;
  pane->AddContextMenuItems(menu, 10, 10);
  EXPECT_EQ(pane->OnCommand(33283, 0), 1);
  // Taken out before the editor, a local object, goes out of scope.
  IGraphPageEditor::Install(nullptr);
  EXPECT_EQ(pane->GetParameterNames(), (std::vector<std::string>{"Cadence", "Walking Speed"}));
  EXPECT_EQ(pane->GetParameterTexts(), (std::vector<std::string>{"Cadence", "Speed"}));
  // The preferences' own lists are not the graph's.
  EXPECT_EQ(VPreferences::Instance().GetParameterNames().size(), 1u);
}

TEST_F(GraphPaneTest, Record_ReadBackWritesTheSameBytes) {
  VVisualGraphCache* pane = AddPane();
  AddTrace(pane, "LKneeAngles");
  // Sent through the page and not to the pane, which also checks that value range, bottom label
  // and background colour get through to it.
  page_->SetProperty(4, VRange(-10, 70, U("deg")));
  page_->SetProperty(74, VString("Gait cycle"));
  page_->SetProperty(100, VInteger(0xFFFFFF, nullptr));
  pane->SetSecondBottomLabel("second");
  pane->SetGraphKind(3);
  const std::string file = Record(pane);

  auto* read = Add(page_, new VVisualGraphCache);
  ReadFile(file, [&](VObjectStreamer& s) { read->Load(s); });
  // The page already has a pane with this title, yet no asterisk is added: loading takes the name
  // as stored.
  EXPECT_EQ(read->GetName(), "LKneeAngles");
  EXPECT_EQ(read->GetChildCount(), 1);
  EXPECT_TRUE(read->GetValueRange() == VRange(-10, 70, U("deg")));
  EXPECT_EQ(read->GetBottomLabel(), "Gait cycle");
  EXPECT_EQ(read->GetBackgroundColour(), 0xFFFFFFu);
  EXPECT_EQ(read->GetGraphKind(), 3);
  // Catches fields that have no getter in the checks above.
  EXPECT_EQ(Record(read), file);
}

// Writes the fields of version 7 by hand in the order in which they are read. What later versions
// added is missing and must come out as the defaults checked at the end.
TEST_F(GraphPaneTest, Record_OfVersion7TakesTheDefaultsOfLaterFields) {
  auto* source = new VVisualGraphCache("Knee");
  const std::string file = WriteFile([&](VObjectStreamer& s) {
    s.WriteByte(7);
    // The qualified call writes the cache part alone; a plain Save would write the pane's present
    // record, with its own version byte in front.
    source->VVisualCache::Save(s);
    s.WriteBool(false);  // active
    // Fixed, so the title stays "Knee" instead of being rebuilt from traces, of which there are
    // none.
    s.WriteBool(true);   // title fixed
    s.WriteValue(VRange(0, 1, U("s")));
    s.WriteValue(VRange(-5, 5, None()));
    s.WriteULong(0x111111);  // frame colour
    s.WriteULong(0x222222);  // top label colour
    s.WriteULong(0x444444);  // side label colour
    s.WriteLong(25);         // time-mark spacing of that version
    s.WriteBool(true);       // fixed aspect ratio
    s.WriteULong(320);
    s.WriteString("Tahoma");
    s.WriteULong(420);
    s.WriteString("Arial");
    s.WriteBool(false);
    s.WriteString("up");
    s.WriteString("<UNIT SYMBOL>");
    s.WriteString("down");
    s.WriteString("bottom");
    s.WriteString("Arial");
    s.WriteULong(400);
    s.WriteULong(0x333333);
  });
  source->Release();
  auto* read = Add(page_, new VVisualGraphCache);
  ReadFile(file, [&](VObjectStreamer& s) { read->Load(s); });
  EXPECT_EQ(read->GetName(), "Knee");
  EXPECT_TRUE(read->IsTitleFixed());
  EXPECT_EQ(read->GetSideLabelColour(), 0x444444u);
  EXPECT_EQ(read->GetBottomLabelColour(), 0x333333u);
  EXPECT_EQ(read->GetTopString(), "up");
  // Stored as a whole number in this version and kept as a floating-point value in the pane.
  EXPECT_DOUBLE_EQ(read->GetTimeMarkSpacing(), 25.0);
  EXPECT_EQ(read->GetTimeMarkLength(), 10);
  EXPECT_EQ(read->GetValueLineLength(), 1000);
  EXPECT_EQ(read->GetBackgroundColour(), VVisualGraphCache::kBackgroundFromDevice);
  // -1 stands for no span, since 0 would be a valid child index.
  EXPECT_EQ(read->GetSpanIndex(), -1);
  EXPECT_EQ(read->GetShowTemporalParameters(), 0);
}

TEST_F(GraphPaneTest, Record_RejectsUnknownVersions) {
  auto* pane = new VVisualGraphCache;
  const std::string file = Record(pane);
  for (int version : {0, 16}) {
    std::string changed = file;
    // The first byte behind the file's head is the pane's own version; that of the cache part
    // comes after it.
    changed[valuetest::kFileHead] = static_cast<char>(version);
    EXPECT_EQ(ReadError(changed, [&](VObjectStreamer& s) { pane->Load(s); }),
              "Unknown version number " + std::to_string(version) + " found!");
  }
  pane->Release();
}

}  // namespace

namespace {

// A pane on a page with one trace, its ranges set as the view sets them.
struct DrawnPane {
  // Declared before the device context, which is built from it: members are initialised in the
  // order of declaration.
  std::shared_ptr<plat::gfx::Bitmap> bitmap = plat::gfx::Bitmap::create({240, 180});
  plat::gfx::DeviceContext dc{bitmap};
};

}  // namespace

TEST_F(GraphPaneTest, ThumbnailLayout_DrawsValueLinesAndTimeMarksWhereTheRangesMapThem) {
  // Two clearly different colours, so a pixel tells which kind of line was drawn there.
  VPreferences::Instance().fine_grid_colour = 0x00C0C0;
  VPreferences::Instance().coarse_grid_colour = 0x0000FF;
  VVisualGraphCache* pane = AddPane();
  AddTrace(pane, "LKneeAngles");
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  pane->SetProperty(3, VRange(0, 100, percent));
  pane->SetProperty(4, VRange(0, 35, None()));
  pane->SetProperty(75, VInteger(0x0000FF, nullptr));
  pane->SetProperty(76, VInteger(0x00C0C0, nullptr));
  // The spacing of the time marks, on an axis of 0 to 100 percent.
  pane->SetProperty(58, VDouble(25));
  DrawnPane drawn;
  // A known background; an unpainted pixel could otherwise match a grid colour by chance.
  drawn.dc.fill_solid_rect({0, 0, 240, 180}, 0xFFFFFF);
  drawn.dc.set_bk_color(0xFFFFFF);
  // As the page does: the room for the labels first, then the pane in its cell.
  VVisualCache::ThumbnailSettings& settings = VVisualCache::GetThumbnailSettings();
  // Starts from 0, so that the values checked after MeasureFrame are what the measuring itself put
  // there.
  settings.auto_top_label_space = settings.auto_side_label_space = 0;
  settings.auto_bottom_label_space = 0;
  plat::Size extra;
  // Has to come before Layout, which takes the room for the labels from these shared settings.
  pane->MeasureFrame(drawn.dc, extra);
  EXPECT_GT(settings.auto_top_label_space, 1);
  EXPECT_GT(settings.auto_side_label_space, 1);
  EXPECT_EQ(extra.cx, settings.auto_side_label_space + 1);
  pane->Layout(drawn.dc, {0, 0, 240, 180}, nullptr);
  const plat::Rect plot = pane->GetFrameRect();
  ASSERT_FALSE(plot.is_empty());
  EXPECT_TRUE(plat::Rect(0, 0, 240, 180).contains(plot.top_left()));
  EXPECT_FALSE(pane->GetTitleBand().is_empty());
  EXPECT_FALSE(pane->GetSideBand().is_empty());
  // Value lines at 10, 20 and 30 from the plot's left edge, in the fine grid colour.
  for (double value : {10.0, 20.0, 30.0}) {
    // Rows count downwards, so the value is taken off the bottom edge; adding 0.5 rounds to the
    // nearest pixel. With a plot 140 high, the value 10 would lie 10 / 35 x 140 = 40 rows up.
    const int32_t y = plot.bottom - static_cast<int32_t>(plot.height() * value / 35 + 0.5);
    // Sampled two pixels in from the left edge, clear of the full-height time mark that stands
    // there.
    EXPECT_EQ(drawn.bitmap->pixel(plot.left + 2, y), 0x00C0C0u) << value;
  }
  // Time marks every 25 %: the cycle's start is a full line in the coarse colour, the others
  // short marks up from the bottom.
  EXPECT_EQ(drawn.bitmap->pixel(plot.left, plot.top + plot.height() / 2), 0x0000FFu);
  const int32_t quarter = plot.left + 25 * plot.width() / 100;
  // Two pixels above the bottom is still inside the short mark. Near the top of the same column
  // the mark's colour must be missing.
  EXPECT_EQ(drawn.bitmap->pixel(quarter, plot.bottom - 2), 0x00C0C0u);
  EXPECT_NE(drawn.bitmap->pixel(quarter, plot.top + 2), 0x00C0C0u);
}

// Feeds the layout ranges and spacings that break simple arithmetic. The main point is that Layout
// and MeasureFrame return at all, with the plot's corner still inside the cell.
TEST_F(GraphPaneTest, ThumbnailLayout_DegenerateRangesDrawWithoutFault) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // The rows cover an empty span, values that are not numbers, infinite and huge ends, and steps
  // far too small: a spacing of 1e-9 on 100 percent would mean 1e11 time marks.
  const struct {
    double low, high, spacing, step;
  } cases[] = {{5, 5, 25, 0},      {nan, nan, 25, 0}, {0, inf, 25, 0},
               {-inf, inf, 25, 0}, {0, 1e300, 25, 0}, {0, 35, 1e-9, 0},
               {0, 35, inf, 0},    {0, 35, nan, 0},   {1e15, 1e15 + 10, 25, 0.001},
               {0, 1e9, 25, 0.001}};
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  for (const auto& c : cases) {
    VVisualGraphCache* pane = AddPane();
    AddTrace(pane, "Trace");
    pane->SetProperty(3, VRange(0, 100, percent));
    pane->SetProperty(4, VRange(c.low, c.high, None()));
    pane->SetProperty(58, VDouble(c.spacing));
    pane->SetValueStep(c.step);
    DrawnPane drawn;
    pane->Layout(drawn.dc, {0, 0, 240, 180}, nullptr);
    plat::Size extra;
    pane->MeasureFrame(drawn.dc, extra);
    EXPECT_TRUE(plat::Rect(0, 0, 240, 180).contains(pane->GetFrameRect().top_left()))
        << c.low << ".." << c.high << " every " << c.spacing;
    // Takes the pane off the page and ends it, so the next case starts on an empty page.
    page_->RemoveChild(pane);
  }
}

TEST_F(GraphPaneTest, SideText_RightAlignedWhereItFitsElseThePlotMakesRoom) {
  VVisualGraphCache* pane = AddPane();
  DrawnPane drawn;
  // The width depends on the font, so the cases are given relative to the measured text and not in
  // fixed pixels.
  const int32_t width = drawn.dc.text_extent("1234").cx;
  ASSERT_GT(width, 4);
  // The room is the distance from the cell's left to the plot's left. Width + 10 is enough and the
  // plot stays. Half the width is not, so the text starts at 0 and the plot at its end. With the
  // plot left of the cell the room is -10, and the plot moves from 10 by the full width.
  const struct {
    int32_t cell_left, plot_left, plot_left_after;
  } cases[] = {{0, width + 10, width + 10},  // fits: drawn against the plot
               {0, width / 2, width},        // too narrow: from the cell's left
               {20, 10, 10 + width}};        // no room at all: the plot moves right
  for (const auto& c : cases) {
    // Made anew for a case, because DrawSideText moves its left edge when the text needs the
    // space.
    plat::Rect plot{c.plot_left, 0, 200, 100};
    pane->DrawSideText(drawn.dc, {c.cell_left, 0, 200, 100}, plot, 50, "1234", -0.5, false);
    EXPECT_EQ(plot.left, c.plot_left_after) << c.cell_left << " " << c.plot_left;
  }
}
