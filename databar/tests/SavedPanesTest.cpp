// The panes the data bar's commands make in a report keep across a save: a marker's component
// drawn in a new graph pane and the marker shown in a new workspace pane, the report saved and
// closed, then opened again by the authoring program and by the viewer. Each brings the three
// panes back, the graph and the workspace view among them; the viewer's graph pane draws the
// curve where the samples map and names the quantity and unit on its axis.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VGraphTraceSamples.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualLabel.h"
#include "drawing/VVisualRootNode.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/fw/Application.h"
#include "platform/fw/View.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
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

template <typename T>
void CollectVisuals(VVisual* visual, std::vector<T*>& found) {
  if (visual == nullptr) return;
  if (auto* wanted = dynamic_cast<T*>(visual)) found.push_back(wanted);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectVisuals(visual->ChildAt(i), found);
}

class SavedPanesTest : public DataBarFixture {
 protected:
  // The graph view's window as the screen shows it; kept under KORVATH_PICTURES when set.
  static std::shared_ptr<plat::gfx::Bitmap> Picture(VViewGraph& view, const std::string& name) {
    ShowUpwards(view.handle());
    plat::ui::invalidate_rect(view.handle(), nullptr, false);
    plat::ui::update_window(view.handle());
    auto picture = plat::ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES"); keep && picture) {
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    }
    return picture;
  }
  // What the value axis's label shows.
  static std::string ValueAxisText(VViewGraph& view) {
    std::vector<VVisualLabel*> labels;
    CollectVisuals(view.GetRootVisual(), labels);
    for (VVisualLabel* label : labels) {
      if (label->GetKind() == VVisualLabel::kKindYLabel) return label->ExpandText(label->GetName());
    }
    return {};
  }
  // How many of the trace's samples (one in twenty) show a pixel of the colour within two pixels
  // of where they map, of those that map inside the trace's rectangle.
  struct CurveCheck {
    int checked = 0;
    int found = 0;
  };
  static CurveCheck CheckCurve(VVisualGraphTrace& trace, const plat::gfx::Bitmap& picture,
                               uint32_t colour) {
    CurveCheck check;
    const VGraphTraceSamples& samples = trace.GetSamples();
    const plat::Rect rect = samples.GetRect();
    const std::vector<double>& values = samples.GetValues();
    if (values.size() < 20 || rect.is_empty()) return check;
    const VGraphSpan window =
        VGraphSpan::Of(trace.GetWindow().GetMinimum(), trace.GetWindow().GetMaximum());
    for (size_t i = 1; i + 1 < values.size(); i += values.size() / 20) {
      if (std::isnan(values[i])) continue;
      const double t = samples.GetTimeRange().minimum + static_cast<double>(i) / samples.GetRate();
      const int32_t x = samples.TimeToX(t, window);
      const int32_t y = samples.ValueToY(values[i]);
      if (x < rect.left + 2 || x >= rect.right - 2 || y < rect.top + 2 || y >= rect.bottom - 2)
        continue;
      ++check.checked;
      bool near = false;
      for (int32_t dy = -2; dy <= 2 && !near; ++dy) {
        for (int32_t dx = -2; dx <= 2 && !near; ++dx) {
          near = picture.pixel(x + dx, y + dy) == colour;
        }
      }
      check.found += near;
    }
    return check;
  }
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
  BarCommand(32883);
  SelectRows({marker});
  BarCommand(VData::kCommandShowObject);
  report = ActiveReport();
  const PaneCount made = CountPanes(report);
  ASSERT_EQ(made.graph, 1);
  ASSERT_EQ(made.workspace, 1);
  ASSERT_EQ(made.panes, 3u);

  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_FALSE(report->is_modified()) << "File > Save wrote the report";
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

// A marker's component graphed in a trial that has an event context without cycles yet (a context
// just added, as a person does before marking any event), saved, and opened in the viewer: its
// graph pane draws the curve in the trace's colour where the samples map, and the axis label
// names the quantity and unit the rulers announced before the save.
TEST_F(SavedPanesTest, TheViewerDrawsTheSavedGraphsCurveAndAxisUnit) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VDataTimeSeries* marker = FindSeries(trial, "LFT1");
  ASSERT_NE(marker, nullptr);
  SelectRows({marker});
  BarCommand(32883);
  ASSERT_TRUE(ClickFolder(trial));
  constexpr uint32_t kEnterTextDialog = 152;
  prompts()
      .expect_dialog(kEnterTextDialog)
      .with_caption("Enter Context Name")
      .set_field("1026", "Walk")
      .answer(plat::prompt::kDialogOk);
  BarCommand(VTreeDialogbar::kCmdAddContext);
  report = ActiveReport();
  VViewGraph* authored = GraphOf(*report);
  ASSERT_NE(authored, nullptr);
  ASSERT_NE(Picture(*authored, "saved-graph-authored"), nullptr);
  EXPECT_EQ(ValueAxisText(*authored), "Length (millimetres)");
  // The person clicks the graph pane, the report's only one, which the report's commands then
  // reach, and saves.
  Input().click(authored->handle(), {3, 3});
  ui::pump_pending();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_FALSE(report->is_modified()) << "File > Save wrote the report";
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartViewer(folder);
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  VViewGraph* viewed = GraphOf(*report);
  ASSERT_NE(viewed, nullptr);
  std::shared_ptr<plat::gfx::Bitmap> picture = Picture(*viewed, "saved-graph-viewer");
  ASSERT_NE(picture, nullptr);
  std::vector<VVisualGraphTrace*> traces;
  CollectVisuals(viewed->GetRootVisual(), traces);
  ASSERT_EQ(traces.size(), 1u);
  VVisualGraphTrace& trace = *traces.front();
  ASSERT_NE(trace.GetData(), nullptr);
  ASSERT_NE(trace.GetContext(), nullptr) << "the trace follows the trial's context";
  EXPECT_EQ(trace.GetPenColour(), trace.GetColour());
  const CurveCheck curve = CheckCurve(trace, *picture, trace.GetColour());
  ASSERT_GT(curve.checked, 10);
  EXPECT_GE(curve.found, curve.checked - 1) << "the viewer's graph pane shows no curve";
  EXPECT_EQ(ValueAxisText(*viewed), "Length (millimetres)");
}

}  // namespace
}  // namespace databar::test
