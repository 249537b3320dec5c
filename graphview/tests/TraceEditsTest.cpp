// A clinician's work on the curves of a graph pane in the running authoring program: trials come
// through Data > Import File, graphs from the data bar's row menu, and every edit through the
// pane's menus, the mouse and the keys; what the pane then draws is read from its picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionWolteringFilter.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/VVisualTraceLabel.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "graphview/VViewTimebar.h"
#include "graphview/tests/GraphPaneChoice.h"
#include "graphview/tests/LeftSideWalk.h"
#include "platform/fw/Application.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/PrefsStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace trace_edits_test {
namespace {

namespace ui = plat::ui;

template <typename T>
std::vector<T*> All(VVisual* visual) {
  return shell::testing::AllVisuals<T>(visual);
}

using graphview_test::Extremes;

class TraceEditsTest : public ReportAppFixture {
 protected:
  // The heel's height (mm) at the time (s): a rise and fall each second, a little higher each
  // time.
  static float HeelHeight(float t) {
    return 60.0f + (40.0f + 10.0f * t) * std::sin(6.2831853f * t);
  }

  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
    // The curves' colours come round in turn for the whole process: each test starts them as a
    // program just started does, whatever graphs the tests before it made (a curve drawn in
    // black is not told from the pane's black lines by its colour).
    VDataTimeSeries::ResetTraceColours();
  }

  // A walk of four seconds at 50 frames a second: a heel marker (HeelHeight), and the left
  // side's context with two gait cycles (foot strikes at 0, 2 and 4 s, foot offs at 1.2 and
  // 3.2 s), with the first of them alone, or with a foot strike at 1 s alone (no cycle).
  std::string WriteWalk(const std::string& name, int cycles) {
    std::vector<graphview_test::WalkEvent> events;
    if (cycles == 0) events = {{"Foot Strike", 1, 1.0f}};
    if (cycles >= 1)
      events = {{"Foot Strike", 1, 0.0f}, {"Foot Off", 2, 1.2f}, {"Foot Strike", 1, 2.0f}};
    if (cycles >= 2) {
      events.push_back({"Foot Off", 2, 3.2f});
      events.push_back({"Foot Strike", 1, 4.0f});
    }
    return home().write_file("trials/" + name + ".c3d",
                             graphview_test::LeftSideWalk(events, HeelHeight));
  }

  // The walk (WriteWalk) imported through Data > Import File and its heel's height drawn from
  // the row's Components > 3: the report's graph pane, or null.
  VViewGraph* HeelGraph(VValdrinViewerDoc& report, const std::string& name, int cycles) {
    VTreeNode* trial = ImportTrialAt(WriteWalk(name, cycles));
    VDataTimeSeries* heel = trial ? shell::testing::FindSeries(trial, "LHEE") : nullptr;
    return heel ? GraphFromRows(report, {heel}, resources::ids::kMenuComponent3) : nullptr;
  }

  // The rows of the series selected in the data bar and the command chosen from the menu a right
  // click on them opens: the report's graph pane, shown and drawn, or null.
  VViewGraph* GraphFromRows(VValdrinViewerDoc& report, const std::vector<VData*>& rows,
                            uint32_t command,
                            std::source_location where = std::source_location::current()) {
    VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
    if (bar == nullptr || !shell::testing::SelectBarRows(Input(), *bar, rows, where) ||
        !shell::testing::ChooseFromShortcutMenu(Input(), prompts(), plat::kNullHandle,
                                                bar->GetValueList()->handle(), command, where)) {
      return nullptr;
    }
    ui::pump_pending();
    VViewGraph* view = nullptr;
    for (plat::fw::View* pane : report.views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(pane)) view = graph;
    }
    if (view == nullptr) return nullptr;
    ShowUpwards(view->handle());
    ui::pump_pending();
    ui::update_window(view->handle());
    return view;
  }

  std::shared_ptr<plat::gfx::Bitmap> Picture(VViewGraph& view, const std::string& name) {
    ui::update_window(view.handle());
    auto picture = ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES"))
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    return picture;
  }

  // A right click on the trace's curve where it shows, and the command chosen in the menu that
  // opens.
  void ChooseOnCurve(VViewGraph& view, VVisualGraphTrace& trace, uint32_t id,
                     std::source_location where = std::source_location::current()) {
    const std::optional<plat::Point> at = graph_pane::SeenOnCurve(view, trace);
    ASSERT_TRUE(at.has_value()) << "the curve does not show";
    graph_pane::ChooseAt(Input(), prompts(), view, *at, id, where);
  }

  void ChooseFromPaneMenu(VViewGraph& view, uint32_t id,
                          std::source_location where = std::source_location::current()) {
    graph_pane::ChooseFromPaneMenu(Input(), prompts(), app_->GetMainFrame()->handle(), view, id,
                                   where);
  }

  // The source graph's tab in the selection bar dragged onto the target's, as the bar last drew
  // them.
  void DragTabOnto(VViewGraph& view, const VVisualGraphCache& source,
                   const VVisualGraphCache& target) {
    Picture(view, "tabs");
    VVisualSelectionBar* bar = view.GetSelectionBar();
    ASSERT_NE(bar, nullptr);
    const std::vector<std::string>& names = bar->GetNames();
    ASSERT_EQ(names.size(), bar->GetTabRects().size());
    const auto tab_of = [&](const VVisualGraphCache& graph) {
      const auto at = std::find(names.begin(), names.end(), graph.GetName());
      return at == names.end() ? plat::Rect{}
                               : bar->GetTabRects()[static_cast<size_t>(at - names.begin())];
    };
    const plat::Rect from = tab_of(source);
    const plat::Rect onto = tab_of(target);
    ASSERT_FALSE(from.is_empty() || onto.is_empty()) << "a tab is not drawn";
    Input().drag(view.handle(), from.center(), onto.center(), 8);
    ui::pump_pending();
  }

  // The ruler of the pane along the time (horizontal) or the values.
  static VVisualRuler* Ruler(VViewGraph& view, bool horizontal) {
    for (VVisualRuler* ruler : All<VVisualRuler>(view.GetRoot())) {
      if (ruler->IsHorizontal() == horizontal && !ruler->GetLastDrawn().is_empty()) return ruler;
    }
    return nullptr;
  }

  // The report's time bar shown, with the clock's red mark dragged along its ruler to the time.
  void DragClockTo(VValdrinViewerDoc& report, double seconds) {
    VTimeDialogBar* bar = app_->GetMainFrame()->GetTimeDialogBar();
    ASSERT_NE(bar, nullptr);
    VViewTimebar* line = bar->GetTimebarView();
    ASSERT_TRUE(line != nullptr && line->has_window());
    ShowUpwards(line->handle());
    ui::update_window(line->handle());
    VVisualBitmapCursor* now = line->GetCurrentTimeMarker();
    ASSERT_NE(now, nullptr);
    const plat::Rect red = now->GetDrawnRect();
    ASSERT_FALSE(red.is_empty());
    const plat::Point from{(red.left + red.right) / 2, (red.top + red.bottom) / 2};
    Input().drag(line->handle(), from, {now->ValueToPixel(seconds), from.y});
    ui::pump_pending();
    ASSERT_NEAR(report.GetTimeManager()->GetCurrentTime().AsDouble(), seconds, 0.05);
  }
};

// A graph of the heel's height dragged by its tab onto the tab of a graph of the foot's height:
// the graph that takes it shows both curves whole, its value axis reaching from the lowest sample
// of either to the highest, without "Full Range" first.
TEST_F(TraceEditsTest, GraphsMergedByTheirTabsShowEveryCurveWhole) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial("c3d/Eb015pi.c3d");
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* foot = shell::testing::FindSeries(trial, "RFT1");
  VDataTimeSeries* thigh = shell::testing::FindSeries(trial, "RTH1");
  ASSERT_TRUE(foot != nullptr && thigh != nullptr);
  VViewGraph* view = GraphFromRows(*report, {foot}, resources::ids::kMenuComponent3);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(GraphFromRows(*report, {thigh}, resources::ids::kMenuComponent3), view);
  std::vector<VVisualGraphCache*> graphs = All<VVisualGraphCache>(view->GetRoot());
  ASSERT_EQ(graphs.size(), 2u) << "a graph for each";
  Picture(*view, "merge-before");

  // Both ranges apart: the thigh's curve lies above the foot's graph.
  std::vector<VVisualGraphTrace*> traces = All<VVisualGraphTrace>(view->GetRoot());
  ASSERT_EQ(traces.size(), 2u);
  const auto [foot_low, foot_high] = Extremes(traces[0]->GetSamples().GetValues());
  const auto [thigh_low, thigh_high] = Extremes(traces[1]->GetSamples().GetValues());
  ASSERT_GT(thigh_high, foot_high) << "the curves lie apart";

  // The thigh's tab dragged onto the foot's.
  VVisualGraphCache* target = traces[0]->GetParentVisual() == graphs[0] ? graphs[0] : graphs[1];
  VVisualGraphCache* source = target == graphs[0] ? graphs[1] : graphs[0];
  DragTabOnto(*view, *source, *target);
  graphs = All<VVisualGraphCache>(view->GetRoot());
  ASSERT_EQ(graphs.size(), 1u) << "the graphs are merged";
  ASSERT_EQ(graphs[0]->GetChildCount(), 2);
  Picture(*view, "merge-after");

  // The value axis the pane shows, and each curve's, reach over both curves.
  VVisualRuler* values = Ruler(*view, false);
  ASSERT_NE(values, nullptr);
  const VRange& axis = values->GetRange();
  EXPECT_LE(axis.GetMinimum(), std::min(foot_low, thigh_low));
  EXPECT_GE(axis.GetMaximum(), std::max(foot_high, thigh_high));
  for (VVisualGraphTrace* trace : All<VVisualGraphTrace>(view->GetRoot())) {
    SCOPED_TRACE(trace->GetName());
    const auto [low, high] = Extremes(trace->GetSamples().GetValues());
    EXPECT_LE(trace->GetValueAxis().GetMinimum(), low);
    EXPECT_GE(trace->GetValueAxis().GetMaximum(), high);
    EXPECT_TRUE(graph_pane::SeenOnCurve(*view, *trace).has_value());
  }
}

// Trace > Remove takes the curve away, and with it its graph when it was the graph's last;
// Edit > Undo brings both back as they were, the curve drawn again.
TEST_F(TraceEditsTest, ARemovedCurveComesBackWithUndo) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial("c3d/Eb015pi.c3d");
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* right = shell::testing::FindSeries(trial, "RFT1");
  VDataTimeSeries* left = shell::testing::FindSeries(trial, "LFT1");
  ASSERT_TRUE(right != nullptr && left != nullptr);
  VViewGraph* view = GraphFromRows(*report, {right, left}, resources::ids::kMenuComponent3);
  ASSERT_NE(view, nullptr);
  const auto shown = [&] {
    std::vector<VData*> data;
    for (VVisualGraphTrace* trace : All<VVisualGraphTrace>(view->GetRoot()))
      data.push_back(trace->GetData());
    std::sort(data.begin(), data.end());
    return data;
  };
  const auto curve_of = [&](VData* data) -> VVisualGraphTrace* {
    for (VVisualGraphTrace* trace : All<VVisualGraphTrace>(view->GetRoot())) {
      if (trace->GetData() == data) return trace;
    }
    return nullptr;
  };
  std::vector<VData*> both{right, left};
  std::sort(both.begin(), both.end());
  ASSERT_EQ(shown(), both);
  const uint32_t colour = curve_of(right)->GetColour();
  Picture(*view, "remove-before");

  // One of the two curves: the graph keeps the other; Undo brings it back in its colour.
  ChooseOnCurve(*view, *curve_of(right), VVisualGraphTrace::kCommandRemove);
  ASSERT_EQ(shown(), std::vector<VData*>{left});
  Picture(*view, "remove-one");
  ASSERT_TRUE(Choose(VViewGraph::kCommandUndo));
  ASSERT_EQ(shown(), both) << "the removed curve is not back";
  EXPECT_EQ(curve_of(right)->GetColour(), colour);
  Picture(*view, "remove-one-undone");
  EXPECT_TRUE(graph_pane::SeenOnCurve(*view, *curve_of(right)).has_value()) << "not drawn";

  // Both, one after the other: the graph goes with the last; Undo brings the graph back with
  // its last curve.
  ChooseOnCurve(*view, *curve_of(left), VVisualGraphTrace::kCommandRemove);
  ChooseOnCurve(*view, *curve_of(right), VVisualGraphTrace::kCommandRemove);
  ASSERT_TRUE(shown().empty());
  Picture(*view, "remove-all");
  ASSERT_TRUE(Choose(VViewGraph::kCommandUndo));
  ASSERT_EQ(shown(), std::vector<VData*>{right});
  Picture(*view, "remove-all-undone");
  EXPECT_TRUE(graph_pane::SeenOnCurve(*view, *curve_of(right)).has_value()) << "not drawn";
}

// "Apply filter twice" on filtered curves, then "Phase Plot" of the two: the plot's points are
// the curves' own values, filtered twice as they are.
TEST_F(TraceEditsTest, APhasePlotOfCurvesFilteredTwiceIsFilteredTwice) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial("c3d/Eb015pi.c3d");
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* right = shell::testing::FindSeries(trial, "RFT1");
  VDataTimeSeries* left = shell::testing::FindSeries(trial, "LFT1");
  ASSERT_TRUE(right != nullptr && left != nullptr);
  // "Filtered Velocity" of the height (z) of both feet, a graph each, merged into one by their
  // tabs; the filter smooths to the preferences' mean squared error, here a heavy one (a noise
  // variance of 200 square millimetres), so that a second pass shows in the curve.
  VPreferences::Instance().use_gcv_filter = 0;
  VPreferences::Instance().mse_parameter = 200000;
  constexpr uint32_t kFilteredVelocityZ = 33099;
  VViewGraph* view = GraphFromRows(*report, {right, left}, kFilteredVelocityZ);
  ASSERT_NE(view, nullptr);
  std::vector<VVisualGraphCache*> graphs = All<VVisualGraphCache>(view->GetRoot());
  ASSERT_EQ(graphs.size(), 2u);
  DragTabOnto(*view, *graphs[1], *graphs[0]);
  std::vector<VVisualGraphTrace*> traces = All<VVisualGraphTrace>(view->GetRoot());
  ASSERT_EQ(traces.size(), 2u);
  ASSERT_EQ(traces[0]->GetParentVisual(), traces[1]->GetParentVisual()) << "in one graph";
  for (VVisualGraphTrace* trace : traces) {
    const auto* filter = dynamic_cast<const VDataFunctionWolteringFilter*>(trace->GetFunction());
    ASSERT_NE(filter, nullptr) << trace->GetName();
  }
  const std::vector<double> once = traces[0]->GetSamples().GetValues();
  Picture(*view, "twice-once");

  // Each curve selected alone (a click on it) and "Apply filter twice" chosen on it; curves made
  // by one command share their filter, and one choice sets it for both.
  for (VVisualGraphTrace* trace : traces) {
    const std::optional<plat::Point> at = graph_pane::SeenOnCurve(*view, *trace);
    ASSERT_TRUE(at.has_value());
    Input().click(view->handle(), *at);
    ui::pump_pending();
    const auto* filter = dynamic_cast<const VDataFunctionWolteringFilter*>(trace->GetFunction());
    if (filter->GetApplyTwice()) continue;  // one filter the two curves share
    ChooseOnCurve(*view, *trace, VVisualGraphTrace::kCommandFilterTwice);
    ASSERT_TRUE(filter->GetApplyTwice()) << trace->GetName();
  }
  const std::vector<double>& twice_x = traces[0]->GetSamples().GetValues();
  const std::vector<double>& twice_y = traces[1]->GetSamples().GetValues();
  double largest = 0.0;
  for (size_t i = 0; i < once.size() && i < twice_x.size(); ++i) {
    if (!std::isnan(once[i]) && !std::isnan(twice_x[i]))
      largest = std::max(largest, std::fabs(once[i] - twice_x[i]));
  }
  const auto [low, high] = Extremes(once);
  ASSERT_GT(largest, (high - low) * 0.01) << "filtering twice changes the curve";
  Picture(*view, "twice-curves");

  // Both selected ("Select All") and plotted from the menu on a curve.
  ChooseFromPaneMenu(*view, VViewGraph::kCommandSelectAll);
  ChooseOnCurve(*view, *traces[0], VViewGraph::kCommandPhasePlot);
  std::vector<VVisualPolarTrace*> plots = All<VVisualPolarTrace>(view->GetRoot());
  ASSERT_EQ(plots.size(), 1u);
  Picture(*view, "twice-plot");
  const std::vector<double>& xs = plots[0]->GetXSamples();
  const std::vector<double>& ys = plots[0]->GetYSamples();
  ASSERT_EQ(xs.size(), twice_x.size());
  ASSERT_EQ(ys.size(), twice_y.size());
  size_t compared = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    if (std::isnan(twice_x[i]) || std::isnan(twice_y[i])) continue;
    ASSERT_NEAR(xs[i], twice_x[i], 1e-9) << "frame " << i;
    ASSERT_NEAR(ys[i], twice_y[i], 1e-9) << "frame " << i;
    ++compared;
  }
  EXPECT_GT(compared, xs.size() / 2);
}

// A numeric label added to a curve of a graph normalised to the gait cycle, while the clock
// stands an eighth into the first cycle, reads 12.5 (percent of the cycle), as the axis under it
// does, not the trial's 0.25 s.
TEST_F(TraceEditsTest, ANumericLabelOnANormalisedGraphReadsThePercentOfTheCycle) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VViewGraph* view = HeelGraph(*report, "Strikes", 2);
  ASSERT_NE(view, nullptr);
  std::vector<VVisualGraphTrace*> traces = All<VVisualGraphTrace>(view->GetRoot());
  ASSERT_EQ(traces.size(), 1u);
  VVisualGraphTrace& trace = *traces[0];
  ASSERT_NE(trace.GetContext(), nullptr);
  VVisualRuler* time = Ruler(*view, true);
  ASSERT_NE(time, nullptr);
  ASSERT_EQ(time->GetRange().GetUnit(), VUnitManager::Instance().GetPercentUnit())
      << "the graph is normalised";

  DragClockTo(*report, 0.25);
  const double now = report->GetTimeManager()->GetCurrentTime().AsDouble();
  Picture(*view, "label-clock");
  ChooseOnCurve(*view, trace, VVisualGraphTrace::kCommandAddNumericLabel);
  Picture(*view, "label-added");
  std::vector<VVisualTraceLabel*> labels = All<VVisualTraceLabel>(view->GetRoot());
  ASSERT_EQ(labels.size(), 1u);
  VVisualTraceLabel& label = *labels[0];
  ASSERT_FALSE(label.GetDrawnTextRect().is_empty()) << "the label is not drawn";
  const std::string& text = label.GetText();
  const size_t comma = text.find(", ");
  ASSERT_NE(comma, std::string::npos) << text;
  // The clock in the first cycle, from 0 to 2 s; the value the heel's height then.
  EXPECT_NEAR(std::stod(text.substr(0, comma)), now / 2.0 * 100.0, 0.01) << text;
  EXPECT_NEAR(std::stod(text.substr(comma + 2)), HeelHeight(static_cast<float>(now)), 0.5) << text;
}

// A trial whose side has no gait cycle yet (its context holds one foot strike): its curve, on a
// graph normalised to the gait cycle, shows over the whole trial as a curve without a context
// does, not an empty graph.
TEST_F(TraceEditsTest, ACurveWithoutCyclesShowsOnANormalisedGraph) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VViewGraph* view = HeelGraph(*report, "OneStrike", 0);
  ASSERT_NE(view, nullptr);
  std::vector<VVisualGraphTrace*> traces = All<VVisualGraphTrace>(view->GetRoot());
  ASSERT_EQ(traces.size(), 1u);
  VVisualGraphTrace& trace = *traces[0];
  ASSERT_NE(trace.GetContext(), nullptr) << "the trial's side is the curve's context";
  VVisualRuler* time = Ruler(*view, true);
  ASSERT_NE(time, nullptr);
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  if (time->GetRange().GetUnit() != percent) {
    ChooseFromPaneMenu(*view, VViewGraph::kCommandNormalizeGraph);
  }
  Picture(*view, "no-cycles");
  ASSERT_EQ(time->GetRange().GetUnit(), percent) << "the graph is normalised";
  EXPECT_TRUE(graph_pane::SeenOnCurve(*view, trace).has_value()) << "the curve does not show";
  const VRange& window = trace.GetWindow();
  EXPECT_NEAR(window.GetMinimum(), trace.GetTimeRange().GetMinimum(), 1e-9);
  EXPECT_NEAR(window.GetMaximum(), trace.GetTimeRange().GetMaximum(), 1e-9);
}

// "Average Traces" on the heel's curve: unselected, with "Show Avg Line" off, the average of two
// cycles shows the band of their standard deviation, and the average of one cycle, whose band has
// no width, its mean; the graph never goes blank.
TEST_F(TraceEditsTest, AnAverageShowsUnselected) {
  struct Case {
    int cycles;
    bool band;  // the band shows, else the mean
  };
  for (const Case c : {Case{2, true}, Case{1, false}}) {
    SCOPED_TRACE(std::to_string(c.cycles) + " cycles");
    const std::string name = "Average" + std::to_string(c.cycles);
    VValdrinViewerDoc* report = NewReport(name);
    ASSERT_NE(report, nullptr);
    VViewGraph* view = HeelGraph(*report, name, c.cycles);
    ASSERT_NE(view, nullptr);
    std::vector<VVisualGraphTrace*> traces = All<VVisualGraphTrace>(view->GetRoot());
    ASSERT_EQ(traces.size(), 1u);
    VVisualGraphTrace& trace = *traces[0];
    ChooseFromPaneMenu(*view, VViewGraph::kCommandAverageTraces);
    ASSERT_EQ(trace.GetDisplayMode(), VVisualGraphTrace::kModeAverage);
    ASSERT_EQ(trace.GetSelected(), 0);
    ASSERT_FALSE(trace.GetShowAverageLine());
    const auto picture = Picture(*view, name);
    const plat::Rect area = trace.GetRect();
    // The columns of the plot that show the colour somewhere: a curve across the cycle shows in
    // nearly all of them, an event's line in one.
    const auto columns = [&](uint32_t colour) {
      int n = 0;
      for (int32_t x = std::max(area.left, 0); x < std::min(area.right, picture->width()); ++x) {
        for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, picture->height()); ++y) {
          if ((picture->pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) {
            ++n;
            break;
          }
        }
      }
      return n;
    };
    const uint32_t shown = c.band ? trace.GetShadeColour() : trace.GetPenColour();
    EXPECT_GT(columns(shown), area.width() * 3 / 4) << (c.band ? "no band" : "no mean");
    report->OnCloseDocument();
    ui::pump_pending();
  }
}

// The time cursor of a graph pane stands at the clock's time whenever the pane is drawn: after
// graphs merged by their tabs, after Edit > Undo (also of a step whose layout was kept before the
// clock moved) and in the report saved and opened again, not only once the clock moves. On a
// graph of seconds it is one grey line; on a graph normalised to the gait cycle, with the side's
// context on the time bar, a line in the cycle's colour at the clock's percent of the cycle.
TEST_F(TraceEditsTest, TheTimeCursorStaysAtTheClocksTimeThroughAMergeAnUndoAndAReopen) {
  struct Case {
    bool normalised;  // the heel's walk (WriteWalk), else the trial named
    const char* trial;
    const char* first;
    const char* second;
    uint32_t second_component;
    double clock;  // where the clock is taken (s)
  };
  // Eb015pi: 450 frames at 50 Hz. The heel's walk: its first cycle from 0 to 2 s.
  const Case cases[] = {
      {false, "c3d/Eb015pi.c3d", "RFT1", "RTH1", resources::ids::kMenuComponent3, 3.0},
      {true, "", "LHEE", "LHEE", resources::ids::kMenuComponent1, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normalised ? "normalised" : "seconds");
    const std::string name = c.normalised ? "Cycle" : "Seconds";
    VValdrinViewerDoc* report = NewReport(name);
    ASSERT_NE(report, nullptr);
    // Two graphs of the trial's marker (its height, then a second component or marker).
    VTreeNode* trial = c.normalised ? ImportTrialAt(WriteWalk(name, 2)) : ImportTrial(c.trial);
    ASSERT_NE(trial, nullptr);
    VDataTimeSeries* first = shell::testing::FindSeries(trial, c.first);
    VDataTimeSeries* second = shell::testing::FindSeries(trial, c.second);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    VViewGraph* view = GraphFromRows(*report, {first}, resources::ids::kMenuComponent3);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(GraphFromRows(*report, {second}, c.second_component), view);
    if (c.normalised) {
      ASSERT_EQ(Ruler(*view, true)->GetRange().GetUnit(),
                VUnitManager::Instance().GetPercentUnit());
      // The side's context on the time bar: "Show Context Events" of its folder in the data bar.
      VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
      ASSERT_NE(bar, nullptr);
      VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
      ASSERT_TRUE(events != nullptr && events->GetChildCount() == 1);
      ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *bar, events->GetChild(0)));
      shell::testing::ChooseOnBarSelection(Input(), prompts(), *bar,
                                           VEventContext::kCommandShowContextEvents);
    }
    DragClockTo(*report, c.clock);
    const double now = report->GetTimeManager()->GetCurrentTime().AsDouble();
    // Where the cursor stands on the time axis: the time, or its percent of the first cycle.
    const double x_value = c.normalised ? now / 2.0 * 100.0 : now;

    // The columns near the cursor's place where the pane's picture shows a line down most of the
    // plot's height (no curve or axis runs so).
    const auto line_columns = [&](VViewGraph& pane, const std::string& picture_name) {
      const auto picture = Picture(pane, picture_name);
      VVisualRuler* time = Ruler(pane, true);
      VVisualRuler* values = Ruler(pane, false);
      std::vector<int32_t> columns;
      if (time == nullptr || values == nullptr) return columns;
      const plat::Rect rows = values->GetLastDrawn();
      const uint32_t background = pane.GetBackgroundColour() & 0xFFFFFFu;
      const int32_t at = time->PixelOf(x_value);
      for (int32_t x = at - 2; x <= at + 2; ++x) {
        int lit = 0;
        for (int32_t y = std::max(rows.top, 0); y < std::min(rows.bottom, picture->height()); ++y)
          lit += (picture->pixel(x, y) & 0xFFFFFFu) != background;
        if (lit > rows.height() / 2) columns.push_back(x);
      }
      return columns;
    };
    EXPECT_EQ(line_columns(*view, name + "-cursor").size(), 1u) << "no cursor at the time";

    // The second graph merged into the first by its tab.
    std::vector<VVisualGraphCache*> graphs = All<VVisualGraphCache>(view->GetRoot());
    ASSERT_EQ(graphs.size(), 2u);
    DragTabOnto(*view, *graphs[1], *graphs[0]);
    ASSERT_EQ(All<VVisualGraphCache>(view->GetRoot()).size(), 1u) << "the graphs are merged";
    EXPECT_EQ(line_columns(*view, name + "-cursor-merged").size(), 1u) << "gone after the merge";

    // Edit > Undo: the two graphs are back, the cursor where it stood.
    ASSERT_TRUE(Choose(VViewGraph::kCommandUndo));
    ASSERT_EQ(All<VVisualGraphCache>(view->GetRoot()).size(), 2u) << "the merge is not undone";
    EXPECT_EQ(line_columns(*view, name + "-cursor-undone").size(), 1u) << "gone after Undo";
    // Undo again: the second graph goes, with the layout of a time before the clock moved.
    ASSERT_TRUE(Choose(VViewGraph::kCommandUndo));
    ASSERT_EQ(All<VVisualGraphCache>(view->GetRoot()).size(), 1u) << "the graph is not undone";
    EXPECT_EQ(line_columns(*view, name + "-cursor-undone-twice").size(), 1u)
        << "gone after the second Undo";

    // Saved, closed and opened again: the clock keeps its time, the cursor its place.
    const std::string folder = report->GetReportFolder();
    ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
    ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
    report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    VViewGraph* reopened = nullptr;
    for (plat::fw::View* pane : report->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(pane)) reopened = graph;
    }
    ASSERT_NE(reopened, nullptr);
    ShowUpwards(reopened->handle());
    ui::pump_pending();
    ASSERT_NEAR(report->GetTimeManager()->GetCurrentTime().AsDouble(), now, 1e-9);
    EXPECT_EQ(line_columns(*reopened, name + "-cursor-reopened").size(), 1u)
        << "gone after the reopen";
    ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  }
}

}  // namespace
}  // namespace trace_edits_test
