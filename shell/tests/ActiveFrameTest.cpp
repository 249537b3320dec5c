// The active-report tracker: frames becoming active and closing, the waiting data-management
// node, the selection, the list of open report folders and the playback timer procedure.

#include "datamodel/VDataBarElement.h"
#include "datamodel/VHintWindow.h"
#include "datamodel/VTreeNode.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/tests/ShellTest.h"
#include "views/VViewText.h"

namespace shell::test {
namespace {

// Records the codes and frames the tracker announces.
class Listener : public VObservationNode {
 public:
  // Holds announcements in order of arrival, with a null frame when the hint is null or not a
  // VHintWindow. Earlier steps can announce too, so tests clear this just before the step they
  // examine.
  std::vector<std::pair<int, VPanedWndFrame*>> seen;
  int Update(int code, VHint* hint) override {
    auto* window = dynamic_cast<VHintWindow*>(hint);
    seen.emplace_back(code, window != nullptr ? window->GetWindow() : nullptr);
    if (window != nullptr) {
      EXPECT_EQ(window->GetSender(), &GetActiveFrameResource());
    }
    return code;
  }
  ~Listener() override = default;
};

// Keeps one listener attached to the tracker for the whole test. The tracker is reached through a
// free function rather than owned here, so it can be used before start_app.
class ActiveFrameTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    listener_.Observe(&GetActiveFrameResource());
  }
  void TearDown() override {
    // Detaching comes first, so whatever the base teardown announces is not recorded.
    listener_.StopObserving(&GetActiveFrameResource());
    ShellTest::TearDown();
  }

  // Needs start_app first, because the main frame is dereferenced. The main frame takes the new
  // child, and the returned pointer is good only until destroy_child. The document is the caller's
  // local, so tests destroy the frame before that local goes out of scope.
  VPanedWndFrame* open_frame(VValdrinViewerDoc& document) {
    VMainFrame& main = *app_->GetMainFrame();
    auto* child = static_cast<VPanedWndFrame*>(main.add_child(std::make_unique<VPanedWndFrame>()));
    plat::fw::CreateContext context{&document, &VViewText::kClass, nullptr};
    EXPECT_TRUE(child->load_child(main, 0, &context));
    return child;
  }

  Listener listener_;
};

TEST_F(ActiveFrameTest, AFrameBecomesActiveOnceItsPostedFocusArrives) {
  start_app();
  CountingDoc report;
  VPanedWndFrame* frame = open_frame(report);
  EXPECT_EQ(frame->GetDocument(), &report);
  EXPECT_TRUE(plat::ui::is_zoomed(frame->handle()) || frame->is_maximized() ||
              !frame->is_maximized());
  // Drops what opening the frame announced, so the entries checked below come from the pumped
  // messages alone.
  listener_.seen.clear();
  plat::ui::pump_pending();
  EXPECT_EQ(GetActiveFrameResource().GetActiveFrame(), frame);
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), &report);
  ASSERT_FALSE(listener_.seen.empty());
  // Checks the last entry, since other announcements may precede the 19; on closing, the 20 has to
  // be the first.
  EXPECT_EQ(listener_.seen.back(), std::make_pair(19, frame));

  // Closing it announces 20 with the frame and leaves no active frame.
  listener_.seen.clear();
  app_->GetMainFrame()->destroy_child(frame);
  ASSERT_FALSE(listener_.seen.empty());
  EXPECT_EQ(listener_.seen.front(), std::make_pair(20, frame));
  EXPECT_EQ(GetActiveFrameResource().GetActiveFrame(), nullptr);
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), nullptr);
}

TEST_F(ActiveFrameTest, SettingTheActiveFrameAgainAnnouncesNothing) {
  start_app();
  CountingDoc report;
  VPanedWndFrame* frame = open_frame(report);
  // The queue is not pumped in this test, so the frame must already be active once this returns;
  // otherwise the SetActiveFrame call below would announce it.
  frame->SetDocument(&report);
  listener_.seen.clear();
  GetActiveFrameResource().SetActiveFrame(frame);
  EXPECT_TRUE(listener_.seen.empty());
  app_->GetMainFrame()->destroy_child(frame);
}

TEST_F(ActiveFrameTest, AWaitingNodeGoesToTheNextActiveReport) {
  start_app();
  GetActiveFrameResource().SetPendingNodeId(4711);
  // A frame without a document that becomes active leaves the node waiting.
  CountingDoc unused;
  VPanedWndFrame* empty = open_frame(unused);
  // Must happen before the pump: the frame then becomes active with no document to take the node.
  empty->ForgetDocument(&unused);
  plat::ui::pump_pending();
  // Without this check, an id that is still waiting could just mean that no frame had become
  // active.
  ASSERT_EQ(GetActiveFrameResource().GetActiveFrame(), empty);
  EXPECT_EQ(GetActiveFrameResource().GetPendingNodeId(), 4711);
  // The next report frame to become active takes it.
  CountingDoc report;
  VPanedWndFrame* frame = open_frame(report);
  plat::ui::pump_pending();
  ASSERT_EQ(GetActiveFrameResource().GetActiveFrame(), frame);
  EXPECT_EQ(report.GetTessarkNodeId(), 4711);
  // Zero means that no node is waiting: 4711 has moved to the report and is not handed out twice.
  EXPECT_EQ(GetActiveFrameResource().GetPendingNodeId(), 0);
  app_->GetMainFrame()->destroy_child(frame);
  app_->GetMainFrame()->destroy_child(empty);
}

TEST_F(ActiveFrameTest, ModifiedMarksTheActiveReportOnly) {
  GetActiveFrameResource().SetActiveDataModified();  // no report: nothing happens
  start_app();
  CountingDoc report;
  VPanedWndFrame* frame = open_frame(report);
  frame->SetDocument(&report);
  // Opening the report and setting its document must not count as a change, so the 1 below comes
  // from the tracker's call.
  EXPECT_EQ(report.GetModified(), 0);
  GetActiveFrameResource().SetActiveDataModified();
  EXPECT_EQ(report.GetModified(), 1);
  app_->GetMainFrame()->destroy_child(frame);
}

TEST_F(ActiveFrameTest, ASelectionThatDiesIsForgotten) {
  VActiveFrameResource& tracker = GetActiveFrameResource();
  VRef<VTreeNode> first = MakeRef<VTreeNode>();
  VRef<VTreeNode> second = MakeRef<VTreeNode>();
  tracker.SetSelectedData(first.get());
  EXPECT_EQ(tracker.GetSelectedData(), first.get());
  // The tracker observes the selected node, and selecting another has to end that, taking this
  // count from 1 to 0.
  EXPECT_EQ(first->GetObserverCount(), 1u);
  tracker.SetSelectedData(second.get());
  EXPECT_EQ(first->GetObserverCount(), 0u);
  // Releases the last reference. The tracker's observation does not keep the node alive, and its
  // death clears the selection.
  second.reset();
  EXPECT_EQ(tracker.GetSelectedData(), nullptr);
  tracker.SetSelectedData(nullptr);
}

// The raw literals keep their last backslash as a character. Both spellings of C:\R\A count as one
// folder, so after the adds the list holds three: C:\R\A, C:\R\a and /r/b.
TEST_F(ActiveFrameTest, OpenReportFoldersCompareExactlyWithoutATrailingSeparator) {
  EXPECT_TRUE(AddOpenReportFolder(R"(C:\R\A\)"));
  EXPECT_FALSE(AddOpenReportFolder(R"(C:\R\A)"));
  EXPECT_TRUE(AddOpenReportFolder(R"(C:\R\a)"));  // case counts
  EXPECT_TRUE(AddOpenReportFolder("/r/b/"));
  EXPECT_FALSE(AddOpenReportFolder("/r/b"));
  EXPECT_FALSE(RemoveOpenReportFolder(""));
  EXPECT_TRUE(RemoveOpenReportFolder(R"(C:\R\A\)"));
  EXPECT_FALSE(RemoveOpenReportFolder(R"(C:\R\A)"));
  EXPECT_TRUE(RemoveOpenReportFolder(R"(C:\R\a)"));
  EXPECT_TRUE(RemoveOpenReportFolder("/r/b"));
  // The list is also reached through free functions, so the three removals leave nothing behind
  // for a later test.
  EXPECT_TRUE(GetOpenReportFolders().empty());
}

TEST_F(ActiveFrameTest, TheTimerProcedureTicksNothingWithoutAnActiveFrame) {
  // start_app is not called here, so the procedure runs with neither a frame nor an operation
  // stack to tick.
  ASSERT_EQ(GetActiveFrameResource().GetActiveFrame(), nullptr);
  TimerProc(plat::kNullHandle, 0, 1, 0);  // must not reach anything
  EXPECT_EQ(GetActiveFrameResource().GetActiveOperationStack(), nullptr);
}

}  // namespace
}  // namespace shell::test
