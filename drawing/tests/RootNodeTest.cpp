/*
 * Checks the root of a visual tree: painting through its own bitmap into a window, the state that
 * Invalidate leaves, mouse clicks and drags, following a clock, and saving, loading and undoing a
 * layout. A 20 x 10 bitmap serves as the window, and the tests read back its pixels, the boxes'
 * draw counts and the calls or codes that small recorders have kept. The clock tests install fake
 * drawing services before they create a root, because the root finds its clock through them. Roots
 * are handed back with Release, by the test itself or by its fixture's TearDown, and the pointers
 * to their children are not used afterwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintRange.h"
#include "datamodel/VRange.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/tests/VisualTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "units/VUnitManager.h"

namespace {

using drawingtest::kLeftButton;
using drawingtest::kRed;
using drawingtest::kWhite;

using drawingtest::Add;
using drawingtest::BoxArea;
using drawingtest::CodeRecorder;

constexpr plat::Color kBlue = 0xFF0000;
// No box or background here has this colour, so a pixel that still shows it after a paint was not
// written.
constexpr plat::Color kMark = 0x123456;  // what the window held before a paint

// A visual that remembers the properties set on it.
class PropertyRecorder : public VVisualSelectionBar {
 public:
  // Does not call the base class, so a property is noted and has no further effect. The codes pile
  // up in order of arrival, while the value is overwritten by each call: after 17 and then 18, the
  // value fields describe 18.
  void SetProperty(int32_t code, const VType& value) override {
    codes.push_back(code);
    last_value = value.AsDouble();
    last_set = value.IsSet();
  }
  std::vector<int32_t> codes;
  double last_value = 0;
  // Kept apart from last_value because an empty value also converts to some double; this flag is
  // what shows that the root sent down "no value".
  bool last_set = false;

 protected:
  // Protected, so a test can neither put a recorder on the stack nor delete it; it goes through
  // the reference count like other visuals.
  ~PropertyRecorder() override = default;
};

// A node of the bus that others may own on the stack.
class PlainNode : public VObservationNode {};

// A clock whose state lies in public fields, so a test can set up a situation and read back what
// the root did. The setters send no notification themselves: a root hears of a change when the
// test calls node.Notify with a code.
class FakeClock : public IVisualClock {
 public:
  VObservationNode& GetClockNode() override { return node; }
  double GetCurrentTime() const override { return time; }
  // While playing it refuses and leaves the time as it was. The false answer is what makes the
  // root hand the time to its children instead.
  bool SetTime(const VType& value) override {
    if (playing) return false;
    time = value.AsDouble();
    return true;
  }
  // Switching the range off changes just the flag, so start and end survive and come back when it
  // is enabled again. An empty VRange stands for "no active range".
  VRange GetActiveRange() const override {
    return active_enabled ? VRange(start, end, nullptr) : VRange();
  }
  VRange GetFullRange() const override { return VRange(0.0, 10.0, nullptr); }
  // Counts the calls, so a test can tell one reset from none or several.
  void ResetRange() override { ++resets; }
  void SetActiveRangeEnabled(bool enabled) override { active_enabled = enabled; }
  // Setting an end of the range does not enable it. A test that finds active_enabled true after
  // setting an end thus knows that the root enabled it in a separate call.
  void SetRangeStart(const VType& value) override { start = value.AsDouble(); }
  void SetRangeEnd(const VType& value) override { end = value.AsDouble(); }
  bool GetLoop() const override { return loop; }
  void SetLoop(bool on) override { loop = on; }
  VUnit* GetDisplayTimeUnit() const override { return VUnitManager::GetDefaultUnit(); }
  void SyncEventContexts(VEventContext*, VEventContext*) override {}

  // Belongs to the clock and is destroyed with it, which is how an observer learns that the clock
  // has gone.
  PlainNode node;
  // Not zero, so a child that received the time differs from a recorder still at its initial
  // value.
  double time = 1.25;
  bool playing = false;
  bool active_enabled = true;
  double start = 2.0;
  double end = 4.0;
  bool loop = false;
  int resets = 0;
};

// Hands the root its clock and the node it watches for a change of the active report. Changing the
// clock field alone goes unnoticed: the root asks again after tracker sends code 19. The clock is
// not owned, and null means that there is no active report.
class FakeServices : public VDrawingServices {
 public:
  VObservationNode* GetActiveFrameResource() override { return &tracker; }
  IVisualClock* GetActiveClock() override { return clock; }
  PlainNode tracker;
  IVisualClock* clock = nullptr;
};

class RootNodeTest : public drawingtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    window_ = plat::gfx::Bitmap::create({20, 10});
    dc_.emplace(window_);
    // The tests expect kWhite wherever no box covers the root, so a context made for a new window
    // needs this colour set again.
    dc_->set_bk_color(kWhite);
  }
  void TearDown() override {
    // The context draws into window_, so it is closed before the base fixture is torn down.
    dc_.reset();
    DrawingTest::TearDown();
  }

  // A graph root (20 x 10) holding a red box (0..8) and a blue box (8..16) beside it.
  VVisualRootNode* MakeRoot() {
    // The children belong to the root. red_ and blue_ are plain pointers into its tree and must
    // not be used after the root's last Release.
    auto* root = new VVisualRootNode("", 0);
    red_ = Add(root, new BoxArea(kRed, {8, 10}));
    blue_ = Add(root, new BoxArea(kBlue, {8, 10}));
    // The blue box's left side follows the red box with a gap of 0. Red spans columns 0..8, so
    // blue starts at 8 and ends at 16, and columns 16..20 stay free to show the background.
    blue_->AttachToSibling(VVisualArea::kSideLeft, red_, 0);
    return root;
  }
  void Paint(VVisualRootNode* root, plat::Rect rect = {0, 0, 20, 10}) { root->Paint(*dc_, rect); }
  // Reads the window and not the root's bitmap, so it shows what was really copied out.
  plat::Color At(int32_t x, int32_t y) const { return window_->pixel(x, y); }

  std::shared_ptr<plat::gfx::Bitmap> window_;
  // Optional, so that it can be built in SetUp and built anew when a test replaces the window.
  std::optional<plat::gfx::DeviceContext> dc_;
  BoxArea* red_ = nullptr;
  BoxArea* blue_ = nullptr;
};

TEST_F(RootNodeTest, Paint_FirstPaintBuildsTheBitmapAndCopiesEverything) {
  VVisualRootNode* root = MakeRoot();
  // With the mark in place, the white found at (18, 5) must have been copied by the paint and
  // cannot be left over from before.
  window_->fill(kMark);
  Paint(root);
  EXPECT_EQ(At(2, 2), kRed);
  EXPECT_EQ(At(9, 9), kBlue);
  EXPECT_EQ(At(18, 5), kWhite);  // the bitmap's background
  EXPECT_EQ(root->GetState(), VVisualArea::kStateClean);
  // Right and bottom edges are exclusive: red ends at 8, which is blue's first column.
  EXPECT_EQ(red_->GetLastDrawn(), (plat::Rect{0, 0, 8, 10}));
  EXPECT_EQ(blue_->GetLastDrawn(), (plat::Rect{8, 0, 16, 10}));
  root->Release();
}

TEST_F(RootNodeTest, Paint_CopiesOnlyTheChangedArea) {
  VVisualRootNode* root = MakeRoot();
  Paint(root);
  // Marked again after the first paint, so the second one shows exactly which pixels it copies.
  window_->fill(kMark);

  red_->SetColour(0x00FF00);
  // The box's change arrives at the root as kStateChildChanged and not as a content change of the
  // root itself. That lets the next paint redraw this one box and leave its sibling alone.
  red_->Invalidate(VVisualArea::kStateContent);
  EXPECT_EQ(root->GetState(), VVisualArea::kStateChildChanged);
  Paint(root);
  EXPECT_EQ(At(0, 0), 0x00FF00u);
  EXPECT_EQ(At(7, 9), 0x00FF00u);
  EXPECT_EQ(At(8, 0), kMark);  // the blue box was not copied
  EXPECT_EQ(At(19, 9), kMark);
  // Still the one draw from the first paint.
  EXPECT_EQ(blue_->draws, 1);

  // Nothing changed and nothing exposed: nothing is drawn or copied.
  window_->fill(kMark);
  Paint(root);
  EXPECT_EQ(At(0, 0), kMark);
  // One draw from the first paint and one after the new colour; the third paint adds none.
  EXPECT_EQ(red_->draws, 2);

  // An exposed part is copied from the bitmap as it stands.
  root->SetExposedRect({16, 0, 20, 10});
  Paint(root);
  EXPECT_EQ(At(17, 3), kWhite);
  EXPECT_EQ(At(3, 3), kMark);
  // The exposed rectangle is used up by the paint that copies it; if it stayed, later paints would
  // copy that part again.
  EXPECT_TRUE(root->GetExposedRect().is_empty());
  root->Release();
}

TEST_F(RootNodeTest, Paint_AMovedVisualErasesItsOldPlace) {
  VVisualRootNode* root = MakeRoot();
  Paint(root);
  // The blue box moves to the right edge: its old place is erased in the bitmap.
  blue_->SetInsets(4, 0, 0, 0);
  // The inset of 4 shifts the box from columns 8..16 to 12..20. Column 9 then lies in the old
  // place alone and column 19 in the new place alone, so the two pixels below check the erasing
  // and the drawing separately.
  blue_->Invalidate(VVisualArea::kStateContent);
  window_->fill(kMark);
  Paint(root);
  EXPECT_EQ(At(9, 5), kWhite);
  EXPECT_EQ(At(19, 5), kBlue);
  // The red box did not move, so its pixels are not copied and keep the mark.
  EXPECT_EQ(At(2, 5), kMark);
  root->Release();
}

TEST_F(RootNodeTest, Paint_AResizedWindowRebuildsTheBitmapOnce) {
  VVisualRootNode* root = MakeRoot();
  Paint(root);
  // The window is replaced by a larger one, and the context has to be rebuilt because the old one
  // still draws into the old bitmap.
  window_ = plat::gfx::Bitmap::create_filled({24, 12}, kMark);
  dc_.emplace(window_);
  dc_->set_bk_color(kWhite);
  Paint(root, {0, 0, 24, 12});
  // The root's bitmap follows the size of the rectangle passed to Paint.
  EXPECT_EQ(root->GetBitmap()->size(), (plat::Size{24, 12}));
  EXPECT_EQ(At(22, 11), kWhite);
  EXPECT_EQ(At(2, 9), kRed);
  // One draw for the first bitmap and one for the rebuilt one. A third would mean that the resize
  // rebuilt it twice.
  EXPECT_EQ(red_->draws, 2);
  root->Release();
}

TEST_F(RootNodeTest, Paint_LockedRootOnlyFillsTheBackground) {
  VVisualRootNode* root = MakeRoot();
  EXPECT_EQ(red_->IsDrawingLocked(), 0);
  // The lock is set on the root alone. The box holds no lock of its own but reports the root's, so
  // locking the root covers the tree below it.
  root->LockDrawing(1);
  EXPECT_EQ(red_->IsDrawingLocked(), 1);  // asked of the root
  window_->fill(kMark);
  Paint(root);
  EXPECT_EQ(At(2, 2), kWhite);
  EXPECT_EQ(At(19, 9), kWhite);
  EXPECT_EQ(red_->draws, 0);
  // A locked root does not even create its bitmap; the white in the window was filled in directly.
  EXPECT_EQ(root->GetBitmap(), nullptr);
  root->Release();
}

TEST_F(RootNodeTest, Paint_TimebarRootDrawsASunkenFrame) {
  // The root has no children, so whatever appears in the window comes from the root itself.
  auto* root = new VVisualRootNode("TimebarRoot", 1);
  window_->fill(kMark);
  Paint(root);
  // (19, 9) is the last pixel of the 20 x 10 window, on the light bottom right edge. (1, 1) lies
  // one pixel in from the top left corner, on the dark inner edge, and (5, 5) is inside the frame
  // and shows the plain background.
  EXPECT_EQ(At(19, 9), plat::gfx::system_color(plat::gfx::sys_color::Light3d));
  EXPECT_EQ(At(1, 1), plat::gfx::system_color(plat::gfx::sys_color::DkShadow3d));
  EXPECT_EQ(At(5, 5), kWhite);
  root->Release();
}

TEST_F(RootNodeTest, Invalidate_MovesTheRootStateAndTellsTheView) {
  // In these cases the view is told, with code 31, exactly when the state changes. A pending
  // smaller number is not replaced by a larger one: 2 invalidated by 3 stays 2, and 3 by 6 stays
  // 3. State 7 gives way to 0, 2, 3, 6 and also 9, but ignores 1, 4 and 5.
  const struct {
    int32_t state, kind, expected;
    bool told;
  } cases[] = {
      {7, 0, 0, true},  {3, 0, 0, true},  {0, 2, 0, false}, {7, 2, 2, true},  {2, 3, 2, false},
      {0, 3, 0, false}, {7, 3, 3, true},  {7, 6, 6, true},  {3, 6, 3, false}, {7, 9, 9, true},
      {9, 9, 9, false}, {7, 4, 7, false}, {7, 5, 7, false}, {7, 1, 7, false},
  };
  for (const auto& c : cases) {
    auto* root = new VVisualRootNode("", 0);
    CodeRecorder view;
    view.Observe(root);
    // The view is already observing here, so the counts below also show that SetState by itself
    // does not send code 31.
    root->SetState(c.state);
    root->Invalidate(c.kind);
    EXPECT_EQ(root->GetState(), c.expected) << c.state << " by " << c.kind;
    EXPECT_EQ(view.Count(31), c.told ? 1 : 0) << c.state << " by " << c.kind;
    // The recorder lives on the stack of this pass, so it is detached before the root goes.
    view.StopObserving(root);
    root->Release();
  }
}

TEST_F(RootNodeTest, Invalidate_OfADeepVisualReachesTheRoot) {
  auto* root = new VVisualRootNode("", 0);
  auto* cache = Add(root, new VVisualCache("AxesCache"));
  auto* box = Add(cache, new BoxArea(kRed, {2, 2}));
  // Painting first settles the tree, so the states checked below come from the Invalidate and not
  // from building the tree.
  Paint(root);
  box->Invalidate(VVisualArea::kStateCursors);
  EXPECT_EQ(cache->GetState(), VVisualArea::kStateCursors);
  // kStateCursors travels up unchanged, unlike a content change of a child, which reaches the root
  // as kStateChildChanged.
  EXPECT_EQ(root->GetState(), VVisualArea::kStateCursors);
  root->Release();
}

// ---------------------------------------------------------------- the mouse

class MouseTest : public RootNodeTest {
 protected:
  void SetUp() override {
    RootNodeTest::SetUp();
    root_ = MakeRoot();
    // The paint lays the boxes out. Without it they would have no rectangles, and a press at (2,
    // 2) could not find the red box.
    Paint(root_);
  }
  void TearDown() override {
    root_->Release();
    RootNodeTest::TearDown();
  }
  VVisualRootNode* root_ = nullptr;
};

TEST_F(MouseTest, PressAndReleaseCloseTogetherClickTheVisualUnderThePress) {
  // A release one pixel from the press, at x 3, still makes a click; two pixels away, at x 4, it
  // does not. In both outcomes the box never receives the button-up action itself.
  const struct {
    int32_t down, up, click;
    int32_t release_x;
    bool clicked;
  } cases[] = {
      {VVisual::kMouseLeftDown, VVisual::kMouseLeftUp, VVisual::kMouseLeftClick, 3, true},
      {VVisual::kMouseRightDown, VVisual::kMouseRightUp, VVisual::kMouseRightClick, 3, true},
      {VVisual::kMouseLeftDown, VVisual::kMouseLeftUp, VVisual::kMouseLeftClick, 4, false},
  };
  for (const auto& c : cases) {
    // The passes share one root and one box, so the calls of the pass before are dropped.
    red_->calls.clear();
    EXPECT_EQ(root_->OnMouse(c.down, kLeftButton, 2, 2), VVisual::kMouseHandled);
    EXPECT_EQ(root_->GetPressPoint(), (plat::Point{2, 2}));
    const uint32_t result = root_->OnMouse(c.up, 0, c.release_x, 2);
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(red_->calls.size(), c.clicked ? 2u : 1u) << c.release_x;
    EXPECT_EQ(red_->calls[0].action, c.down);
    if (c.clicked) {
      EXPECT_EQ(red_->calls[1].action, c.click);
      EXPECT_EQ(red_->calls[1].x, 2);  // at the press point
      EXPECT_EQ(result, 0x1u);
    } else {
      EXPECT_EQ(result, 0u);
    }
    // A release forgets the press whether or not it made a click. The point far outside the window
    // means that no press is held.
    EXPECT_EQ(root_->GetPressPoint(), (plat::Point{-500, -500}));
  }
}

TEST_F(MouseTest, MovingWithAButtonHeldStartsADragOnThePressedVisual) {
  root_->OnMouse(VVisual::kMouseLeftDown, kLeftButton, 2, 2);
  // One pixel away from the press does not start a drag. The next move is seven pixels away but
  // reports no button, so it does not start one either.
  EXPECT_EQ(root_->OnMouse(VVisual::kMouseMove, kLeftButton, 3, 2), 0u);  // too close
  EXPECT_EQ(root_->OnMouse(VVisual::kMouseMove, 0, 9, 2), 0u);            // no button
  EXPECT_EQ(red_->calls.size(), 1u);
  // Ten pixels away, and by now over the blue box, which spans 8..16. The drag still belongs to
  // the box that was pressed. It gets the current position, x 12, where a click would get the
  // press point.
  root_->OnMouse(VVisual::kMouseMove, kLeftButton, 12, 2);
  ASSERT_EQ(red_->calls.size(), 2u);
  EXPECT_EQ(red_->calls[1].action, VVisual::kMouseDragStart);
  EXPECT_EQ(red_->calls[1].x, 12);
  EXPECT_TRUE(blue_->calls.empty());
  EXPECT_EQ(root_->GetPressPoint(), (plat::Point{2, 2}));
}

TEST_F(MouseTest, AGraphDragEndsOnReleaseAndAPressCancelsIt) {
  auto* graph = new VVisualGraphCache;
  // The dragged pane is a static of the class, shared by all roots, so a test must not leave one
  // set for the next.
  VVisualRootNode::SetDraggedGraph(graph);
  EXPECT_EQ(root_->OnMouse(VVisual::kMouseLeftUp, kLeftButton, 5, 5), VVisual::kMouseHandled);
  // The press lies on the red box but is used up by cancelling the drag, so the box receives
  // nothing.
  EXPECT_EQ(root_->OnMouse(VVisual::kMouseLeftDown, kLeftButton, 5, 5),
            VVisual::kMouseReleaseCapture);
  EXPECT_EQ(VVisualRootNode::GetDraggedGraph(), nullptr);
  EXPECT_TRUE(red_->calls.empty());
  // A dragged pane that goes ends the drag.
  VVisualRootNode::SetDraggedGraph(graph);
  // This drops the test's reference and destroys the pane. The static pointer has to be cleared
  // with it, or the next mouse action would reach a dead object.
  graph->Release();
  EXPECT_EQ(VVisualRootNode::GetDraggedGraph(), nullptr);
}

// A graph pane that records what the root sends it while it is dragged.
class DraggedPane : public VVisualGraphCache {
 public:
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t, int32_t) override {
    actions.push_back(action);
    flag_words.push_back(flags);
    // A value unlike the other answers in these tests, so it can be recognised in what the root
    // returns.
    return 0x10;
  }
  std::vector<int32_t> actions;
  std::vector<uint32_t> flag_words;

 protected:
  ~DraggedPane() override = default;
};

TEST_F(MouseTest, AGraphDragMovesAndDropsOnRelease) {
  auto* graph = new DraggedPane;
  VVisualRootNode::SetDraggedGraph(graph);
  EXPECT_EQ(root_->OnMouse(VVisual::kMouseMove, kLeftButton, 6, 6), 0x10u);
  // The drop returns the pane's answer combined with kMouseHandled, while the move before it
  // returned the pane's answer alone.
  EXPECT_EQ(root_->OnMouse(VVisual::kMouseLeftUp, 0, 7, 7), 0x10u | VVisual::kMouseHandled);
  EXPECT_EQ(graph->actions, (std::vector<int32_t>{VVisual::kMouseDragMove, VVisual::kMouseDrop}));
  // The release was sent with flags 0, since the button is already up; the root fills in which
  // button it was so the pane can tell.
  EXPECT_EQ(graph->flag_words[1], kLeftButton);  // the released button
  EXPECT_TRUE(red_->calls.empty());
  graph->Release();
}

TEST_F(MouseTest, DoubleClickAnsweredWith0x80TellsTheView) {
  CodeRecorder view;
  view.Observe(root_);
  red_->answer = 0x80;
  // The box's answer is returned to the caller and also makes the root send code 40 to its
  // observers. With answer 0x1 below, the count stays at 1.
  EXPECT_EQ(root_->OnMouse(VVisual::kMouseLeftDoubleClick, kLeftButton, 2, 2), 0x80u);
  EXPECT_EQ(view.Count(40), 1);
  red_->answer = 0x1;
  root_->OnMouse(VVisual::kMouseLeftDoubleClick, kLeftButton, 2, 2);
  EXPECT_EQ(view.Count(40), 1);
  view.StopObserving(root_);
}

// ---------------------------------------------------------------- the clock

class ClockTest : public RootNodeTest {
 protected:
  void SetUp() override {
    RootNodeTest::SetUp();
    // The clock and the services are in place before a test creates its root; a root made earlier
    // would not find this clock.
    services_.clock = &clock_;
    scope_.emplace(services_);
  }
  void TearDown() override {
    scope_.reset();
    RootNodeTest::TearDown();
  }
  FakeClock clock_;
  FakeServices services_;
  // Declared after services_, which it was built with, so it is destroyed first.
  std::optional<ScopedDrawingServices> scope_;
};

TEST_F(ClockTest, TimeChangesReachTheChildrenAndUpdateTheViewAtOnce) {
  auto* root = new VVisualRootNode("", 0);
  EXPECT_EQ(root->GetClock(), &clock_);
  auto* child = Add(root, new PropertyRecorder);
  CodeRecorder view;
  view.Observe(root);
  // Code 13 carries no value. The root reads the time from the clock, passes it down as property
  // 16 and sends its view code 34.
  clock_.node.Notify(13, nullptr);
  ASSERT_EQ(child->codes, std::vector<int32_t>{16});
  EXPECT_DOUBLE_EQ(child->last_value, 1.25);
  EXPECT_EQ(view.Count(34), 1);

  // The active range goes down as start and end; without one both are empty.
  child->codes.clear();
  clock_.active_enabled = false;
  // GetActiveRange is empty now, so start (17) and end (18) go down without a value. Sending them
  // matters: otherwise the children would keep showing the old range.
  clock_.node.Notify(17, nullptr);
  EXPECT_EQ(child->codes, (std::vector<int32_t>{17, 18}));
  EXPECT_FALSE(child->last_set);
  // The full range is set on the tree.
  child->codes.clear();
  // This range comes with the hint; the clock itself would answer 0..10.
  VHintRange full(VRange(0.0, 3.0, nullptr), &clock_.node);
  clock_.node.Notify(16, &full);
  EXPECT_EQ(child->codes, std::vector<int32_t>{9});
  view.StopObserving(root);
  root->Release();
}

TEST_F(ClockTest, TimeAndRangePropertiesDriveTheClock) {
  auto* root = new VVisualRootNode("", 0);
  auto* child = Add(root, new PropertyRecorder);
  root->SetProperty(16, VDouble(3.5));
  EXPECT_DOUBLE_EQ(clock_.time, 3.5);
  // The clock took the time, so the root does not pass it on itself. The children would hear of it
  // through a notification, which the fake clock does not send.
  EXPECT_TRUE(child->codes.empty());
  clock_.playing = true;  // a playing clock refuses: the children get the time
  root->SetProperty(16, VDouble(4.5));
  EXPECT_EQ(child->codes, std::vector<int32_t>{16});

  // An empty start switches the active range off. The set end below switches it on again, although
  // SetRangeEnd of the fake leaves the flag alone.
  root->SetProperty(17, VDouble());
  EXPECT_FALSE(clock_.active_enabled);
  root->SetProperty(18, VDouble(6.0));
  EXPECT_TRUE(clock_.active_enabled);
  EXPECT_DOUBLE_EQ(clock_.end, 6.0);

  VDouble start;
  EXPECT_EQ(root->GetProperty(17, start), 1);
  // Still the initial start: the empty value sent before disabled the range without overwriting
  // it.
  EXPECT_DOUBLE_EQ(start.AsDouble(), 2.0);
  VRange full;
  EXPECT_EQ(root->GetProperty(19, full), 1);
  EXPECT_DOUBLE_EQ(full.GetMaximum(), 10.0);
  VDouble now;
  EXPECT_EQ(root->GetProperty(16, now), 1);
  // 3.5 and not 4.5, because the playing clock refused the second time.
  EXPECT_DOUBLE_EQ(now.AsDouble(), 3.5);
  root->Release();
}

TEST_F(ClockTest, CommandsOfTheClock) {
  auto* root = new VVisualRootNode("", 0);
  EXPECT_EQ(root->OnCommand(33175, 0), 1);
  EXPECT_TRUE(clock_.loop);
  EXPECT_EQ(root->OnCommand(32791, 0), 1);  // the replay loop goes off while it is on
  EXPECT_FALSE(clock_.active_enabled);
  EXPECT_EQ(root->OnCommand(32791, 0), 1);
  EXPECT_TRUE(clock_.active_enabled);
  root->Release();
}

TEST_F(ClockTest, ActiveReportChangeFollowsTheNewClock) {
  auto* root = new VVisualRootNode("", 0);
  FakeClock other;
  services_.clock = &other;
  // Code 19 makes the root ask the services for the clock again. It must leave the old node, watch
  // the new one and reset the new clock's range once, as the counts below show.
  services_.tracker.Notify(19, nullptr);
  EXPECT_EQ(root->GetClock(), &other);
  EXPECT_EQ(other.resets, 1);
  EXPECT_EQ(clock_.node.GetObserverCount(), 0u);
  EXPECT_EQ(other.node.GetObserverCount(), 1u);

  // Without an active report the root follows no clock, and range questions go unanswered.
  services_.clock = nullptr;
  // This also detaches the root from other, which lives on this test's stack.
  services_.tracker.Notify(19, nullptr);
  EXPECT_EQ(root->GetClock(), nullptr);
  VDouble start;
  EXPECT_EQ(root->GetProperty(17, start), 0);
  EXPECT_EQ(root->OnCommand(33175, 0), 0);
  root->Release();
  // Releasing the root ends its watch on the tracker as well, which outlives it here.
  EXPECT_EQ(services_.tracker.GetObserverCount(), 0u);
}

TEST_F(ClockTest, AClockThatGoesIsForgotten) {
  auto* clock = new FakeClock;
  services_.clock = clock;
  auto* root = new VVisualRootNode("", 0);
  // Destroying the clock takes its node along. No code 19 is sent, so the root must drop its
  // pointer on the loss of the node alone.
  delete clock;
  EXPECT_EQ(root->GetClock(), nullptr);
  root->Release();
}

// ---------------------------------------------------------------- record and undo

TEST_F(RootNodeTest, Record_RoundTripsAndReleasesTheRegistry) {
  auto* root = new VVisualRootNode("TimebarRoot", 1);
  Add(root, new VVisualCache("UpperEventBar"));
  Add(root, new VVisualSelectionBar);
  const std::string file = WriteFile([&](VObjectStreamer& s) { root->Save(s); });
  EXPECT_EQ(file[valuetest::kFileHead], 1);  // the root's own version
  EXPECT_EQ(file.back(), 'T');               // the kind flag closes the record

  // Count the registry's builds through a kind of our own at a free place.
  static int builds = 0;
  // A static local keeps its value if the test runs again in the same process, so it is set back
  // by hand. It is static so that the lambda below can count without capturing.
  builds = 0;
  // The registry is shared by the whole process, so the former entry is kept and put back at the
  // end.
  const auto previous = VVisualRegistry::GetKind(3);
  VVisualRegistry::RegisterKind(3, [] {
    ++builds;
    return static_cast<VVisual*>(new VVisualSelectionBar);
  });
  // Drops a registry that may already be built, so the next read has to build it with the counting
  // kind in it.
  VVisualRegistry::Release();

  auto* copy = new VVisualRootNode;
  ReadFile(file, [&](VObjectStreamer& s) { copy->Load(s); });
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(copy->GetKindFlag(), 1);
  EXPECT_EQ(copy->GetName(), "TimebarRoot");
  ASSERT_EQ(copy->GetChildCount(), 2);
  EXPECT_EQ(copy->ChildAt(1)->GetIndex(), 3);
  EXPECT_EQ(copy->GetState(), VVisualArea::kStateLayout);
  // The registry was released at the end of the read: the next read builds it again.
  auto* second = new VVisualRootNode;
  ReadFile(file, [&](VObjectStreamer& s) { second->Load(s); });
  EXPECT_EQ(builds, 2);
  second->Release();
  VVisualRegistry::RegisterKind(3, previous);
  root->Release();
  copy->Release();
}

TEST_F(RootNodeTest, Record_AttachmentsFindTheirTargetsAgain) {
  VVisualRootNode* root = MakeRoot();
  const std::string file = WriteFile([&](VObjectStreamer& s) { root->Save(s); });
  auto* copy = new VVisualRootNode;
  ReadFile(file, [&](VObjectStreamer& s) { copy->Load(s); });
  ASSERT_EQ(copy->GetChildCount(), 2);
  // Boxes are stored as plain areas and read back as selection bars.
  auto* first = dynamic_cast<VVisualArea*>(copy->ChildAt(0));
  auto* second = dynamic_cast<VVisualArea*>(copy->ChildAt(1));
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->GetAttachment(VVisualArea::kSideLeft), nullptr);
  EXPECT_EQ(second->GetAttachment(VVisualArea::kSideLeft)->GetKind(), 'R');
  // The target is the copy's own first child. A pointer into the original tree would dangle once
  // that root is released.
  EXPECT_EQ(second->GetAttachment(VVisualArea::kSideLeft)->GetTarget(), first);
  root->Release();
  copy->Release();
}

TEST_F(RootNodeTest, DeleteTab_KeepsOneUndoImageOfTheLayout) {
  auto* root = new VVisualRootNode("", 0);
  auto* kept = Add(root, new VVisualCache("Graph"));
  EXPECT_FALSE(root->HasUndoSnapshot());
  // The command stores the layout but leaves the child in place; the test removes it in a separate
  // step.
  root->OnCommand(32861, 0);
  EXPECT_TRUE(root->HasUndoSnapshot());
  root->RemoveChild(kept);
  EXPECT_EQ(root->GetChildCount(), 0);

  EXPECT_TRUE(root->RestoreUndoSnapshot());
  ASSERT_EQ(root->GetChildCount(), 1);
  // Looked up afresh, because the restored child is a new object and kept is no longer valid.
  EXPECT_EQ(root->ChildAt(0)->GetName(), "Graph");
  // Restoring uses the image up, so a second attempt finds nothing and returns false.
  EXPECT_FALSE(root->HasUndoSnapshot());
  EXPECT_FALSE(root->RestoreUndoSnapshot());
  root->Release();
}

TEST_F(RootNodeTest, Record_OfAnotherVersionFails) {
  auto* root = new VVisualRootNode;
  std::string file = WriteFile([&](VObjectStreamer& s) { root->Save(s); });
  // Replaces the version byte, which Save wrote as 1, so the load must stop with the message that
  // names the number it found.
  file[valuetest::kFileHead] = 2;
  EXPECT_EQ(ReadError(file, [&](VObjectStreamer& s) { root->Load(s); }),
            "Unknown version number 2 found!");
  root->Release();
}

}  // namespace
