// The selection bar's tabs: layout, scrolling, clicks and "Delete Tab".

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "datamodel/VString.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/tests/VisualTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/StockObjects.h"
#include "platform/menu/Menu.h"

namespace {

using drawingtest::Add;

constexpr uint32_t kControlHeld = 0x8;

// The graphs of a pane as the bar asks for them: their names (26) and the names shown (27); it
// records the properties the bar sends to the root.
class GraphsDouble : public VVisual {
 public:
  void CollectProperties(int32_t code, std::vector<std::string>& out) override {
    if (code == VVisualSelectionBar::kPropertyGraphTitles)
      out.insert(out.end(), names.begin(), names.end());
    if (code == VVisualSelectionBar::kPropertyGraphsShown)
      out.insert(out.end(), shown.begin(), shown.end());
  }
  // Only records, in order of arrival and as text: shown stays as the test set it, even after a
  // request to show another graph.
  void SetProperty(int32_t code, const VType& value) override {
    sent.emplace_back(code, VString(value).GetText());
  }
  std::vector<std::string> names;
  std::vector<std::string> shown;
  std::vector<std::pair<int32_t, std::string>> sent;

 protected:
  // Protected, so the double can't stand on the stack or be deleted directly; it goes through its
  // reference count.
  ~GraphsDouble() override = default;
};

class SelectionBarTest : public drawingtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    pane_ = new VVisualCache;
    graphs_ = Add(pane_, new GraphsDouble);
    bar_ = Add(pane_, new VVisualSelectionBar);
  }
  // Only the pane is released here, before the base fixture is torn down; graphs_ and bar_ are
  // plain pointers into its children.
  void TearDown() override {
    pane_->Release();
    DrawingTest::TearDown();
  }
  // The bitmap is thrown away: the call matters for the tab and arrow rectangles it leaves in the
  // bar.
  void Draw(int32_t width) {
    auto bitmap = plat::gfx::Bitmap::create({width, 24});
    plat::gfx::DeviceContext dc(bitmap);
    bar_->SetRect({0, 0, width, 24});
    bar_->SetState(VVisualArea::kStateContent);
    bar_->Draw(dc);
  }
  int32_t TextWidth(const std::string& text) {
    auto bitmap = plat::gfx::Bitmap::create({1, 1});
    plat::gfx::DeviceContext dc(bitmap);
    dc.select_font(plat::gfx::stock_font(plat::gfx::stock::DefaultGuiFont).value());
    return dc.text_extent(text).cx;
  }
  // The index is not checked, so the bar must already be drawn with more than this many tabs.
  plat::Point Centre(int32_t tab) const {
    const plat::Rect& r = bar_->GetTabRects()[static_cast<size_t>(tab)];
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  VVisualCache* pane_ = nullptr;
  GraphsDouble* graphs_ = nullptr;
  VVisualSelectionBar* bar_ = nullptr;
};

TEST_F(SelectionBarTest, Tabs_FitAtTheirWidthsOrShrinkAndScroll) {
  graphs_->names = {"Knee", "Hip", "Ankle"};
  Draw(400);
  ASSERT_EQ(bar_->GetTabRects().size(), 3u);
  EXPECT_FALSE(bar_->IsScrolling());
  // A tab that fits is its text plus 24 pixels, so a 30 pixel name gives a 54 pixel tab.
  EXPECT_EQ(bar_->GetTabRects()[0].width(), TextWidth("Knee") + 24);
  EXPECT_EQ(bar_->GetTabRects()[1].left, bar_->GetTabRects()[0].right + 2);

  // Many graphs in a narrow bar: arrows, and the right arrow moves on by one up to the last tab.
  graphs_->names.clear();
  for (int i = 0; i < 12; ++i) graphs_->names.push_back("Graph number " + std::to_string(i));
  Draw(300);
  ASSERT_TRUE(bar_->IsScrolling());
  const plat::Rect right = bar_->GetRightArrow();
  const plat::Point on_right{(right.left + right.right) / 2, 12};
  // Twelve tabs end at index 11, so clicks 12 and 13 must leave the first visible tab there.
  for (int i = 1; i <= 13; ++i) {
    bar_->OnMouse(VVisual::kMouseLeftClick, 0, on_right.x, on_right.y);
    Draw(300);
    EXPECT_EQ(bar_->GetFirstVisible(), std::min(i, 11));
  }
  const plat::Rect left = bar_->GetLeftArrow();
  bar_->OnMouse(VVisual::kMouseLeftClick, 0, (left.left + left.right) / 2, 12);
  EXPECT_EQ(bar_->GetFirstVisible(), 10);
}

TEST_F(SelectionBarTest, Click_ShowsTheGraphAloneAndCtrlAddsIt) {
  graphs_->names = {"Knee", "Hip"};
  Draw(400);
  bar_->OnMouse(VVisual::kMouseLeftClick, 0, Centre(1).x, Centre(1).y);
  bar_->OnMouse(VVisual::kMouseLeftClick, kControlHeld, Centre(0).x, Centre(0).y);
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {VVisualSelectionBar::kPropertyGraphsShown, "Hip"},
      {VVisualSelectionBar::kPropertyAddGraphShown, "Knee"}};
  EXPECT_EQ(graphs_->sent, expected);
}

TEST_F(SelectionBarTest, DeleteTab_DeletesTheTabUnderTheMenuAndNeverAStaleOne) {
  graphs_->names = {"Knee", "Hip", "Ankle"};
  Draw(400);
  plat::menu::Menu menu;
  // Building the menu comes first, since it gives the bar the point; the command itself carries no
  // tab.
  bar_->AddContextMenuItems(menu, Centre(1).x, Centre(1).y);
  EXPECT_GE(menu.position_of(VVisualSelectionBar::kCommandDeleteTab), 0);
  EXPECT_EQ(bar_->OnCommand(VVisualSelectionBar::kCommandDeleteTab, 0), 1);
  ASSERT_EQ(graphs_->sent.size(), 1u);
  EXPECT_EQ(graphs_->sent[0],
            std::make_pair(VVisualSelectionBar::kPropertyDeleteGraph, std::string("Hip")));

  // The menu names "Hip"; before the command the graph goes and the tabs are laid out again,
  // so that "Ankle" now stands where "Hip" stood: nothing is deleted.
  graphs_->sent.clear();
  plat::menu::Menu again;
  bar_->AddContextMenuItems(again, Centre(1).x, Centre(1).y);
  graphs_->names = {"Knee", "Ankle"};
  Draw(400);
  // The command still counts as handled, though no request follows.
  EXPECT_EQ(bar_->OnCommand(VVisualSelectionBar::kCommandDeleteTab, 0), 1);
  EXPECT_TRUE(graphs_->sent.empty());
}

}  // namespace
