// Swapping marked data in the running authoring program: a report with two trials of the same
// markers shows the first trial's marker in a graph pane; the data bar marks data for a swap and
// swaps the panes over to other data, or swaps the trials themselves, after the report asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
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

void CollectShown(VVisual* visual, std::vector<const VData*>& out) {
  if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) out.push_back(trace->GetData());
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectShown(visual->ChildAt(i), out);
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
    // Components > All from its menu puts the first trial's RFT1 in the graph pane.
    SelectRows({rft_a_});
    BarCommand(kAllComponents);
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

  void SelectTrial(VTreeNode* trial) { ASSERT_TRUE(ClickFolder(trial)); }

  // An event context of the name added to the trial with the data bar's Add Context, as the
  // person names it in the dialog, with foot contacts at the times; the context.
  VEventContext* AddContext(VTreeNode* trial, const std::string& name,
                            const std::vector<double>& contacts) {
    SelectTrial(trial);
    prompts()
        .expect_dialog(kEnterTextDialog)
        .with_caption("Enter Context Name")
        .set_field(kEnterTextEdit, name)
        .answer(prompt::kDialogOk);
    BarCommand(VTreeDialogbar::kCmdAddContext);
    VEventContext* context = ContextOf(trial, name);
    if (context == nullptr) return nullptr;
    int32_t n = 0;
    for (double time : contacts) {
      VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>(
          "Contact " + std::to_string(++n), VDataEventInstant::kFootContact, time);
      context->AddData(event.get());
    }
    return context;
  }

  static VEventContext* ContextOf(VTreeNode* trial, const std::string& name) {
    VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
    for (int32_t i = 0; events != nullptr && i < events->GetChildCount(); ++i) {
      auto* context = dynamic_cast<VEventContext*>(events->GetChild(i));
      if (context != nullptr && context->GetName(false) == name) return context;
    }
    return nullptr;
  }

  // The graph pane's trace of the data; null when none shows it.
  VVisualGraphTrace* TraceOf(const VData* data) {
    std::vector<VVisualGraphTrace*> traces;
    for (plat::fw::View* view : report_->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) CollectTraces(graph->GetRoot(), traces);
    }
    for (VVisualGraphTrace* trace : traces) {
      if (trace->GetData() == data) return trace;
    }
    return nullptr;
  }
  static void CollectTraces(VVisual* visual, std::vector<VVisualGraphTrace*>& out) {
    if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) out.push_back(trace);
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectTraces(visual->ChildAt(i), out);
  }

  static constexpr uint32_t kEnterTextDialog = 152;
  static constexpr uint32_t kAllComponents = 32879;
  static constexpr const char* kEnterTextEdit = "1026";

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
  plat::menu::MenuSnapshot menu = BarMenu();
  const plat::menu::MenuSnapshotItem* filtered = menu.find_text("Filtered");
  ASSERT_NE(filtered, nullptr) << menu.to_string();
  EXPECT_TRUE(filtered->is_popup());
  EXPECT_NE(menu.find_text("Velocities"), nullptr) << menu.to_string();
  EXPECT_NE(menu.find(33097), nullptr) << "the filtered velocity's X";
  ASSERT_NE(menu.find(VTreeDialogbar::kCmdMarkForSwap), nullptr) << menu.to_string();
  EXPECT_FALSE(menu.find(VTreeDialogbar::kCmdMarkForSwap)->is_checked());
  EXPECT_EQ(menu.find(VTreeDialogbar::kCmdSwapWithMarkedData), nullptr);

  BarCommand(VTreeDialogbar::kCmdMarkForSwap);
  ASSERT_EQ(report_->GetMarkedTrialCount(), 1);
  EXPECT_EQ(report_->FindData(report_->GetMarkedTrialPath(0)), rft_a_);
  menu = BarMenu();
  ASSERT_NE(menu.find(VTreeDialogbar::kCmdMarkForSwap), nullptr) << menu.to_string();
  EXPECT_TRUE(menu.find(VTreeDialogbar::kCmdMarkForSwap)->is_checked());

  // A marker no pane shows offers the swap; No leaves panes and marks as they were.
  SelectRows({rft_b_});
  menu = BarMenu();
  EXPECT_EQ(menu.find(VTreeDialogbar::kCmdMarkForSwap), nullptr);
  ASSERT_NE(menu.find(VTreeDialogbar::kCmdSwapWithMarkedData), nullptr) << menu.to_string();
  EXPECT_EQ(menu.find(VTreeDialogbar::kCmdSwapWithMarkedData)->text, "Swap with marked data");
  const std::string line = "Visualized data, changing: " + rft_a_->GetDisplayName() + " (" +
                           first_->GetDisplayName() + ") with: " + rft_b_->GetDisplayName() + " (" +
                           second_->GetDisplayName() + ")\n\nPlease confirm";
  prompts()
      .expect_message_box()
      .with_text(line)
      .with_buttons(prompt::kYesNo)
      .answer(prompt::kAnswerNo);
  BarCommand(VTreeDialogbar::kCmdSwapWithMarkedData);
  EXPECT_EQ(Shown(), std::vector<const VData*>{rft_a_});
  EXPECT_EQ(report_->GetMarkedTrialCount(), 1);

  // Yes: the graph shows the second trial's marker, and nothing stays marked.
  SelectRows({rft_b_});
  prompts().expect_message_box().with_text(line).answer(prompt::kAnswerYes);
  BarCommand(VTreeDialogbar::kCmdSwapWithMarkedData);
  EXPECT_EQ(Shown(), std::vector<const VData*>{rft_b_});
  EXPECT_EQ(report_->GetMarkedTrialCount(), 0);
  EXPECT_TRUE(report_->is_modified());
}

// Swapping needs one selected object per marked one: other counts are refused with the counts.
TEST_F(MarkedSwapTest, SwapWithAnotherCountSelectedIsRefusedAndChangesNothing) {
  SelectRows({rft_a_});
  BarCommand(VTreeDialogbar::kCmdMarkForSwap);
  ASSERT_EQ(report_->GetMarkedTrialCount(), 1);
  VDataTimeSeries* lft_b = FindSeries(second_, "LFT1");
  ASSERT_NE(lft_b, nullptr);
  SelectRows({rft_b_, lft_b});
  prompts()
      .expect_message_box(resources::ids::kSwapCountsDiffer)
      .with_text("There are 1 object marked for replacement, but 2 currently selected.")
      .with_icon(prompt::kIconWarning);
  BarCommand(VTreeDialogbar::kCmdSwapWithMarkedData);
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
  BarCommand(VTreeDialogbar::kCmdMarkNode);
  ASSERT_NE(first_->GetMarkNumber(), 0);
  SelectTrial(second_);
  const plat::menu::MenuSnapshot menu = BarMenu();
  EXPECT_NE(menu.find(VTreeDialogbar::kCmdSwapWithMarked), nullptr) << menu.to_string();
  EXPECT_NE(menu.find(VTreeDialogbar::kCmdRepositionMarked), nullptr) << menu.to_string();

  // "Reposition marked": the trials change places; the pane shows what is now first.
  prompts()
      .expect_message_box()
      .with_text("Changing position of " + first_->GetDisplayName() + " (" +
                 first_->GetDisplayName() + ") with " + second_->GetDisplayName() + " (" +
                 second_->GetDisplayName() + ")\n")
      .answer(prompt::kAnswerYes);
  BarCommand(VTreeDialogbar::kCmdRepositionMarked);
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
  BarCommand(VTreeDialogbar::kCmdMarkNode);
  SelectTrial(first_);
  prompts()
      .expect_message_box()
      .with_text("Visualized data, changing: " + second_->GetDisplayName())
      .answer(prompt::kAnswerYes);
  BarCommand(VTreeDialogbar::kCmdSwapWithMarked);
  EXPECT_EQ(Shown(), std::vector<const VData*>{rft_a_});
  EXPECT_EQ(second_->GetMarkNumber(), 0);
  EXPECT_EQ(report_->GetMarkedTrialCount(), 0);
}

// The first trial's contexts were made Left then Right, the second trial's Right then Left. A
// graph of the first trial's left foot in its Left cycles, swapped to the second trial, shows
// the second trial's left foot in that trial's Left cycles, whichever order its contexts have.
TEST_F(MarkedSwapTest, SwappedTrialKeepsThePanesContextsBySide) {
  VEventContext* left_a = AddContext(first_, "Left", {3.0, 4.1, 5.2});
  VEventContext* right_a = AddContext(first_, "Right", {3.5, 4.6, 5.7});
  VEventContext* right_b = AddContext(second_, "Right", {3.4, 4.5, 5.6});
  VEventContext* left_b = AddContext(second_, "Left", {2.9, 4.0, 5.1});
  ASSERT_TRUE(left_a && right_a && right_b && left_b);
  VDataTimeSeries* lft_b = FindSeries(second_, "LFT1");
  ASSERT_NE(lft_b, nullptr);

  // The left foot goes with the Left context (the list's Context pop-up, first context), then
  // into the graph.
  SelectRows({lft_a_});
  BarCommand(VTreeDialogbar::kCmdFirstContext + 0);
  SelectRows({lft_a_});
  BarCommand(kAllComponents);
  VVisualGraphTrace* trace = TraceOf(lft_a_);
  ASSERT_NE(trace, nullptr);
  ASSERT_EQ(trace->GetContext(), left_a);

  SelectTrial(first_);
  BarCommand(VTreeDialogbar::kCmdMarkNode);
  SelectTrial(second_);
  prompts()
      .expect_message_box()
      .with_text("Visualized data, changing: " + first_->GetDisplayName())
      .answer(prompt::kAnswerYes);
  BarCommand(VTreeDialogbar::kCmdSwapWithMarked);
  trace = TraceOf(lft_b);
  ASSERT_NE(trace, nullptr) << "the graph shows the second trial's left foot";
  EXPECT_EQ(trace->GetContext(), left_b) << "in the second trial's Left cycles, not its Right";

  // "Reposition marked" back: the trials change places and the pane, which stays on the place,
  // shows the first trial's left foot in its Left cycles again.
  SelectTrial(second_);
  BarCommand(VTreeDialogbar::kCmdMarkNode);
  SelectTrial(first_);
  prompts().expect_message_box().answer(prompt::kAnswerYes);
  BarCommand(VTreeDialogbar::kCmdRepositionMarked);
  trace = TraceOf(lft_a_);
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->GetContext(), left_a);
}

// A trial without a context of the side the panes show is not swapped in: the person is told
// which context it lacks, and the panes stay as they were.
TEST_F(MarkedSwapTest, TrialLackingTheShownSideIsRefusedWithItsName) {
  VEventContext* left_a = AddContext(first_, "Left", {3.0, 4.1, 5.2});
  ASSERT_NE(left_a, nullptr);
  ASSERT_NE(AddContext(second_, "Right", {3.4, 4.5, 5.6}), nullptr);
  SelectRows({lft_a_});
  BarCommand(VTreeDialogbar::kCmdFirstContext + 0);
  SelectRows({lft_a_});
  BarCommand(kAllComponents);
  ASSERT_NE(TraceOf(lft_a_), nullptr);

  SelectTrial(first_);
  BarCommand(VTreeDialogbar::kCmdMarkNode);
  SelectTrial(second_);
  prompts()
      .expect_message_box()
      .with_text(second_->GetDisplayName() + " has no context \"Left\".")
      .with_icon(prompt::kIconWarning)
      .answer(prompt::kAnswerOk);
  BarCommand(VTreeDialogbar::kCmdSwapWithMarked);
  EXPECT_EQ(Shown(), (std::vector<const VData*>{rft_a_, lft_a_}));
  EXPECT_EQ(TraceOf(lft_a_)->GetContext(), left_a);
  EXPECT_EQ(report_->GetMarkedTrialCount(), 1) << "the mark stays for another try";
}

}  // namespace
}  // namespace databar::test
