// Swapping marked data in the running authoring program: a report with two trials of the same
// markers shows the first trial's marker in a graph pane; the data bar marks data for a swap and
// swaps the panes over to other data, or swaps the trials themselves, after the report asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/strings/MarkedSwapStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;
namespace ctl = plat::ctl;
namespace prompt = plat::prompt;
using plat::menu::kByCommand;
using plat::menu::kChecked;

void CollectShown(VVisual* visual, std::vector<const VData*>& out) {
  if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) out.push_back(trace->GetData());
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectShown(visual->ChildAt(i), out);
}

// The position of the pop-up of the text in the menu; -1 when none.
int PopupAt(const plat::menu::Menu& menu, const std::string& text) {
  for (int i = 0; i < menu.count(); ++i) {
    if (menu.sub_menu(i) != nullptr &&
        menu.text(static_cast<uint32_t>(i), plat::menu::kByPosition).value_or("") == text)
      return i;
  }
  return -1;
}

class MarkedSwapTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    StartAuthoring();
    graph_ = OpenReportWithGraph(home().path() + "/reports/Walk");
    ASSERT_NE(graph_, nullptr);
    report_ = ActiveReport();
    auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
    first_ = author->GetFileManager()->ImportFile(plat::testkit::test_data_path("c3d/Eb015pi.c3d"),
                                                  {}, false);
    second_ = author->GetFileManager()->ImportFile(plat::testkit::test_data_path("c3d/Eb015si.c3d"),
                                                   {}, false);
    ASSERT_NE(first_, nullptr);
    ASSERT_NE(second_, nullptr);
    ASSERT_NE(first_, second_);
    ui::pump_pending();
    rft_a_ = FindSeries(first_, "RFT1");
    rft_b_ = FindSeries(second_, "RFT1");
    lft_a_ = FindSeries(first_, "LFT1");
    ASSERT_NE(rft_a_, nullptr);
    ASSERT_NE(rft_b_, nullptr);
    ASSERT_NE(lft_a_, nullptr);
    // "Add to Graph" puts the first trial's RFT1 in the graph pane.
    SelectRows({rft_a_});
    Command(33203);
    ASSERT_EQ(Shown(), std::vector<const VData*>{rft_a_});
  }

  // The data the report's graph panes show, in trace order, each once (a trajectory shows as
  // its three components).
  std::vector<const VData*> Shown() {
    std::vector<const VData*> shown;
    for (plat::fw::View* view : report_->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) CollectShown(graph->GetRoot(), shown);
    }
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    return shown;
  }

  void SelectTrial(VTreeNode* trial) {
    ASSERT_TRUE(Bar()->SelectNode(trial));
    ui::set_focus(Bar()->GetCurrentTree()->handle());
  }

  std::unique_ptr<plat::menu::Menu> ListMenu() {
    return Bar()->BuildContextMenu(Bar()->GetValueList()->handle());
  }

  // A right click in the focused control of the bar, choosing the command; the prompts the
  // command then brings are expected by `then`.
  void Choose(uint32_t command, const std::function<void()>& then = {}) {
    prompts().expect_popup_menu().with_item(command).choose(command);
    if (then) then();
    Bar()->ShowContextMenu(ui::focus_window(), {5, 5});
    ui::pump_pending();
  }

  VViewGraph* graph_ = nullptr;
  VValdrinViewerDoc* report_ = nullptr;
  VTreeNode* first_ = nullptr;
  VTreeNode* second_ = nullptr;
  VDataTimeSeries* rft_a_ = nullptr;
  VDataTimeSeries* rft_b_ = nullptr;
  VDataTimeSeries* lft_a_ = nullptr;
};

// A shown marker is marked for a swap from its menu; another marker's "Swap with marked data"
// then puts that one in every pane that showed the marked one, once the person confirmed.
TEST_F(MarkedSwapTest, MarkedMarkerInAGraphIsSwappedForTheSelectedOneAfterConfirming) {
  // The shown marker's menu: the filtered derivatives and "Mark for Swap", not ticked yet.
  SelectRows({rft_a_});
  std::unique_ptr<plat::menu::Menu> menu = ListMenu();
  ASSERT_NE(menu, nullptr);
  const int filtered = PopupAt(*menu, "Filtered");
  ASSERT_GE(filtered, 0);
  EXPECT_GE(PopupAt(*menu->sub_menu(filtered), "Velocities"), 0);
  EXPECT_NE(menu->find(33097).menu, nullptr) << "the filtered velocity's X";
  ASSERT_GE(menu->position_of(VTreeDialogbar::kCmdMarkForSwap), 0);
  EXPECT_FALSE(menu->state(VTreeDialogbar::kCmdMarkForSwap, kByCommand) & kChecked);
  EXPECT_LT(menu->position_of(VTreeDialogbar::kCmdSwapWithMarkedData), 0);

  Choose(VTreeDialogbar::kCmdMarkForSwap);
  ASSERT_EQ(report_->GetMarkedTrialCount(), 1);
  EXPECT_EQ(report_->FindData(report_->GetMarkedTrialPath(0)), rft_a_);
  menu = ListMenu();
  EXPECT_TRUE(menu->state(VTreeDialogbar::kCmdMarkForSwap, kByCommand) & kChecked);

  // A marker no pane shows offers the swap; No leaves panes and marks as they were.
  SelectRows({rft_b_});
  menu = ListMenu();
  EXPECT_LT(menu->position_of(VTreeDialogbar::kCmdMarkForSwap), 0);
  EXPECT_EQ(menu->text(VTreeDialogbar::kCmdSwapWithMarkedData, kByCommand),
            "Swap with marked data");
  const std::string line = "Visualized data, changing: " + rft_a_->GetDisplayName() + " (" +
                           first_->GetDisplayName() + ") with: " + rft_b_->GetDisplayName() + " (" +
                           second_->GetDisplayName() + ")\n\nPlease confirm";
  Choose(VTreeDialogbar::kCmdSwapWithMarkedData, [&] {
    prompts()
        .expect_message_box()
        .with_text(line)
        .with_buttons(prompt::kYesNo)
        .answer(prompt::kAnswerNo);
  });
  EXPECT_EQ(Shown(), std::vector<const VData*>{rft_a_});
  EXPECT_EQ(report_->GetMarkedTrialCount(), 1);

  // Yes: the graph shows the second trial's marker, and nothing stays marked.
  SelectRows({rft_b_});
  Choose(VTreeDialogbar::kCmdSwapWithMarkedData,
         [&] { prompts().expect_message_box().with_text(line).answer(prompt::kAnswerYes); });
  EXPECT_EQ(Shown(), std::vector<const VData*>{rft_b_});
  EXPECT_EQ(report_->GetMarkedTrialCount(), 0);
  EXPECT_TRUE(report_->is_modified());
}

// Swapping needs one selected object per marked one: other counts are refused with the counts.
TEST_F(MarkedSwapTest, SwapWithAnotherCountSelectedIsRefusedAndChangesNothing) {
  SelectRows({rft_a_});
  Choose(VTreeDialogbar::kCmdMarkForSwap);
  ASSERT_EQ(report_->GetMarkedTrialCount(), 1);
  VDataTimeSeries* lft_b = FindSeries(second_, "LFT1");
  ASSERT_NE(lft_b, nullptr);
  SelectRows({rft_b_, lft_b});
  prompts()
      .expect_message_box(resources::ids::kSwapCountsDiffer)
      .with_text("There are 1 object marked for replacement, but 2 currently selected.")
      .with_icon(prompt::kIconWarning);
  Command(VTreeDialogbar::kCmdSwapWithMarkedData);
  EXPECT_EQ(Shown(), std::vector<const VData*>{rft_a_});
  EXPECT_EQ(report_->GetMarkedTrialCount(), 1) << "the mark stays for another try";
}

// A marked trial swaps with the selected one: "Swap with marked" re-points the panes to the
// selected trial; "Reposition marked" exchanges the trials' places in the tree, the panes staying
// on the place they showed.
TEST_F(MarkedSwapTest, MarkedTrialSwapsInThePanesOrTakesTheSelectedTrialsPlace) {
  VTreeNode* root = report_->GetRoot();
  ASSERT_EQ(root->GetChild(0), first_);
  ASSERT_EQ(root->GetChild(1), second_);

  // Mark the first trial; the second one's menu offers both swaps.
  SelectTrial(first_);
  Choose(VTreeDialogbar::kCmdMarkNode);
  ASSERT_NE(first_->GetMarkNumber(), 0);
  SelectTrial(second_);
  std::unique_ptr<plat::menu::Menu> menu = Bar()->BuildContextMenu(ui::focus_window());
  ASSERT_NE(menu, nullptr);
  EXPECT_GE(menu->position_of(VTreeDialogbar::kCmdSwapWithMarked), 0);
  EXPECT_GE(menu->position_of(VTreeDialogbar::kCmdRepositionMarked), 0);

  // "Reposition marked": the trials change places; the pane shows what is now first.
  Choose(VTreeDialogbar::kCmdRepositionMarked, [&] {
    prompts()
        .expect_message_box()
        .with_text("Changing position of " + first_->GetDisplayName() + " (" +
                   first_->GetDisplayName() + ") with " + second_->GetDisplayName() + " (" +
                   second_->GetDisplayName() + ")\n")
        .answer(prompt::kAnswerYes);
  });
  EXPECT_EQ(root->GetChild(0), second_);
  EXPECT_EQ(root->GetChild(1), first_);
  EXPECT_EQ(Shown(), std::vector<const VData*>{rft_b_});
  EXPECT_EQ(first_->GetMarkNumber(), 0);
  EXPECT_EQ(report_->GetMarkedTrialCount(), 0);
  // The bar's tree shows the new order.
  VDataTreeCtrl* tree = Bar()->GetCurrentTree();
  const auto top = static_cast<VDataTreeCtrl::Item>(
      ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0));
  EXPECT_EQ(tree->GetItemNode(top), second_);

  // "Swap with marked": the pane follows from the marked trial (now first) to the selected one.
  SelectTrial(second_);
  Choose(VTreeDialogbar::kCmdMarkNode);
  SelectTrial(first_);
  Choose(VTreeDialogbar::kCmdSwapWithMarked, [&] {
    prompts()
        .expect_message_box()
        .with_text("Visualized data, changing: " + second_->GetDisplayName())
        .answer(prompt::kAnswerYes);
  });
  EXPECT_EQ(Shown(), std::vector<const VData*>{rft_a_});
  EXPECT_EQ(second_->GetMarkNumber(), 0);
  EXPECT_EQ(report_->GetMarkedTrialCount(), 0);
}

}  // namespace
}  // namespace databar::test
