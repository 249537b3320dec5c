// "Swap with marked" in the running authoring program: a graph pane of two tabs shows markers of
// one walk; the walk is marked and swapped for another walk that has only one of the markers.
// The question says which shown marker the other walk lacks; after Yes each tab's axes cover the
// curves it now draws, Edit > Undo takes the swap back and Edit > Redo makes it again, and the
// report reopened in both programs shows the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "fileio/tests/C3DTestWriter.h"
#include "graphview/VViewGraph.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindVisuals.h"
#include "shell/tests/BothProgramsFixture.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;
using shell::testing::AllVisuals;

constexpr int kWalkFrames = 30;

// A marker's position in a frame (mm): each walk draws its own curves.
struct WalkMarker {
  std::string label;
  float x0, y0, z0, step;
};
c3dtest::PointSample PositionAt(const WalkMarker& marker, int frame) {
  const float t = static_cast<float>(frame);
  return {marker.x0 + marker.step * t, marker.y0 - marker.step * t * 0.5f, marker.z0, 0};
}

// The smallest and the largest value (m) of the marker's components over the walk.
std::pair<double, double> ValueSpanOf(const WalkMarker& marker) {
  double low = std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::lowest();
  for (int f = 0; f < kWalkFrames; ++f) {
    const c3dtest::PointSample p = PositionAt(marker, f);
    for (float v : {p.x, p.y, p.z}) {
      low = std::min(low, v / 1000.0);
      high = std::max(high, v / 1000.0);
    }
  }
  return {low, high};
}

// A walk of the markers, as a C3D file at the path.
void WriteWalk(const std::string& path, const std::vector<WalkMarker>& markers) {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {static_cast<int16_t>(markers.size())});
  w.AddFloats("POINT", "RATE", {50.0f});
  std::vector<std::string> labels;
  for (const WalkMarker& marker : markers) labels.push_back(marker.label);
  w.AddStrings("POINT", "LABELS", labels);
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {0});
  for (int f = 0; f < kWalkFrames; ++f) {
    std::vector<c3dtest::PointSample> samples;
    for (const WalkMarker& marker : markers) samples.push_back(PositionAt(marker, f));
    w.AddFrame(samples);
  }
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << w.Write();
}

const WalkMarker kFastKnee{"RKNE", 100.0f, 200.0f, 450.0f, 10.0f};
const WalkMarker kFastOther{"LKNE", 120.0f, 210.0f, 440.0f, 5.0f};
// Below 0 for the most part: a graph that kept the fast walk's axis would cut it off.
const WalkMarker kSlowKnee{"RKNE", -900.0f, -50.0f, 9.3f, -4.0f};

class TrialSwapGraphsTest : public shell::test::BothProgramsFixture {
 protected:
  static VViewGraph* GraphPane(VValdrinViewerDoc* report) {
    for (plat::fw::View* view : report->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) return graph;
    }
    return nullptr;
  }

  // Each tab of the graph pane: its traces' data ("none" for a trace drawing nothing).
  static std::vector<std::string> Tabs(VValdrinViewerDoc* report) {
    std::vector<std::string> tabs;
    VViewGraph* pane = report != nullptr ? GraphPane(report) : nullptr;
    if (pane == nullptr) return tabs;
    for (VVisualGraphCache* graph : AllVisuals<VVisualGraphCache>(pane->GetRootVisual())) {
      // A marker's three components are three traces of one series: it is named once.
      std::string tab;
      std::string last;
      for (VVisualGraphTrace* trace : AllVisuals<VVisualGraphTrace>(graph)) {
        VData* data = trace->GetData();
        VTreeNode* trial = data != nullptr ? data->GetParent() : nullptr;
        while (trial != nullptr && trial->GetParent() != nullptr &&
               trial->GetParent()->GetParent() != nullptr)
          trial = trial->GetParent();
        const std::string shown = data != nullptr && trial != nullptr
                                      ? trial->GetDisplayName() + ":" + data->GetDisplayName() + " "
                                      : std::string("none ");
        if (shown != last) tab += shown;
        last = shown;
      }
      tabs.push_back(tab);
    }
    return tabs;
  }

  // Each tab brought to the front as a person brings it, drawn; the value axis the pane shows
  // then must reach over the values the tab's curves draw.
  static void ExpectAxesCoverCurves(VValdrinViewerDoc* report,
                                    const std::vector<std::pair<double, double>>& values,
                                    const std::string& when) {
    VViewGraph* pane = GraphPane(report);
    ASSERT_NE(pane, nullptr) << when;
    VVisual* root = pane->GetRootVisual();
    std::vector<VVisualGraphCache*> graphs = AllVisuals<VVisualGraphCache>(root);
    ASSERT_EQ(graphs.size(), values.size()) << when;
    // Twice round, as a person switches between the tabs.
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < graphs.size(); ++i) {
        if (values[i].first > values[i].second) continue;
        root->SetProperty(VVisualGraphTrace::kPropertyCurrentGraph, VString(graphs[i]->GetName()));
        auto picture = plat::gfx::Bitmap::create({600, 400});
        {
          plat::gfx::DeviceContext dc(picture);
          pane->GetRoot()->Invalidate(VVisualArea::kStateLayout);
          pane->DrawTo(dc, {0, 0, 600, 400}, nullptr);
        }
        for (VVisualRuler* ruler : AllVisuals<VVisualRuler>(root)) {
          if (!ruler->IsShown() || ruler->IsHorizontal()) continue;
          const VRange& shown = ruler->GetRange();
          EXPECT_LE(shown.GetMinimum(), values[i].first + 1e-9)
              << when << ", tab " << i << " round " << round;
          EXPECT_GE(shown.GetMaximum(), values[i].second - 1e-9)
              << when << ", tab " << i << " round " << round;
        }
        const VRange& axis = graphs[i]->GetValueRange();
        EXPECT_LE(axis.GetMinimum(), values[i].first + 1e-9) << when << ", tab " << i;
        EXPECT_GE(axis.GetMaximum(), values[i].second - 1e-9) << when << ", tab " << i;
      }
    }
  }
};

TEST_F(TrialSwapGraphsTest, SwapSaysWhatTheOtherWalkLacksFitsTheAxesAndIsUndone) {
  const std::string folder = home().path() + "/reports/Walk";
  const std::string fast_file = home().path() + "/trials/Fast.c3d";
  const std::string slow_file = home().path() + "/trials/Slow.c3d";
  WriteWalk(fast_file, {kFastKnee, kFastOther});
  WriteWalk(slow_file, {kSlowKnee});
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* fast = ImportTrialAt(fast_file);
  VTreeNode* slow = ImportTrialAt(slow_file);
  ASSERT_NE(fast, nullptr);
  ASSERT_NE(slow, nullptr);
  ui::pump_pending();
  // Two tabs: each marker of the fast walk, Components > All.
  for (const char* marker : {"RKNE", "LKNE"}) {
    SelectRow(FindSeries(fast, marker));
    BarCommand(kAllComponents);
  }
  const std::vector<std::string> before = Tabs(report);
  ASSERT_EQ(before, (std::vector<std::string>{"Fast.c3d:RKNE ", "Fast.c3d:LKNE "}));
  ExpectAxesCoverCurves(report, {ValueSpanOf(kFastKnee), ValueSpanOf(kFastOther)},
                        "before the swap");

  // Mark Node on the fast walk, Swap with marked on the slow one: the question names the
  // marker the slow walk lacks.
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), fast));
  BarCommand(VTreeDialogbar::kCmdMarkNode);
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), slow));
  prompts()
      .expect_message_box()
      .with_text("Slow.c3d has no \"LKNE\".")
      .answer(plat::prompt::kAnswerYes);
  BarCommand(VTreeDialogbar::kCmdSwapWithMarked);
  const std::vector<std::string> swapped = Tabs(report);
  EXPECT_EQ(swapped, (std::vector<std::string>{"Slow.c3d:RKNE ", "none "}));
  const std::vector<std::pair<double, double>> slow_values = {ValueSpanOf(kSlowKnee), {1.0, 0.0}};
  ExpectAxesCoverCurves(report, slow_values, "after the swap");

  // Edit > Undo takes the swap back, Edit > Redo makes it again.
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  EXPECT_EQ(Tabs(report), before);
  ExpectAxesCoverCurves(report, {ValueSpanOf(kFastKnee), ValueSpanOf(kFastOther)}, "after Undo");
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandRedo));
  EXPECT_EQ(Tabs(report), swapped);

  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Tabs(report), swapped) << "korvath";
  ExpectAxesCoverCurves(report, slow_values, "korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  EXPECT_EQ(Tabs(ActiveReport()), swapped) << "valdrinviewer";
  ExpectAxesCoverCurves(ActiveReport(), slow_values, "valdrinviewer");
}

}  // namespace
