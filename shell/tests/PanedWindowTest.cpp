/*
 * Tests drive a real pane window by sending it mouse messages and then check its tree of panes,
 * their rectangles, the pointer, the prompt and the written layout record. The fixture puts the
 * pane window in a host window that stands in for the report frame, and removal requests travel
 * from the pane window to the host and back. Expected rectangles follow from a client area of 200
 * by 100, unless a test resizes it. The last tests write the layout into a string and read it
 * back, with a small report that supplies, makes and closes the views the record names.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/IStreamDocument.h"
#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamerClipboard.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "foundation/VStreamServices.h"
#include "platform/fw/View.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/SystemColors.h"
#include "platform/res/ResourceModule.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "resources/strings/PaneStrings.h"
#include "views/VPanedWnd.h"
#include "views/VSplitPane.h"
#include "views/VSplitPaneView.h"

namespace {

namespace msg = plat::ui::msg;
namespace ws = plat::ui::ws;
namespace ids = resources::ids;

// The report frame as far as the pane window needs one: it removes the pane of a view when the
// pane window asks.
class HostWindow : public plat::fw::Wnd {
 public:
  // Not owned; null until SetUp has made the pane window, which is why the handler checks it.
  VPanedWnd* paned = nullptr;
  std::vector<plat::Handle> removal_requests;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override {
    // The request carries the view's window handle in wparam. It is logged before the removal
    // runs, and the removal happens inside the message, so a test can check both results as soon
    // as its click returns.
    if (message == VPanedWnd::kRemoveViewPaneMessage) {
      removal_requests.push_back(static_cast<plat::Handle>(wparam));
      if (paned) paned->RemoveViewPane(static_cast<plat::Handle>(wparam), true);
      return 0;
    }
    return Wnd::window_proc(message, wparam, lparam);
  }
};

// A report view that the layout record stores by class name and title.
class StreamedView : public plat::fw::View, public IStreamView {
 public:
  std::string GetRuntimeClassName() const override { return "StreamedView"; }
  std::string GetWindowTitle() const override { return text(); }
  void SetWindowTitle(const std::string& title) override { set_text(title); }
  bool IsVisualTarget() const override { return false; }
  bool IsViewLocked() const override { return false; }
  IViewStreaming* GetStreaming() override { return nullptr; }
};

// The report whose layout is read: its views, made in the pane window, and those it closed.
class ViewReport : public IStreamDocument, public VStreamServices {
 public:
  explicit ViewReport(plat::Handle parent) : parent_(parent) {}
  // The report owns the view and hands out a plain pointer. Growth of the vector moves only the
  // unique_ptrs, so earlier pointers stay valid until DestroyView erases their view.
  StreamedView* Make(const std::string& title) {
    auto view = std::make_unique<StreamedView>();
    plat::ui::WindowSpec window_spec;
    window_spec.style = plat::ui::ws::kChild | plat::ui::ws::kVisible;
    window_spec.parent = parent_;
    window_spec.text = title;
    view->create_window(std::move(window_spec));
    views.push_back(std::move(view));
    return views.back().get();
  }
  void UpdateAllViewsAndTimeBar() override {}
  std::vector<IStreamView*> GetViews() override {
    std::vector<IStreamView*> out;
    for (auto& view : views) out.push_back(view.get());
    return out;
  }
  // The class name is ignored, since one class of view is enough here, and the title starts empty.
  // A test later finds the title "Movie" on a view made this way, so the read has to set the title
  // after this call.
  IStreamView* CreateView(const std::string&) override { return Make(""); }
  // The title is copied before the erase, because the erase destroys the view. The loop must end
  // there too, as the iterator is no longer valid. A view that the report does not hold is
  // ignored.
  void DestroyView(IStreamView* view) override {
    for (auto it = views.begin(); it != views.end(); ++it) {
      if (it->get() != view) continue;
      closed.push_back((*it)->GetWindowTitle());
      views.erase(it);
      return;
    }
  }
  IStreamDocument* GetActiveDocument() const override { return const_cast<ViewReport*>(this); }
  bool IsMainWindowFrame() const override { return true; }
  // Names resolve to themselves, so the "StreamedView" that a view reports on writing is also what
  // the read gets back.
  std::optional<std::string> GetViewClassByName(const std::string& name) const override {
    return name;
  }

  std::vector<std::unique_ptr<StreamedView>> views;
  std::vector<std::string> closed;

 private:
  plat::Handle parent_;
};

// Owns the host, the pane window and plain views, with helpers that speak to the pane window in
// its client coordinates.
class PanedWindowTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plat::ui::WindowSpec host;
    host.style = ws::kPopup | ws::kVisible;
    host.rect = {0, 0, 400, 300};
    ASSERT_TRUE(host_.create_window(std::move(host)));
    paned_ = std::make_unique<VPanedWnd>();
    host_.paned = paned_.get();
    ASSERT_TRUE(paned_->Create(host_.handle(), ws::kChild | ws::kVisible | ws::kBorder, 0xE900));
    // A "2:VE" layout therefore splits at x = 100 and a "2:HO" layout at y = 50, which the mouse
    // points and rectangles in the tests rely on.
    Resize(200, 100);
  }
  void TearDown() override {
    // Children go before their parents: first the views inside the pane window, then the pane
    // window, then the host.
    views_.clear();
    paned_.reset();
    host_.destroy();
    Fixture::TearDown();
  }

  void Resize(int32_t width, int32_t height) {
    plat::ui::move_window(paned_->handle(), {0, 0, width, height}, true);
  }
  // A view window in the pane window, titled.
  plat::fw::View* MakeView(const std::string& title) {
    auto view = std::make_unique<plat::fw::View>();
    plat::ui::WindowSpec window_spec;
    window_spec.style = ws::kChild | ws::kVisible;
    window_spec.parent = paned_->handle();
    window_spec.text = title;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a pointer.
    EXPECT_TRUE(view->create_window(std::move(window_spec)));
    views_.push_back(std::move(view));
    return views_.back().get();
  }
  // The message is sent, not posted, so the pane window has handled it when the helper returns and
  // the next line can check the outcome.
  void Move(int32_t x, int32_t y) { paned_->send(msg::kMouseMove, 0, plat::ui::make_lparam(x, y)); }
  void Down(int32_t x, int32_t y) {
    paned_->send(msg::kLButtonDown, 1, plat::ui::make_lparam(x, y));
  }
  void Up(int32_t x, int32_t y) { paned_->send(msg::kLButtonUp, 0, plat::ui::make_lparam(x, y)); }
  void Click(int32_t x, int32_t y) {
    Move(x, y);
    Down(x, y);
    Up(x, y);
  }
  void RightClick(int32_t x, int32_t y) {
    paned_->send(msg::kRButtonDown, 2, plat::ui::make_lparam(x, y));
  }
  // Marks the whole client area and has it painted at once. Tests call it before they depend on
  // painted state, such as the header rectangles of tabs.
  void Paint() {
    plat::ui::invalidate_rect(paned_->handle(), nullptr, false);
    plat::ui::update_window(paned_->handle());
  }
  // A point of the pane window's client area at a place on the desktop.
  plat::Point FromScreen(plat::Point p) { return plat::ui::screen_to_client(paned_->handle(), p); }
  // The cast is unchecked: call it only when the root is a split, as the move test makes sure with
  // GetTypeCode. With a single pane the root is that pane itself.
  VSplitPane& RootSplit() { return static_cast<VSplitPane&>(*paned_->GetRoot()); }
  // The index follows GetPanes and has no range check. After SetLayout that is tree order, but a
  // pane added later comes last wherever it sits in the tree.
  VSplitPaneBase* Pane(size_t i) { return paned_->GetPanes()[i]; }

  HostWindow host_;
  std::unique_ptr<VPanedWnd> paned_;
  std::vector<std::unique_ptr<plat::fw::View>> views_;
};

TEST_F(PanedWindowTest, LayoutDescriptions_BuildTreesOrFail) {
  struct Case {
    const char* description;
    bool accepted;
    size_t panes;
    // For a refused text this is what remains afterwards: "2:VE" when the earlier tree is kept,
    // empty when no tree is left.
    const char* printed;
  };
  // The number before the colon must equal the panes that the node makes. HO stacks its children
  // and VE sets them side by side; (n) gives their number, two if left out, and braces describe
  // each child, with * for a single pane. So "6:HO(3){VE,*,VE(2){*,HO}}" holds 2 + 1 + (1 + 2) = 6
  // panes and prints without the needless (2), while "5:VE{HO(3),*}" holds 3 + 1 = 4 and is
  // refused. With a count of 1, the text after the colon does not matter.
  const Case cases[] = {
      {"1:", true, 1, "1:"},
      {"1:HO{nonsense", true, 1, "1:"},
      {"1", true, 1, "1:"},
      {"2:HO", true, 2, "2:HO"},
      {"2: VE ", true, 2, "2:VE"},
      {"3:VE(3)", true, 3, "3:VE(3)"},
      {"3:HO{*,VE}", true, 3, "3:HO{*,VE}"},
      {"3:HO{ * , VE }", true, 3, "3:HO{*,VE}"},
      {"4:HO{VE,VE}", true, 4, "4:HO{VE,VE}"},
      {"4:VE{HO(3),*}", true, 4, "4:VE{HO(3),*}"},
      {"6:HO(3){VE,*,VE(2){*,HO}}", true, 6, "6:HO(3){VE,*,VE{*,HO}}"},
      {"0:", false, 0, "2:VE"},
      {"-2:HO", false, 0, "2:VE"},
      {":HO", false, 0, "2:VE"},
      {"2", false, 0, "2:VE"},
      {"2:*", false, 0, ""},
      {"2:HO)", false, 0, ""},
      {"2:HO(0)", false, 0, ""},
      {"2:HO(2", false, 0, ""},
      {"3:HO(2){*,*}", false, 0, ""},
      {"3:HO{*;VE}", false, 0, ""},
      {"3:HO{*,VE", false, 0, ""},
      {"5:VE{HO(3),*}", false, 0, ""},
      {"3:HO(3){VE(5),*,*}", false, 0, ""},  // too many panes inside, whatever comes after
      {"2:HO(2000000000)", false, 0, ""},    // refused before any pane is made
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Each case starts from the same known tree, so a refusal that keeps the tree can be told from
    // one that drops it.
    paned_->SetLayout("2:VE");
    EXPECT_EQ(paned_->SetLayout(c.description), c.accepted);
    if (!c.accepted) {
      // A text without a count or without a node keeps the tree; a node that does not parse
      // or holds another count of panes leaves none.
      EXPECT_EQ(paned_->GetLayoutDescription(), c.printed);
      // After a refusal the pane list must agree with the tree: both panes of "2:VE" or none.
      EXPECT_EQ(paned_->GetPanes().size(), paned_->GetRoot() ? 2u : 0u);
      continue;
    }
    std::vector<VSplitPaneBase*> panes;
    paned_->GetRoot()->CollectPanes(panes);
    EXPECT_EQ(panes, paned_->GetPanes());
    if (!c.printed) continue;
    EXPECT_EQ(paned_->GetPanes().size(), c.panes);
    EXPECT_EQ(paned_->GetLayoutDescription(), c.printed);
    EXPECT_EQ(paned_->GetRoot()->GetRootSlot() != nullptr, true);
  }
}

TEST_F(PanedWindowTest, LayoutDescription_NestedTooDeepFailsWithoutRunningOutOfStack) {
  // The braces are never closed, so the text is bad in any case. What counts is that reading
  // 100000 nested levels gives up early instead of using up the call stack.
  std::string deep = "1000:";
  for (int i = 0; i < 100000; ++i) deep += "HO(1){";
  EXPECT_FALSE(paned_->SetLayout(deep));
  EXPECT_EQ(paned_->GetRoot(), nullptr);
  // Splits with one child add no panes, so the count of 2 comes from the innermost VE alone.
  // Twenty levels must still be accepted, which keeps a depth limit from being set too low.
  std::string nested = "2:";
  for (int i = 0; i < 20; ++i) nested += "HO(1){";
  nested += "VE" + std::string(20, '}');
  EXPECT_TRUE(paned_->SetLayout(nested));
}

TEST_F(PanedWindowTest, LayoutDescription_FillsTheClientArea) {
  // The upper pane takes the top half, 0 to 50, and the VE below it shares the lower half at x =
  // 100.
  ASSERT_TRUE(paned_->SetLayout("3:HO{*,VE}"));
  EXPECT_EQ(Pane(0)->GetRect(), plat::Rect(0, 0, 200, 50));
  EXPECT_EQ(Pane(1)->GetRect(), plat::Rect(0, 50, 100, 100));
  EXPECT_EQ(Pane(2)->GetRect(), plat::Rect(100, 50, 200, 100));
  Resize(300, 60);  // below the minimum height of two stacked panes
  // The root keeps a height of 80, 40 for each of the two stacked rows, and so reaches 20 pixels
  // beyond the client area instead of squeezing its panes.
  EXPECT_EQ(paned_->GetRoot()->GetRect(), plat::Rect(0, 0, 300, 80));
}

// Over a bar, at a crossing of bars and while a pane is picked, the pointer shows the program's
// own cursor of that kind, drawn from its file; elsewhere the arrow.
TEST_F(PanedWindowTest, Cursors_ShowThePickAndBarCursorsFromTheProgramsFiles) {
  ASSERT_TRUE(paned_->SetLayout("3:HO{*,VE}"));
  Paint();
  struct Case {
    plat::Point at;
    uint32_t cursor;
  };
  // The bars lie at y = 50 across the full width and at x = 100 below it. A point one pixel off
  // one bar counts as on it, and (101, 51) is near both, hence the crossing.
  const Case cases[] = {
      {{50, 25}, VPanedWnd::kCursorArrow},
      {{50, 51}, VPanedWnd::kCursorUpDown},
      {{101, 75}, VPanedWnd::kCursorLeftRight},
      {{101, 51}, VPanedWnd::kCursorCrossing},
  };
  // Matching the id is not enough: the cursor must not be a system one, and its file must decode
  // to exactly one valid image of 32 by 32.
  auto shows_own = [](uint32_t id) {
    const plat::ui::CursorHandle shown = plat::ui::current_cursor();
    if (plat::ui::is_system_cursor(shown) || plat::ui::cursor_id(shown) != id) return false;
    const std::vector<plat::gfx::Icon> images =
        plat::gfx::decode_icons(plat::ui::cursor_file(shown));
    return images.size() == 1 && images[0].is_valid() && images[0].size() == plat::Size{32, 32};
  };
  for (const Case& c : cases) {
    Move(c.at.x, c.at.y);
    EXPECT_EQ(paned_->GetCursorId(), c.cursor) << c.at.x << "," << c.at.y;
    if (c.cursor == VPanedWnd::kCursorArrow) {
      EXPECT_EQ(plat::ui::cursor_id(plat::ui::current_cursor()), plat::ui::idc::kArrow);
    } else {
      EXPECT_TRUE(shows_own(c.cursor)) << c.cursor;
    }
  }
  paned_->StartRemovePane();
  Move(50, 25);
  EXPECT_TRUE(shows_own(VPanedWnd::kCursorPick));
  // The right click ends the pick, and the arrow has to be back without another mouse move.
  RightClick(50, 25);
  EXPECT_EQ(plat::ui::cursor_id(plat::ui::current_cursor()), plat::ui::idc::kArrow);
}

TEST_F(PanedWindowTest, BarDrag_MovesTheEdgeWithTheMouse) {
  ASSERT_TRUE(paned_->SetLayout("2:VE"));
  // Painted first, so that the client rectangle checked during the drag is the one from before it.
  Paint();
  Move(50, 50);
  EXPECT_EQ(paned_->GetCursorId(), VPanedWnd::kCursorArrow);
  Move(102, 50);
  EXPECT_EQ(paned_->GetCursorId(), VPanedWnd::kCursorLeftRight);
  Down(102, 50);
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kDragVerticalBars);
  EXPECT_EQ(plat::ui::capture_window(), paned_->handle());
  // The edge goes to the mouse position itself: pressed at 102, two pixels off the bar, and moved
  // to 130, it lands on 130 and not on 128. The change in y has no effect on a vertical bar.
  Move(130, 80);
  EXPECT_EQ(Pane(0)->GetWidth(), 130);
  EXPECT_EQ(Pane(1)->GetRect(), plat::Rect(130, 0, 200, 100));
  // Only outlines follow the mouse; the panes are painted when the button is released.
  const auto& left = static_cast<const VSplitPaneView&>(*Pane(0));
  // Three pixels of bevel on each side: the outline already ends at 130 - 3 = 127, while the
  // painted area still ends at 100 - 3 = 97 until the release.
  EXPECT_EQ(left.GetTrackerRect(), plat::Rect(3, 3, 127, 97));
  EXPECT_EQ(left.GetClientRect(), plat::Rect(3, 3, 97, 97));
  Up(130, 80);
  EXPECT_TRUE(left.GetTrackerRect().is_empty());
  EXPECT_EQ(left.GetClientRect(), plat::Rect(3, 3, 127, 97));
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kIdle);
  EXPECT_EQ(plat::ui::capture_window(), plat::kNullHandle);
}

TEST_F(PanedWindowTest, BarDrag_AtACrossingMovesBothBars) {
  ASSERT_TRUE(paned_->SetLayout("3:HO{*,VE}"));
  Move(100, 50);
  EXPECT_EQ(paned_->GetCursorId(), VPanedWnd::kCursorCrossing);
  // 40 pixels from the vertical bar but one from the horizontal bar, so only up and down remain.
  Move(60, 49);
  EXPECT_EQ(paned_->GetCursorId(), VPanedWnd::kCursorUpDown);
  Move(100, 50);
  Down(100, 50);
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kDragCrossing);
  // Both edges follow one move: x = 120 becomes the split of the lower row and y = 45 the split
  // between the rows.
  Move(120, 45);
  Up(120, 45);
  EXPECT_EQ(Pane(0)->GetHeight(), 45);
  EXPECT_EQ(Pane(1)->GetRect(), plat::Rect(0, 45, 120, 100));
  EXPECT_EQ(Pane(2)->GetRect(), plat::Rect(120, 45, 200, 100));
}

TEST_F(PanedWindowTest, Paint_DrawsABevelAroundEachPane) {
  namespace gfx = plat::gfx;
  ASSERT_TRUE(paned_->SetLayout("2:VE"));
  plat::fw::View* view = MakeView("View");
  paned_->SetViewInPane(view, 1);
  Paint();
  auto surface = plat::ui::window_surface(paned_->handle());
  ASSERT_NE(surface, nullptr);
  struct Case {
    int32_t x;
    int32_t index;
  };
  // Across the left pane at mid-height: outer, middle and inner ring of its bevel, then the
  // right pane's bevel starting at its own left edge.
  const Case cases[] = {
      {0, gfx::sys_color::Light3d},    {1, gfx::sys_color::BtnHighlight},
      {2, gfx::sys_color::BtnFace},    {97, gfx::sys_color::BtnFace},
      {98, gfx::sys_color::BtnShadow}, {99, gfx::sys_color::DkShadow3d},
      {100, gfx::sys_color::Light3d},  {199, gfx::sys_color::DkShadow3d},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The row y = 50 is clear of the corners. The sampled columns lie in the bevels, outside the
    // view, which covers only x from 103 to 197.
    EXPECT_EQ(surface->pixel(c.x, 50), gfx::system_color(c.index));
  }
  // A single view fills the area inside the bevel.
  EXPECT_EQ(plat::ui::window_rect_in_parent(view->handle()), plat::Rect(103, 3, 197, 97));
}

TEST_F(PanedWindowTest, Click_OnATabHeaderSwitchesTabs) {
  ASSERT_TRUE(paned_->SetLayout("1:"));
  plat::fw::View* first = MakeView("First");
  plat::fw::View* second = MakeView("Second");
  ASSERT_TRUE(paned_->SetViewInPane(first, 0));
  ASSERT_TRUE(paned_->SetViewInPane(second, 0));
  // A "1:" layout has no pane 1, so the call reports failure.
  EXPECT_FALSE(paned_->SetViewInPane(second, 1));
  EXPECT_TRUE(paned_->ContainsView(first));
  // The headers read below must come from a painted pane; an empty one would give no point to
  // click.
  Paint();
  const auto& pane = static_cast<const VSplitPaneView&>(*Pane(0));
  // The view added last is the current tab.
  ASSERT_EQ(pane.GetCurrentTab(), 1);
  const plat::Rect header = pane.GetTabs()[0].header;
  ASSERT_FALSE(header.is_empty());
  EXPECT_TRUE(plat::ui::is_window_visible(second->handle()));
  EXPECT_FALSE(plat::ui::is_window_visible(first->handle()));
  EXPECT_EQ(plat::ui::window_rect_in_parent(second->handle()), pane.GetClientRect());

  // Moving 2 pixels both ways between press and release is no click.
  const plat::Point at = header.center();
  Move(at.x, at.y);
  Down(at.x, at.y);
  Up(at.x + 2, at.y + 2);
  EXPECT_EQ(pane.GetCurrentTab(), 1);
  // Two pixels along one axis only still count as a click, unlike the diagonal slip before.
  Down(at.x, at.y);
  Up(at.x + 2, at.y);
  EXPECT_EQ(pane.GetCurrentTab(), 0);
  EXPECT_TRUE(plat::ui::is_window_visible(first->handle()));
  EXPECT_FALSE(plat::ui::is_window_visible(second->handle()));
}

TEST_F(PanedWindowTest, AddPaneWithView_GoesBesideTheLargestPane) {
  ASSERT_TRUE(paned_->SetLayout("1:"));
  plat::fw::View* first = MakeView("First");
  plat::fw::View* second = MakeView("Second");
  auto pane = std::make_unique<VSplitPaneView>();
  // The pane gets its view before it is handed over, because AddPaneWithView takes ownership of
  // the pane. The view itself stays owned by the fixture.
  pane->AddView(first);
  ASSERT_TRUE(paned_->AddPaneWithView(std::move(pane)));  // wider than tall: to the right
  EXPECT_EQ(paned_->GetLayoutDescription(), "2:VE");
  EXPECT_EQ(Pane(1)->GetRect(), plat::Rect(100, 0, 200, 100));
  EXPECT_TRUE(paned_->ContainsView(first));

  pane = std::make_unique<VSplitPaneView>();
  pane->AddView(second);
  // Both panes are now 100 by 100. The first one becomes an HO split, and the new pane takes its
  // lower half.
  ASSERT_TRUE(paned_->AddPaneWithView(std::move(pane)));  // square: below the first of equals
  EXPECT_EQ(paned_->GetLayoutDescription(), "3:VE{HO,*}");
  EXPECT_EQ(Pane(2)->GetRect(), plat::Rect(0, 50, 100, 100));
  EXPECT_EQ(paned_->GetRoot()->FindPaneByViewWindow(second->handle()), Pane(2));
  // In tree order the pane below the first comes before the one on the right.
  EXPECT_EQ(paned_->GetRoot()->FindPaneByViewClass(plat::fw::View::kClass), Pane(2));
}

TEST_F(PanedWindowTest, MovePane_PicksSourceThenTargetSide) {
  ASSERT_TRUE(paned_->SetLayout("2:VE"));
  // Kept as pointers because the move changes places in the tree; the same pane objects must turn
  // up again afterwards.
  VSplitPaneBase* left = Pane(0);
  VSplitPaneBase* right = Pane(1);
  paned_->StartMovePane();
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kMovePane);
  EXPECT_TRUE(paned_->GetPrompt().IsShown());
  EXPECT_EQ(paned_->GetPrompt().GetCaptionId(), ids::kPaneMovingCaption);
  EXPECT_EQ(paned_->GetPrompt().GetMessageId(), ids::kPanePickMove);
  EXPECT_EQ(paned_->GetPrompt().GetBitmapId(), VDlgInfoPane::kBitmapPickMove);
  // The prompt's picture control shows that picture, which the program's resources hold.
  const plat::Handle picture = paned_->GetPrompt().item(VDlgInfoPane::kPictureControl);
  EXPECT_EQ(plat::ui::window_text(picture), "#155");
  EXPECT_FALSE(plat::res::load_bitmap(VDlgInfoPane::kBitmapPickMove).empty());

  Click(20, 50);
  EXPECT_EQ(paned_->GetMoveSource(), left);
  EXPECT_EQ(paned_->GetPrompt().GetMessageId(), ids::kPanePickTarget);
  EXPECT_EQ(paned_->GetPrompt().GetBitmapId(), VDlgInfoPane::kBitmapPickTarget);
  EXPECT_EQ(plat::ui::window_text(picture), "#156");
  // Unlike in a removal, where a right click ends the pick.
  RightClick(150, 50);  // no effect while moving
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kMovePane);

  Click(190, 50);  // the right part of the right pane
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kIdle);
  EXPECT_FALSE(paned_->GetPrompt().IsShown());
  // Asserted before RootSplit casts the root to a split.
  ASSERT_EQ(paned_->GetRoot()->GetTypeCode(), "VE");
  EXPECT_EQ(RootSplit().GetChild(0), right);
  EXPECT_EQ(RootSplit().GetChild(1), left);
  EXPECT_EQ(left->GetRect(), plat::Rect(100, 0, 200, 100));

  // A click on the source itself ends the move without change.
  paned_->StartMovePane();
  // After the first move the former left pane covers x = 100 to 200, so both clicks at 150 hit it:
  // the first picks it as source, the second as target.
  Click(150, 50);
  Click(150, 50);
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kIdle);
  EXPECT_EQ(RootSplit().GetChild(1), left);
}

TEST_F(PanedWindowTest, MovePane_FailedInsertionKeepsThePaneUntilCancelled) {
  // Two stacked panes need a height of 80, as the resize test shows, so at 45 an insertion below
  // must fail.
  Resize(80, 45);
  ASSERT_TRUE(paned_->SetLayout("2:VE"));
  plat::fw::View* moved = MakeView("Moved");
  paned_->SetViewInPane(moved, 0);
  paned_->StartMovePane();
  Click(20, 20);
  Click(60, 41);  // below the right pane: no room for a stacked pane
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kMovePane);
  EXPECT_EQ(paned_->GetPrompt().GetMessageId(), ids::kPaneCannotInsert);
  EXPECT_EQ(paned_->GetPrompt().GetBitmapId(), VDlgInfoPane::kBitmapFailure);
  // The source has already left the tree when the insertion fails. The pending pane holds it, with
  // its view, until another target or Cancel gives it a place.
  ASSERT_NE(paned_->GetPendingPane(), nullptr);
  EXPECT_FALSE(paned_->ContainsView(moved));

  // Cancel on the prompt puts the pane back beside the largest pane.
  const plat::Point cancel = FromScreen(paned_->GetPrompt().GetCancelScreenRect().center());
  Down(cancel.x, cancel.y);
  Up(cancel.x, cancel.y);
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kIdle);
  EXPECT_EQ(paned_->GetPendingPane(), nullptr);
  EXPECT_TRUE(paned_->ContainsView(moved));
  EXPECT_EQ(paned_->GetPanes().size(), 2u);
}

TEST_F(PanedWindowTest, RemovePane_AsksTheFrameToRemoveThePanesView) {
  ASSERT_TRUE(paned_->SetLayout("2:VE"));
  plat::fw::View* left = MakeView("Left");
  plat::fw::View* right = MakeView("Right");
  paned_->SetViewInPane(left, 0);
  paned_->SetViewInPane(right, 1);
  // Taken now because the removal destroys the window, and the handle could not be asked for
  // afterwards.
  const plat::Handle left_window = left->handle();

  paned_->StartRemovePane();
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kRemovePane);
  EXPECT_EQ(paned_->GetCursorId(), VPanedWnd::kCursorPick);
  EXPECT_EQ(paned_->GetPrompt().GetCaptionId(), ids::kPaneDeletingCaption);
  EXPECT_EQ(paned_->GetPrompt().GetMessageId(), ids::kPanePickDelete);
  // The click only sends the request; the host's handler calls RemoveViewPane, which drops the
  // pane and lets the right one fill the client area. The view object survives in the fixture, so
  // has_window can still be asked.
  Click(20, 50);
  ASSERT_EQ(host_.removal_requests, (std::vector<plat::Handle>{left_window}));
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kIdle);
  EXPECT_FALSE(left->has_window());
  EXPECT_EQ(paned_->GetPanes().size(), 1u);
  EXPECT_EQ(paned_->GetRoot()->GetView(), right);
  EXPECT_EQ(paned_->GetRoot()->GetRect(), plat::Rect(0, 0, 200, 100));

  // The only pane cannot go; the prompt says so.
  EXPECT_FALSE(paned_->RemoveViewPane(right->handle(), true));
  EXPECT_EQ(paned_->GetPrompt().GetMessageId(), ids::kPaneCannotRemove);
  EXPECT_EQ(paned_->GetPrompt().GetBitmapId(), VDlgInfoPane::kBitmapFailure);

  // A right click ends a removal.
  paned_->StartRemovePane();
  RightClick(50, 50);
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kIdle);
  EXPECT_EQ(paned_->GetCursorId(), VPanedWnd::kCursorArrow);
}

TEST_F(PanedWindowTest, Prompt_CancelPressedAndSlidOffReturnsToThePick) {
  ASSERT_TRUE(paned_->SetLayout("2:VE"));
  paned_->StartRemovePane();
  const plat::Rect button = paned_->GetPrompt().GetCancelScreenRect();
  ASSERT_FALSE(button.is_empty());
  const plat::Point on = FromScreen(button.center());
  // Five pixels above and to the left of the button: off the button.
  const plat::Point off = FromScreen({button.left - 5, button.top - 5});
  Down(on.x, on.y);
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kDragPrompt);
  EXPECT_TRUE(paned_->GetPrompt().IsCancelPressed());
  const plat::Rect before = paned_->GetPrompt().GetScreenRect();
  Move(off.x, off.y);  // a pressed button holds the prompt in place
  EXPECT_EQ(paned_->GetPrompt().GetScreenRect(), before);
  // Releasing off the button must not cancel. The pick resumes and the pane window takes the
  // capture again, as it needs the mouse for the next click.
  Up(off.x, off.y);
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kRemovePane);
  EXPECT_EQ(plat::ui::capture_window(), paned_->handle());

  // Dragging the prompt by its body moves it.
  Down(off.x, off.y + 10);
  Move(off.x + 7, off.y + 13);
  EXPECT_EQ(paned_->GetPrompt().GetScreenRect(), before.translated(7, 3));
  Up(off.x + 7, off.y + 13);
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kRemovePane);

  // Read again, since the prompt and its button have moved by (7, 3).
  const plat::Point moved_on = FromScreen(paned_->GetPrompt().GetCancelScreenRect().center());
  Down(moved_on.x, moved_on.y);
  Up(moved_on.x, moved_on.y);
  EXPECT_EQ(paned_->GetMode(), VPanedWnd::kIdle);
  EXPECT_FALSE(paned_->GetPrompt().IsShown());
  EXPECT_TRUE(host_.removal_requests.empty());
}

// ---------------------------------------------------------------- record

std::string WriteLayout(VPanedWnd& paned, IStreamDocument* document = nullptr) {
  std::ostringstream out;
  VObjectStreamerIOStream stream(out, document, nullptr, 0, "");
  paned.Write(stream);
  // Without the flush, bytes still held by the stream could be missing from the string.
  stream.Flush();
  return out.str();
}

// Replaces the pane window's tree with the one in the record. A bad record throws VStreamError,
// which is left to the caller.
void ReadLayout(VPanedWnd& paned, const std::string& file, IStreamDocument* document = nullptr) {
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, document, nullptr, "", 0, 1);
  paned.Read(stream);
}

TEST_F(PanedWindowTest, LayoutRecord_RoundTrip) {
  ASSERT_TRUE(paned_->SetLayout("4:HO{VE,VE(2)}"));
  // Moves only the vertical edge, to an uneven place, so that the read must restore positions and
  // not just halve the space again.
  Pane(0)->MoveEdgeTo(60, VSplitPaneBase::kUnchanged);
  const std::string file = WriteLayout(*paned_);
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  EXPECT_EQ(file.substr(6, 5), std::string("\x01\x02\x00HO", 5));
  // A different tree in between proves that what is checked below comes from the record.
  ASSERT_TRUE(paned_->SetLayout("1:"));
  ReadLayout(*paned_, file);
  EXPECT_EQ(paned_->GetLayoutDescription(), "4:HO{VE,VE}");
  ASSERT_EQ(paned_->GetPanes().size(), 4u);
  EXPECT_EQ(Pane(0)->GetRect(), plat::Rect(0, 0, 60, 50));
  EXPECT_EQ(Pane(3)->GetRect(), plat::Rect(100, 50, 200, 100));
  EXPECT_EQ(paned_->GetRoot()->GetRootSlot() != nullptr, true);
}

TEST_F(PanedWindowTest, LayoutRecord_KeepsTheTabsAndClosesViewsNoPaneShows) {
  ViewReport report(paned_->handle());
  // The report must be declared first, so that it outlives its use as the stream services.
  ScopedStreamServices services(report);
  ASSERT_TRUE(paned_->SetLayout("2:VE"));
  StreamedView* graph = report.Make("Graph");
  StreamedView* text = report.Make("Text");
  StreamedView* movie = report.Make("Movie");
  paned_->SetViewInPane(graph, 0);
  paned_->SetViewInPane(text, 0);
  paned_->SetViewInPane(movie, 1);
  const std::string file = WriteLayout(*paned_, &report);

  // The movie's pane is gone from the layout read back; its view closes.
  ASSERT_TRUE(paned_->SetLayout("1:"));
  std::string one_pane;
  {
    // A second pane window only serves to write a record with a single pane. Its scope ends before
    // that record is read.
    VPanedWnd other;
    ASSERT_TRUE(other.Create(host_.handle(), ws::kChild, 1));
    other.SetLayout("1:");
    other.SetViewInPane(graph, 0);
    other.SetViewInPane(text, 0);
    one_pane = WriteLayout(other, &report);
  }
  // Graph and Text are matched to the existing views, so the same pointers come back. Movie
  // appears in no pane and is destroyed through the report; the pointer movie must not be used
  // after this.
  ReadLayout(*paned_, one_pane, &report);
  ASSERT_EQ(paned_->GetPanes().size(), 1u);
  const auto& pane = static_cast<const VSplitPaneView&>(*Pane(0));
  ASSERT_EQ(pane.GetTabs().size(), 2u);
  EXPECT_EQ(pane.GetTabs()[0].view, graph);
  EXPECT_EQ(pane.GetTabs()[1].view, text);
  EXPECT_EQ(pane.GetCurrentTab(), 1);
  EXPECT_EQ(report.closed, (std::vector<std::string>{"Movie"}));

  // The first layout shows every view again; a view the report lacks is made by the read.
  ReadLayout(*paned_, file, &report);
  ASSERT_EQ(paned_->GetPanes().size(), 2u);
  // Text was the current tab when the first layout was written, and the record brings that back.
  EXPECT_EQ(Pane(0)->GetView(), text);
  ASSERT_NE(Pane(1)->GetView(), nullptr);
  EXPECT_EQ(Pane(1)->GetView()->text(), "Movie");
  // Still only the earlier Movie: the second read closes nothing, as each view has a pane.
  EXPECT_EQ(report.closed.size(), 1u);
}

TEST_F(PanedWindowTest, LayoutRecord_ReadByAStreamThatOnlyScansKeepsTheWindowsTree) {
  ASSERT_TRUE(paned_->SetLayout("3:VE(3)"));
  const std::string file = WriteLayout(*paned_);
  ASSERT_TRUE(paned_->SetLayout("2:HO"));
  // Compared by address, because a tree rebuilt to the same description would otherwise pass
  // unnoticed.
  VSplitPaneBase* root = paned_->GetRoot();
  std::istringstream in(file);
  {
    VObjectStreamerClipboard stream(in, nullptr, nullptr, "");
    paned_->Read(stream);
  }
  EXPECT_EQ(paned_->GetRoot(), root);
  EXPECT_EQ(paned_->GetLayoutDescription(), "2:HO");
}

TEST_F(PanedWindowTest, LayoutRecord_BadRecordsFailAndKeepThePanes) {
  ASSERT_TRUE(paned_->SetLayout("2:VE"));
  const std::string good = WriteLayout(*paned_);
  std::string other_version = good;
  // Byte 6 holds the version, 1 in a good record.
  other_version[6] = 2;
  struct Case {
    const char* name;
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"version", other_version, "Unknown version number 2 found!"},
      {"truncated", good.substr(0, good.size() - 2), "Streaming error - unknown format!"},
  };
  // Differs from the "2:VE" in the records, so a read that replaced the tree before failing would
  // show.
  ASSERT_TRUE(paned_->SetLayout("3:HO(3)"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadLayout(*paned_, c.file);
      // Reached only if the read did not throw; otherwise a record wrongly accepted would pass in
      // silence.
      ADD_FAILURE() << "read a bad record";
    } catch (const VStreamError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(paned_->GetLayoutDescription(), "3:HO(3)");
    EXPECT_EQ(paned_->GetPanes().size(), 3u);
  }
}

}  // namespace
