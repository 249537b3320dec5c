// The panes the data bar's commands make in a report keep across a save: a marker's component
// drawn in a new graph pane and the marker shown in a new workspace pane, the report saved and
// closed, then opened again by the authoring program and by the viewer. Each brings the three
// panes back, the graph and the workspace view among them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/fw/View.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VPanedWnd.h"
#include "workspace/VViewWorkspace.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;
namespace ctl = plat::ctl;

struct PaneCount {
  int graph = 0;
  int workspace = 0;
  size_t panes = 0;
};

PaneCount CountPanes(VValdrinViewerDoc* report) {
  PaneCount count;
  if (report == nullptr) return count;
  for (plat::fw::View* view : report->views()) {
    count.graph += dynamic_cast<VViewGraph*>(view) != nullptr;
    count.workspace += dynamic_cast<VViewWorkspace*>(view) != nullptr;
  }
  if (VPanedWnd* window = report->GetPaneWindow()) count.panes = window->GetPanes().size();
  return count;
}

class SavedPanesTest : public DataBarFixture {
 protected:
};

TEST_F(SavedPanesTest, GraphAndWorkspacePanesComeBackInBothPrograms) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VDataTimeSeries* marker = FindSeries(trial, "RFT1");
  ASSERT_NE(marker, nullptr);

  // The marker's first component in a new graph pane, then "Show Object": a workspace pane.
  SelectRows({marker});
  Command(32883);
  SelectRows({marker});
  Command(32790);
  report = ActiveReport();
  const PaneCount made = CountPanes(report);
  ASSERT_EQ(made.graph, 1);
  ASSERT_EQ(made.workspace, 1);
  ASSERT_EQ(made.panes, 3u);

  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  StartAuthoring();
  const PaneCount reopened = CountPanes(OpenReport(folder));
  EXPECT_EQ(reopened.graph, 1);
  EXPECT_EQ(reopened.workspace, 1);
  EXPECT_EQ(reopened.panes, 3u);
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartViewer(folder);
  const PaneCount viewed = CountPanes(ActiveReport());
  EXPECT_EQ(viewed.graph, 1);
  EXPECT_EQ(viewed.workspace, 1);
  EXPECT_EQ(viewed.panes, 3u);
}

}  // namespace
}  // namespace databar::test
