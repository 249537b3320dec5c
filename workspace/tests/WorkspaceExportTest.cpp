// The workspace pane's picture for the Word export: at the report's size for workspace panes,
// kept in the link that asked; the exported copy holds no time range of the clock.

#include "views/VHyperlink.h"
#include "views/VValdrinTimeManager.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;

class WorkspaceExportTest : public WorkspaceReportFixture {};

TEST_F(WorkspaceExportTest, TheExportPictureHasTheReportsWorkspaceSize) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial();
  ASSERT_NE(trial, nullptr);
  VViewWorkspace* view = ShowObjects(*report, FindFolderOfType(trial, element_type::kTrajectories));
  ASSERT_NE(view, nullptr);

  report->GetExportSettings().workspace_width = 120;
  report->GetExportSettings().workspace_height = 80;
  report->GetExportPictures().clear();
  VHyperlink* link = view->CreateHyperlink();
  ASSERT_NE(link, nullptr);
  view->CopyForExport(link);
  ASSERT_EQ(report->GetExportPictures().size(), 1u);
  const VValdrinViewerDoc::SExportPicture& picture = report->GetExportPictures().front();
  EXPECT_EQ(picture.kind, 4);
  EXPECT_EQ(picture.format, VValdrinViewerDoc::kClipboardBitmap);
  ASSERT_TRUE(picture.bitmap);
  EXPECT_EQ(picture.bitmap->width(), 120);
  EXPECT_EQ(picture.bitmap->height(), 80);
  // The size asked is kept in the link.
  EXPECT_EQ(link->GetWorkspaceExportSize(), (VExportSize{120, 80}));
  delete link;
  // The exported copy is not live any more.
  EXPECT_TRUE(report->GetTimeManager()->GetTimeAllocations().empty());
  report->GetExportPictures().clear();
}

}  // namespace
