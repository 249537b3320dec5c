// "Phase Plot" in the running authoring program: a C3D trial imported, two of its markers shown
// as traces of a graph pane, both selected and plotted one against the other. The plot is a tab
// of its own with its curve; the tabs that were there keep their axes, and the traces it was made
// from stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionCalcAngle.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/VVisualAxis.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/VVisualTraceLabel.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "graphview/tests/CyclesAtShares.h"
#include "graphview/tests/GraphPaneChoice.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace phase_plot_test {

// The first visual of the kind below the visual (depth first).
template <typename T>
T* First(VVisual* visual) {
  if (auto* found = dynamic_cast<T*>(visual)) return found;
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) {
    if (T* found = First<T>(visual->ChildAt(i))) return found;
  }
  return nullptr;
}

// Every visual of the kind below the visual, in tree order.
template <typename T>
void All(VVisual* visual, std::vector<T*>& out) {
  if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) All<T>(visual->ChildAt(i), out);
}

VVisual* WithCode(VVisual* visual, const std::string& code) {
  if (visual->GetClassCode() == code) return visual;
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) {
    if (VVisual* found = WithCode(visual->ChildAt(i), code)) return found;
  }
  return nullptr;
}

class PhasePlotTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
  }
  void TearDown() override {
    if (document_) document_->OnCloseDocument();
    document_ = nullptr;
    owned_document_.reset();
    ReportAppFixture::TearDown();
  }

  std::string Folder() const { return home().path() + "/reports/" + report_; }

  // An empty report opened in a frame that shows a graph pane, with the trial imported and the
  // heights (z) of its two foot markers ready to be shown.
  VViewGraph* OpenReportWithTrial() {
    {
      VValdrinViewerDoc empty;
      EXPECT_TRUE(empty.OnSaveDocument(Folder()));
    }
    RemoveOpenReportFolder(Folder());
    owned_document_ = std::make_unique<VValdrinViewerDoc>();
    document_ = owned_document_.get();
    VMainFrame& main = *app_->GetMainFrame();
    auto* frame = static_cast<VPanedWndFrame*>(main.add_child(std::make_unique<VPanedWndFrame>()));
    plat::fw::CreateContext context{document_, &GraphViewClass(), nullptr};
    EXPECT_TRUE(frame->load_child(main, 0, &context));
    EXPECT_TRUE(document_->OnOpenDocument(Folder()));
    ShowUpwards(frame->handle());
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    EXPECT_TRUE(made != nullptr && frame->AddView(made));
    trial_ = app_->GetFileManager()->ImportFile(plat::testkit::test_data_path("c3d/Eb015pi.c3d"),
                                                {}, false);
    EXPECT_NE(trial_, nullptr);
    if (!trial_) return nullptr;
    right_ = shell::testing::FindSeries(trial_, "RFT1");
    left_ = shell::testing::FindSeries(trial_, "LFT1");
    EXPECT_NE(right_, nullptr);
    EXPECT_NE(left_, nullptr);
    return Shown();
  }

  VViewGraph* Shown() {
    for (plat::fw::View* view : document_->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) {
        ShowUpwards(graph->handle());
        return graph;
      }
    }
    return nullptr;
  }

  // Shows the series as a trace of the pane as the data bar does, through its z component.
  void Drop(VViewGraph& view, VDataTimeSeries* series) {
    series->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
    view.DropData(series);
  }

  // One gait cycle with a foot off in each of the trial's contexts.
  void AddCycles() {
    ASSERT_TRUE(graphview_test::AddCyclesAtShares(trial_, right_->GetRange(),
                                                  {{VDataEventInstant::kFootContact, 0.1},
                                                   {VDataEventInstant::kFootOff, 0.5},
                                                   {VDataEventInstant::kFootContact, 0.95}}));
  }

  std::shared_ptr<plat::gfx::Bitmap> Picture(VViewGraph& view, const std::string& name) {
    plat::ui::update_window(view.handle());
    auto picture = plat::ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES"))
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    return picture;
  }

  // The command chosen from the pane's "Graph View" pop-up of the menu bar.
  void ChooseFromPaneMenu(VViewGraph& view, uint32_t id,
                          std::source_location where = std::source_location::current()) {
    graph_pane::ChooseFromPaneMenu(Input(), prompts(), app_->GetMainFrame()->handle(), view, id,
                                   where);
  }
  // The pane's "Graph View" pop-up as it drops.
  plat::menu::MenuSnapshot PaneMenu(VViewGraph& view,
                                    std::source_location where = std::source_location::current()) {
    return graph_pane::PaneMenu(Input(), prompts(), app_->GetMainFrame()->handle(), view, where);
  }
  // A right click on the trace's curve where it shows, and the command chosen in the menu that
  // opens.
  void ChooseOnCurve(VViewGraph& view, VVisualGraphTrace& trace, uint32_t id,
                     std::source_location where = std::source_location::current()) {
    const std::optional<plat::Point> at = graph_pane::SeenOnCurve(view, trace);
    ASSERT_TRUE(at.has_value()) << "the curve does not show";
    graph_pane::ChooseAt(Input(), prompts(), view, *at, id, where);
  }
  // A right click in the middle of the ruler as last drawn, and the command chosen in the menu
  // that opens.
  void ChooseOnRuler(VViewGraph& view, VVisualRuler& ruler, uint32_t id,
                     std::source_location where = std::source_location::current()) {
    plat::ui::update_window(view.handle());
    const plat::Rect drawn = ruler.GetLastDrawn();
    ASSERT_FALSE(drawn.is_empty()) << "the ruler is not drawn";
    graph_pane::ChooseAt(Input(), prompts(), view, drawn.center(), id, where);
  }
  // Select All from the pane's menu, then "Phase Plot" from the menu a right click on the first
  // selected curve opens.
  void PlotTheSelection(VViewGraph& view,
                        std::source_location where = std::source_location::current()) {
    ChooseFromPaneMenu(view, VViewGraph::kCommandSelectAll, where);
    std::vector<VVisualGraphTrace*> traces;
    All<VVisualGraphTrace>(view.GetRoot(), traces);
    ASSERT_FALSE(traces.empty());
    ChooseOnCurve(view, *traces[0], VViewGraph::kCommandPhasePlot, where);
  }

  // Shows the graph's tab by a click on it, as the selection bar last drew it.
  void ShowTab(VViewGraph& view, const std::string& name) {
    Picture(view, "tab-before");
    VVisualSelectionBar* bar = view.GetSelectionBar();
    const std::vector<std::string>& names = bar->GetNames();
    const auto found = std::find(names.begin(), names.end(), name);
    ASSERT_NE(found, names.end()) << "no tab " << name;
    const auto index = static_cast<size_t>(found - names.begin());
    ASSERT_LT(index, bar->GetTabRects().size());
    const plat::Rect tab = bar->GetTabRects()[index];
    ASSERT_FALSE(tab.is_empty()) << "the tab " << name << " is not drawn";
    Input().click(view.handle(), tab.center());
    plat::ui::pump_pending();
    Picture(view, "tab");
  }

  static VVisualRuler* Ruler(VViewGraph& view, const std::string& code) {
    return dynamic_cast<VVisualRuler*>(WithCode(view.GetRoot(), code));
  }

  // Pixels of the colour inside the rectangle.
  static int Count(const plat::gfx::Bitmap& picture, const plat::Rect& area, uint32_t colour) {
    int n = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x) n += picture.pixel(x, y) == colour;
    return n;
  }

  std::unique_ptr<VValdrinViewerDoc> owned_document_;
  VValdrinViewerDoc* document_ = nullptr;
  std::string report_ = "Walk";
  VTreeNode* trial_ = nullptr;
  VDataTimeSeries* right_ = nullptr;
  VDataTimeSeries* left_ = nullptr;
};

// What a tab of the pane shows: both axes and, for each trace of its graph, how it shows its
// data.
struct STabState {
  VRange time;
  VRange value;
  std::vector<int32_t> modes;
  std::vector<VRange> value_axes;
};

void ExpectSameRange(const VRange& before, const VRange& after, const std::string& what) {
  ASSERT_EQ(after.GetUnit() != nullptr, before.GetUnit() != nullptr) << what;
  if (before.GetUnit()) {
    EXPECT_EQ(after.GetUnit()->GetSymbol(), before.GetUnit()->GetSymbol()) << what;
  }
  EXPECT_NEAR(after.GetMinimum(), before.GetMinimum(), 1e-9) << what;
  EXPECT_NEAR(after.GetMaximum(), before.GetMaximum(), 1e-9) << what;
}

class PhasePlotTabsTest : public PhasePlotTest {
 protected:
  STabState TabState(VViewGraph& view, const std::string& tab) {
    ShowTab(view, tab);
    STabState state;
    state.time = Ruler(view, "GRL")->GetRange();
    state.value = Ruler(view, "RUL")->GetRange();
    const std::string name = tab;
    auto* graph = dynamic_cast<VVisualGraphCache*>(view.GetRoot()->FindByName(&name));
    EXPECT_NE(graph, nullptr) << tab;
    if (!graph) return state;
    std::vector<VVisualGraphTrace*> traces;
    All<VVisualGraphTrace>(graph, traces);
    for (VVisualGraphTrace* trace : traces) {
      state.modes.push_back(trace->GetDisplayMode());
      state.value_axes.push_back(trace->GetValueAxis());
    }
    return state;
  }

  void ExpectSameTab(const STabState& before, const STabState& after, const std::string& when) {
    ExpectSameRange(before.time, after.time, when + ": time axis");
    ExpectSameRange(before.value, after.value, when + ": value axis");
    EXPECT_EQ(after.modes, before.modes) << when;
    ASSERT_EQ(after.value_axes.size(), before.value_axes.size()) << when;
    for (size_t i = 0; i < before.value_axes.size(); ++i)
      ExpectSameRange(before.value_axes[i], after.value_axes[i], when + ": trace's value axis");
  }
};

// A phase plot of the two selected traces: a tab of its own whose curve is drawn, with or
// without gait cycles, whose axes are its series' values; the tab the traces were on keeps its
// axes and traces, also once the report is saved and opened again.
TEST_F(PhasePlotTabsTest, APhasePlotAddsATabWithItsCurveAndLeavesTheOtherTabAsItWas) {
  for (const bool cycles : {false, true}) {
    SCOPED_TRACE(cycles ? "with cycles" : "without cycles");
    report_ = cycles ? "Cycles" : "Walk";
    VViewGraph* view = OpenReportWithTrial();
    ASSERT_NE(view, nullptr);
    if (cycles) AddCycles();
    Drop(*view, right_);
    Drop(*view, left_);
    Picture(*view, "phase-before");
    ASSERT_EQ(view->GetSelectionBar()->GetNames().size(), 1u);
    const std::string traces_tab = view->GetSelectionBar()->GetNames()[0];
    const STabState before = TabState(*view, traces_tab);
    // Without cycles the traces run over the trial's time, with them over 0 to 100 %.
    EXPECT_EQ(before.time.GetUnit() == VUnitManager::Instance().GetPercentUnit(), cycles);

    PlotTheSelection(*view);
    Picture(*view, "phase-made");
    ASSERT_EQ(view->GetSelectionBar()->GetNames().size(), 2u);
    auto* polar = First<VVisualPolarTrace>(view->GetRoot());
    ASSERT_NE(polar, nullptr);
    EXPECT_EQ(polar->GetXData(), right_);
    EXPECT_EQ(polar->GetYData(), left_);
    polar->SetColour(0x0000FF);
    polar->Invalidate(VVisualArea::kStateContent);

    // The plot's tab shows its own axes: x the first series' values, y the second's, and the
    // curve between them.
    // The current time lies inside the gait cycle.
    const auto move_into_cycle = [&] {
      const VRange span = right_->GetRange();
      document_->GetTimeManager()->SetTime(
          VDouble(span.GetMinimum() + 0.3 * (span.GetMaximum() - span.GetMinimum()),
                  VUnitManager::Instance().FindUnit("s")));
      plat::ui::pump_pending();
    };
    move_into_cycle();
    const auto expect_curve = [&](const std::string& when) {
      auto picture = Picture(*view, "phase-plot");
      EXPECT_FALSE(Ruler(*view, "GRL")->IsShown()) << when;
      EXPECT_TRUE(Ruler(*view, "PRL")->IsShown()) << when;
      EXPECT_GT(Count(*picture, polar->GetLastDrawn(), 0x0000FF), 100) << when;
    };
    expect_curve("made");
    ExpectSameRange(polar->GetXValueRange(), Ruler(*view, "PRL")->GetRange(), "x axis");
    ExpectSameRange(polar->GetYValueRange(), Ruler(*view, "RUL")->GetRange(), "y axis");
    // Full Range on its x axis keeps the curve.
    ChooseOnRuler(*view, *Ruler(*view, "PRL"), VVisualRuler::kCommandFullRange);
    expect_curve("after Full Range");

    ExpectSameTab(before, TabState(*view, traces_tab), "after the plot");

    ASSERT_TRUE(document_->OnSaveDocument(Folder()));
    document_->OnCloseDocument();
    document_ = nullptr;
    owned_document_.reset();
    plat::ui::pump_pending();
    RemoveOpenReportFolder(Folder());
    document_ = OpenReport(Folder());
    ASSERT_NE(document_, nullptr);
    view = Shown();
    ASSERT_NE(view, nullptr);
    Picture(*view, "phase-opened");
    ASSERT_EQ(view->GetSelectionBar()->GetNames().size(), 2u);
    polar = First<VVisualPolarTrace>(view->GetRoot());
    ASSERT_NE(polar, nullptr);
    ASSERT_NE(polar->GetXData(), nullptr);
    ExpectSameTab(before, TabState(*view, traces_tab), "opened again");
    ShowTab(*view, view->GetSelectionBar()->GetNames()[1]);
    right_ = polar->GetXData();
    move_into_cycle();
    polar->SetColour(0x0000FF);
    polar->Invalidate(VVisualArea::kStateContent);
    expect_curve("opened again");

    document_->OnCloseDocument();
    document_ = nullptr;
    owned_document_.reset();
    plat::ui::pump_pending();
  }
}

// The smallest rectangle holding every pixel of the colour: where a curve is drawn.
plat::Rect Extent(const plat::gfx::Bitmap& picture, uint32_t colour) {
  plat::Rect box{picture.width(), picture.height(), 0, 0};
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) != colour) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// "Phase Plot" is a step of the report's edits: Edit > Undo takes the plot away and leaves the
// graph whose traces it plotted as it was.
TEST_F(PhasePlotTabsTest, UndoTakesAPhasePlotAwayAndKeepsTheTracesItPlotted) {
  report_ = "Walk";
  VViewGraph* view = OpenReportWithTrial();
  ASSERT_NE(view, nullptr);
  Drop(*view, right_);
  Drop(*view, left_);
  Picture(*view, "undo-plot-before");
  const std::vector<std::string> tabs = view->GetSelectionBar()->GetNames();
  ASSERT_EQ(tabs.size(), 1u);
  PlotTheSelection(*view);
  Picture(*view, "undo-plot-made");
  ASSERT_EQ(view->GetSelectionBar()->GetNames().size(), 2u);

  ChooseFromPaneMenu(*view, VViewGraph::kCommandUndo);
  Picture(*view, "undo-plot-undone");
  EXPECT_EQ(view->GetSelectionBar()->GetNames(), tabs);
  EXPECT_EQ(First<VVisualPolarTrace>(view->GetRoot()), nullptr);
  std::vector<VVisualGraphTrace*> traces;
  All<VVisualGraphTrace>(view->GetRoot(), traces);
  EXPECT_EQ(traces.size(), 2u);
}

// A report saved while the time graph's tab is in front, beside a phase plot's tab: opened
// again, the time graph draws its curves where it drew them, with its own axes, also after the
// phase plot's tab was shown and the time graph's again.
TEST_F(PhasePlotTabsTest, ATimeGraphSavedInFrontOfAPhasePlotKeepsItsCurvesWhenOpenedAgain) {
  VViewGraph* view = OpenReportWithTrial();
  ASSERT_NE(view, nullptr);
  // The right foot's progression and the left foot's height: the plot's vertical axis spans
  // far less than the time graph's.
  Drop(*view, right_);
  left_->SetFunction(std::make_unique<VDataFunctionGetComponent>(3).release());
  view->DropData(left_);
  Picture(*view, "front-traces");
  ASSERT_EQ(view->GetSelectionBar()->GetNames().size(), 1u);
  const std::string traces_tab = view->GetSelectionBar()->GetNames()[0];
  PlotTheSelection(*view);
  Picture(*view, "front-plot");
  ASSERT_EQ(view->GetSelectionBar()->GetNames().size(), 2u);
  const std::string plot_tab = view->GetSelectionBar()->GetNames()[1];
  // Colours that read the same in either order of red and blue.
  constexpr uint32_t kColours[] = {0xC000C0, 0x00C000};
  ShowTab(*view, traces_tab);
  const STabState before = TabState(*view, traces_tab);
  // Where each curve lies within its trace's rectangle, in shares of the rectangle (the pane
  // is laid out anew, at another size, when the report opens).
  const auto extents = [&](const std::string& name) {
    std::vector<VVisualGraphTrace*> shown;
    All<VVisualGraphTrace>(view->GetRoot(), shown);
    std::vector<std::array<double, 4>> shares;
    for (size_t i = 0; i < shown.size() && i < std::size(kColours); ++i) {
      shown[i]->SetColour(kColours[i]);
      shown[i]->Invalidate(VVisualArea::kStateContent);
    }
    const auto picture = Picture(*view, name);
    for (size_t i = 0; i < shown.size() && i < std::size(kColours); ++i) {
      const plat::Rect area = shown[i]->GetRect();
      const plat::Rect box = Extent(*picture, kColours[i]);
      const double w = std::max(area.width(), 1);
      const double h = std::max(area.height(), 1);
      shares.push_back({(box.left - area.left) / w, (box.top - area.top) / h,
                        (box.right - area.left) / w, (box.bottom - area.top) / h});
    }
    return shares;
  };
  const std::vector<std::array<double, 4>> drawn = extents("front-before");
  ASSERT_EQ(drawn.size(), 2u);
  for (const auto& share : drawn) ASSERT_GT(share[3] - share[1], 0.01);

  ASSERT_TRUE(document_->OnSaveDocument(Folder()));
  document_->OnCloseDocument();
  document_ = nullptr;
  owned_document_.reset();
  plat::ui::pump_pending();
  RemoveOpenReportFolder(Folder());
  document_ = OpenReport(Folder());
  ASSERT_NE(document_, nullptr);
  view = Shown();
  ASSERT_NE(view, nullptr);
  const auto expect_as_before = [&](const std::string& when) {
    const std::vector<std::array<double, 4>> now = extents("front-" + when);
    ASSERT_EQ(now.size(), drawn.size()) << when;
    for (size_t i = 0; i < drawn.size(); ++i) {
      for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(now[i][k], drawn[i][k], 0.02) << when;
    }
    ExpectSameTab(before, TabState(*view, traces_tab), when);
  };
  expect_as_before("opened");
  ShowTab(*view, plot_tab);
  ShowTab(*view, traces_tab);
  expect_as_before("tabs switched");
}

// A trace shown as the average of its cycles, with its key label, goes into a phase plot and
// stays in its own graph as it was, also in the saved report.
TEST_F(PhasePlotTabsTest, AnAveragedTraceStaysWithItsLabelsWhenItIsPlotted) {
  VViewGraph* view = OpenReportWithTrial();
  ASSERT_NE(view, nullptr);
  AddCycles();
  Drop(*view, right_);
  Drop(*view, left_);
  Picture(*view, "average-before");
  std::vector<VVisualGraphTrace*> traces;
  All<VVisualGraphTrace>(view->GetRoot(), traces);
  ASSERT_EQ(traces.size(), 2u);
  // The first trace's "Trace" pop-up: Context Setting > Average, then Add Key Label.
  ChooseOnCurve(*view, *traces[0], VVisualGraphTrace::kCommandModeAverage);
  ASSERT_EQ(traces[0]->GetDisplayMode(), VVisualGraphTrace::kModeAverage);
  ChooseOnCurve(*view, *traces[0], VVisualGraphTrace::kCommandAddKeyLabel);
  const auto labels = [&](VViewGraph& in) {
    std::vector<VVisualTraceLabel*> all;
    All<VVisualTraceLabel>(in.GetRoot(), all);
    size_t count = 0;
    for (VVisualTraceLabel* label : all) count += !dynamic_cast<VVisualPolarTraceLabel*>(label);
    return count;
  };
  ASSERT_EQ(labels(*view), 1u);

  PlotTheSelection(*view);
  ASSERT_NE(First<VVisualPolarTrace>(view->GetRoot()), nullptr);
  Picture(*view, "average-plotted");
  const auto expect_kept = [&](VViewGraph& in, const std::string& when) {
    std::vector<VVisualGraphTrace*> kept;
    All<VVisualGraphTrace>(in.GetRoot(), kept);
    ASSERT_EQ(kept.size(), 2u) << when;
    EXPECT_EQ(kept[0]->GetDisplayMode(), VVisualGraphTrace::kModeAverage) << when;
    EXPECT_EQ(labels(in), 1u) << when;
  };
  expect_kept(*view, "plotted");

  ASSERT_TRUE(document_->OnSaveDocument(Folder()));
  document_->OnCloseDocument();
  document_ = nullptr;
  owned_document_.reset();
  plat::ui::pump_pending();
  RemoveOpenReportFolder(Folder());
  document_ = OpenReport(Folder());
  ASSERT_NE(document_, nullptr);
  view = Shown();
  ASSERT_NE(view, nullptr);
  expect_kept(*view, "opened again");
}

// The ends of a phase plot's axes on screen: each axis runs from its series' lowest sample to its
// highest, so those samples lie on the plot's outer rows and columns. A stretch of samples at the
// lowest vertical value must show as a line just above the horizontal axis, which stays whole
// under it, and a stretch at the highest horizontal value as a line along the plot's last column.
// The left foot's progression against the right foot's height has the first (the right foot
// standing while the left one swings); the right thigh's height against the foot's the second
// (the thigh at its highest while the foot drops).
TEST_F(PhasePlotTest, StretchesAtTheEndsOfBothAxesShowInsideThePlot) {
  struct SPlot {
    const char* x_marker;
    int32_t x_component;
    const char* y_marker;
    int32_t y_component;
  };
  constexpr uint32_t kCurve = 0x0000FF;
  int32_t columns_seen = 0;
  int32_t rows_seen = 0;
  for (const SPlot& plot_of : {SPlot{"LFT1", 2, "RFT1", 3}, SPlot{"RTH4", 3, "RFT1", 3}}) {
    SCOPED_TRACE(std::string(plot_of.x_marker) + " v " + plot_of.y_marker);
    report_ = std::string("Ends") + plot_of.x_marker;
    VViewGraph* view = OpenReportWithTrial();
    ASSERT_NE(view, nullptr);
    for (const auto& [marker, component] : {std::pair{plot_of.x_marker, plot_of.x_component},
                                            std::pair{plot_of.y_marker, plot_of.y_component}}) {
      VDataTimeSeries* series = shell::testing::FindSeries(trial_, marker);
      ASSERT_NE(series, nullptr) << marker;
      series->SetFunction(std::make_unique<VDataFunctionGetComponent>(component).release());
      view->DropData(series);
    }
    PlotTheSelection(*view);
    auto* polar = First<VVisualPolarTrace>(view->GetRoot());
    ASSERT_NE(polar, nullptr);
    polar->SetColour(kCurve);
    polar->Invalidate(VVisualArea::kStateContent);
    const std::shared_ptr<plat::gfx::Bitmap> picture = Picture(*view, "ends-" + report_);
    ASSERT_NE(picture, nullptr);

    const plat::Rect plot = polar->GetRect();
    ASSERT_FALSE(plot.is_empty());
    std::vector<VVisualAxis*> axes;
    All<VVisualAxis>(view->GetRoot(), axes);
    const auto horizontal = std::find_if(axes.begin(), axes.end(),
                                         [](VVisualAxis* axis) { return axis->IsHorizontal(); });
    ASSERT_NE(horizontal, axes.end());
    const int32_t axis_row = (*horizontal)->GetRect().top;
    const uint32_t axis_colour = (*horizontal)->GetColour() & 0xFFFFFFu;
    ASSERT_EQ(axis_row, plot.bottom) << "the plot sits on the horizontal axis";

    const std::vector<double>& xs = polar->GetXSamples();
    const std::vector<double>& ys = polar->GetYSamples();
    ASSERT_EQ(xs.size(), ys.size()) << "both markers are sampled alike";
    const VRange& x_axis = polar->GetXDisplay();
    const VRange& y_axis = polar->GetYDisplay();
    // Where a value lies across the plot's columns (rows), from its axis; the ends of a stretch
    // are left out, so that a pixel more or less there does not matter.
    const auto share = [](double v, const VRange& axis) {
      return (v - axis.GetMinimum()) / (axis.GetMaximum() - axis.GetMinimum());
    };
    const auto column = [&](double x) {
      return plot.left + static_cast<int32_t>(share(x, x_axis) * (plot.width() - 1));
    };
    const auto row = [&](double y) {
      return plot.bottom - 1 - static_cast<int32_t>(share(y, y_axis) * (plot.height() - 1));
    };
    const auto curve_at = [&](int32_t x, int32_t y) {
      return (picture->pixel(x, y) & 0xFFFFFFu) == kCurve;
    };
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      if (std::isnan(xs[i]) || std::isnan(xs[i + 1])) continue;
      // Consecutive samples at the lowest vertical value: along the last row.
      if (ys[i] == y_axis.GetMinimum() && ys[i + 1] == y_axis.GetMinimum()) {
        const int32_t from = std::min(column(xs[i]), column(xs[i + 1]));
        const int32_t to = std::max(column(xs[i]), column(xs[i + 1]));
        for (int32_t x = from + 1; x < to; ++x) {
          ++columns_seen;
          EXPECT_TRUE(curve_at(x, plot.bottom - 1))
              << "the samples at the lowest value from " << i << " do not show at column " << x;
          EXPECT_EQ(picture->pixel(x, axis_row) & 0xFFFFFFu, axis_colour)
              << "the horizontal axis is cut at column " << x;
        }
      }
      // Consecutive samples at the highest horizontal value: along the last column.
      if (xs[i] == x_axis.GetMaximum() && xs[i + 1] == x_axis.GetMaximum() && !std::isnan(ys[i]) &&
          !std::isnan(ys[i + 1])) {
        const int32_t from = std::min(row(ys[i]), row(ys[i + 1]));
        const int32_t to = std::max(row(ys[i]), row(ys[i + 1]));
        for (int32_t y = from + 1; y < to; ++y) {
          ++rows_seen;
          EXPECT_TRUE(curve_at(plot.right - 1, y))
              << "the samples at the highest value from " << i << " do not show at row " << y;
        }
      }
    }
    document_->OnCloseDocument();
    document_ = nullptr;
    owned_document_.reset();
    plat::ui::pump_pending();
  }
  EXPECT_GT(columns_seen, 5) << "no stretch at the lowest vertical value";
  EXPECT_GT(rows_seen, 10) << "no stretch at the highest horizontal value";
}

// Two angles measured between markers, shown in one graph and plotted one against the other: the
// plot's curve runs through the angles the traces draw, each frame's pair of angles a point,
// instead of the markers' positions the angles are measured on.
TEST_F(PhasePlotTest, APlotOfTwoMeasuredAnglesShowsTheAngles) {
  VViewGraph* view = OpenReportWithTrial();
  ASSERT_NE(view, nullptr);
  VDataTimeSeries* thigh = shell::testing::FindSeries(trial_, "RTH1");
  VDataTimeSeries* knee = shell::testing::FindSeries(trial_, "RSK3");
  VDataTimeSeries* shank = shell::testing::FindSeries(trial_, "RSK1");
  VDataTimeSeries* ankle = shell::testing::FindSeries(trial_, "RSK2");
  ASSERT_TRUE(thigh && knee && shank && ankle);
  // The angle at the knee in space, and the one at the shank marker in the xy plane, as the
  // workspace's measuring commands give them to the markers' traces.
  knee->SetFunction(new VDataFunctionCalcAngle(thigh, knee, ankle));
  view->DropData(knee);
  shank->SetFunction(new VDataFunctionCalcAngle(right_, shank, knee, nullptr, nullptr,
                                                VDataFunctionCalcAngle::kPlaneXY));
  view->DropData(shank);
  // Each angle has a graph of its own: on the page of thumbnails the second is dragged onto the
  // first, which then holds both.
  ChooseFromPaneMenu(*view, VViewGraph::kCommandThumbnailView);
  Picture(*view, "angles-thumbnails");
  std::vector<VVisualGraphCache*> graphs;
  All<VVisualGraphCache>(view->GetRoot(), graphs);
  std::vector<VVisualGraphCache*> shown;
  for (VVisualGraphCache* graph : graphs) {
    if (graph->GetChildCount() > 0 && !graph->GetFrameRect().is_empty()) shown.push_back(graph);
  }
  ASSERT_EQ(shown.size(), 2u);
  // Taken by an empty corner of its plot, away from the curve.
  const plat::Rect dragged = shown[1]->GetFrameRect();
  Input().drag(view->handle(), {dragged.right - 8, dragged.bottom - 8},
               shown[0]->GetFrameRect().center(), 8);
  plat::ui::pump_pending();
  ChooseFromPaneMenu(*view, VViewGraph::kCommandThumbnailView);
  std::vector<VVisualGraphTrace*> traces;
  All<VVisualGraphTrace>(view->GetRoot(), traces);
  ASSERT_EQ(traces.size(), 2u);
  ASSERT_EQ(traces[0]->GetParentVisual(), traces[1]->GetParentVisual())
      << "the angles are in one graph";
  const std::vector<double> across = traces[0]->GetSamples().GetValues();
  const std::vector<double> up = traces[1]->GetSamples().GetValues();
  ASSERT_FALSE(across.empty());
  ASSERT_EQ(across.size(), up.size());
  Picture(*view, "angles-shown");

  PlotTheSelection(*view);
  auto* polar = First<VVisualPolarTrace>(view->GetRoot());
  ASSERT_NE(polar, nullptr);
  Picture(*view, "angles-plotted");
  const std::vector<double>& xs = polar->GetXSamples();
  const std::vector<double>& ys = polar->GetYSamples();
  ASSERT_EQ(xs.size(), across.size());
  ASSERT_EQ(ys.size(), up.size());
  size_t compared = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    ASSERT_EQ(std::isnan(xs[i]), std::isnan(across[i])) << "frame " << i;
    ASSERT_EQ(std::isnan(ys[i]), std::isnan(up[i])) << "frame " << i;
    if (std::isnan(across[i]) || std::isnan(up[i])) continue;
    ASSERT_NEAR(xs[i], across[i], 1e-9) << "frame " << i;
    ASSERT_NEAR(ys[i], up[i], 1e-9) << "frame " << i;
    ++compared;
  }
  EXPECT_GT(compared, across.size() / 2);
  // Both axes are angles.
  ASSERT_NE(polar->GetXDisplay().GetUnit(), nullptr);
  ASSERT_NE(polar->GetYDisplay().GetUnit(), nullptr);
  EXPECT_EQ(polar->GetXDisplay().GetUnit()->GetSymbol(), "deg");
  EXPECT_EQ(polar->GetYDisplay().GetUnit()->GetSymbol(), "deg");
}

// "Normalize Graph" (Space) and "Average Traces" (Ctrl-A) of the view menu, with the trial's
// traces in their cycles: both are offered, each shows its state as a check, and each acts on
// the shown graph and back.
TEST_F(PhasePlotTest, NormalizeGraphAndAverageTracesAreOfferedAndActOnTheShownGraph) {
  VViewGraph* view = OpenReportWithTrial();
  ASSERT_NE(view, nullptr);
  AddCycles();
  Drop(*view, right_);
  Drop(*view, left_);
  Picture(*view, "menu-before");
  std::vector<VVisualGraphTrace*> traces;
  All<VVisualGraphTrace>(view->GetRoot(), traces);
  ASSERT_EQ(traces.size(), 2u);
  VVisualRuler* time = Ruler(*view, "GRL");
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  ASSERT_EQ(time->GetRange().GetUnit(), percent);

  // Normalised: checked in the pane's menu; the menu's item steps the axis to the trial's
  // time, and Space back.
  const auto item = [&](uint32_t id) {
    const plat::menu::MenuSnapshot menu = PaneMenu(*view);
    const plat::menu::MenuSnapshotItem* found = menu.find(id);
    EXPECT_TRUE(menu.can_choose(id)) << id << "\n" << menu.to_string();
    return found ? *found : plat::menu::MenuSnapshotItem{};
  };
  EXPECT_TRUE(item(VViewGraph::kCommandNormalizeGraph).is_checked());
  ChooseFromPaneMenu(*view, VViewGraph::kCommandNormalizeGraph);
  Picture(*view, "menu-seconds");
  ASSERT_NE(time->GetRange().GetUnit(), percent);
  EXPECT_TRUE(time->GetRange().GetUnit()->IsTime());
  EXPECT_FALSE(item(VViewGraph::kCommandNormalizeGraph).is_checked());
  Input().key(plat::ui::vk::kSpace);
  Picture(*view, "menu-percent");
  EXPECT_EQ(time->GetRange().GetUnit(), percent);

  // Average Traces: every trace of the shown graph shows the average of its cycles, and back
  // with Ctrl-A.
  EXPECT_FALSE(item(VViewGraph::kCommandAverageTraces).is_checked());
  ChooseFromPaneMenu(*view, VViewGraph::kCommandAverageTraces);
  Picture(*view, "menu-averaged");
  for (VVisualGraphTrace* trace : traces)
    EXPECT_EQ(trace->GetDisplayMode(), VVisualGraphTrace::kModeAverage);
  EXPECT_TRUE(item(VViewGraph::kCommandAverageTraces).is_checked());
  Input().chord(plat::ui::vk::kControl, 'A');
  for (VVisualGraphTrace* trace : traces)
    EXPECT_EQ(trace->GetDisplayMode(), VVisualGraphTrace::kModeCurrent);
  EXPECT_FALSE(item(VViewGraph::kCommandAverageTraces).is_checked());
}

// A pane without graphs answers neither: both stay greyed.
TEST_F(PhasePlotTest, NormalizeGraphAndAverageTracesWaitForAGraph) {
  VViewGraph* view = OpenReportWithTrial();
  ASSERT_NE(view, nullptr);
  Picture(*view, "menu-empty");
  const plat::menu::MenuSnapshot menu = PaneMenu(*view);
  for (const uint32_t id :
       {VViewGraph::kCommandNormalizeGraph, VViewGraph::kCommandAverageTraces}) {
    ASSERT_NE(menu.find(id), nullptr) << id;
    EXPECT_TRUE(menu.find(id)->is_greyed()) << id;
  }
}

}  // namespace phase_plot_test
