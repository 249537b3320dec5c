// What the report views, the data bar and the window parts below the shell ask of the running
// program: with the authoring program started, the report services answer with its active
// report, its main frame and that frame's bars; a report frame closing reaches the data bar
// through the tracker the services name.

#include <gtest/gtest.h>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDocumentDataServices.h"
#include "foundation/C3Matrix.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Requests.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/ReportAppFixture.h"
#include "views/VReportServices.h"

namespace {

class ReportServicesTest : public ReportAppFixture {};

TEST_F(ReportServicesTest, AnswerWithTheProgramsMainFrameAndActiveReport) {
  VReportServices& services = VReportServices::Get();
  VMainFrame* main = app_->GetMainFrame();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(services.HasMainFrame());
  EXPECT_EQ(services.GetMainWindow(), main->handle());
  EXPECT_EQ(services.GetStatusBar(), main->GetStatusBar());
  EXPECT_EQ(services.HasTimeBar(), main->GetTimeDialogBar() != nullptr);
  EXPECT_EQ(services.GetActiveFrameTracker(), &GetActiveFrameResource());
  EXPECT_EQ(services.GetActiveReport(), nullptr);
  EXPECT_FALSE(services.VisualiseInActiveFrame(nullptr, 0));

  VValdrinViewerDoc* report = NewReport("Services");
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->GetFrame(), nullptr);
  EXPECT_EQ(services.GetActiveReport(), report);
  EXPECT_EQ(services.GetReportOfFrame(report->GetFrame()), report);
  // The report answers for its frame.
  EXPECT_EQ(report->GetPaneWindow(), report->GetFrame()->GetPaneWindow());
  EXPECT_EQ(report->GetFrameWindow(), report->GetFrame()->handle());
  EXPECT_EQ(&report->GetFrameworkDocument(), static_cast<plat::fw::Document*>(report));
}

TEST_F(ReportServicesTest, TheDataBarFollowsReportsThroughTheTracker) {
  VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
  ASSERT_NE(bar, nullptr);
  VValdrinViewerDoc* report = NewReport("Followed");
  ASSERT_NE(report, nullptr);
  const VDataSource* source = report;
  // The frame became active: the bar shows the report's page.
  EXPECT_NE(bar->GetPages().FindPage(source), nullptr);
  // The report and its frame close: the bar hears it from the tracker and drops the page.
  app_->close_all_documents();
  plat::ui::pump_pending();
  EXPECT_EQ(bar->GetPages().FindPage(source), nullptr);
}

TEST_F(ReportServicesTest, AMeshPlacedAnewIsAChangeThatExitAsksAbout) {
  VValdrinViewerDoc* report = NewReport("Placed");
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->GetModified(), 0);
  // A segment shown as a mesh with a turn places the mesh anew through the data model's hook.
  C3Matrix turned;
  turned.SetIdentity();
  turned[3] = C3Vector(0.0, 0.1, 0.0);
  VDocumentDataServices::Get().SetMeshTransform("femur.obj", "Femur", turned);
  C3Matrix kept;
  EXPECT_TRUE(report->GetMeshTransform("femur.obj", "Femur", kept));
  EXPECT_NE(report->GetModified(), 0);
  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text(report->GetReportFolder())
      .answer(plat::prompt::kAnswerCancel);
  Choose(plat::fw::cmd::kAppExit);
  plat::ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  EXPECT_TRUE(app_->GetMainFrame()->has_window());
}

TEST_F(ReportServicesTest, ScopedServicesStandInAndGoBack) {
  VReportServices& shell = VReportServices::Get();
  {
    VReportServices none;
    ScopedReportServices scope(none);
    EXPECT_EQ(&VReportServices::Get(), &none);
    EXPECT_FALSE(VReportServices::Get().HasMainFrame());
    EXPECT_EQ(VReportServices::Get().GetMainWindow(), plat::kNullHandle);
    EXPECT_EQ(VReportServices::Get().GetActiveFrameTracker(), nullptr);
  }
  EXPECT_EQ(&VReportServices::Get(), &shell);
}

}  // namespace
