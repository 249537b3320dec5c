// Two reports open at once in the authoring program: each keeps what the person did in it while
// the other one is in front, and a save of one writes only its own state.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/VPlaybackClockServices.h"

namespace {

namespace ui = plat::ui;

class TwoReportsTest : public shell::test::BothProgramsFixture {
 protected:
  VTimeDialogBar* TimeBar() {
    return dynamic_cast<VTimeDialogBar*>(app_->GetMainFrame()->GetTimeBar());
  }
  VEventContext* UpperLane() {
    return TimeBar()->GetTimeBarContext(VPlaybackClockServices::kUpperBar);
  }
  // The sample walk imported into the active report with a context of the name, shown in the
  // time bar.
  VEventContext* TrialWithContextInTheTimeBar(const std::string& name) {
    VEventContext* context = ImportSampleWithContext(name);
    if (context == nullptr) return nullptr;
    context->ShowInTimeBar();
    ui::pump_pending();
    return context;
  }
};

TEST_F(TwoReportsTest, EachReportKeepsItsTimeBarLanesWhileTheOtherIsInFront) {
  const std::string first_folder = home().path() + "/reports/Walk";
  const std::string second_folder = home().path() + "/reports/Run";
  StartAuthoring();
  VValdrinViewerDoc* first = OpenReport(first_folder);
  ASSERT_NE(first, nullptr);
  VEventContext* right = TrialWithContextInTheTimeBar("Right");
  ASSERT_NE(right, nullptr);
  ASSERT_EQ(UpperLane(), right);

  // A second report opened beside it, with nothing in its time bar.
  VValdrinViewerDoc* second = OpenReport(second_folder);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(ActiveReport(), second);
  EXPECT_EQ(UpperLane(), nullptr);

  // Back in the first report its lane is shown again and its save keeps it.
  GetActiveFrameResource().SetActiveFrame(first->GetFrame());
  ui::pump_pending();
  ASSERT_EQ(ActiveReport(), first);
  EXPECT_EQ(UpperLane(), right);
  ASSERT_TRUE(first->OnSaveDocument(std::string()));
  StopProgram();

  StartAuthoring();
  first = OpenReport(first_folder);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(UpperLane(), nullptr);
  EXPECT_EQ(UpperLane()->GetName(false), "Right");
}

}  // namespace
