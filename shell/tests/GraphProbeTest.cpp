// What a graph pane draws and keeps at a second look, as a person works it: a numeric label that
// follows the clock reads the trial's C3D file (read in the test) at the clock's frame, on a curve
// over time, on a plot of one marker against another and on a template's graph filled by the walk
// applied to its placeholder, also after the report is saved and opened again in either program;
// the axes fixed through "Axis Properties..." and a page of graphs labelled through its dialogs are
// kept the same way; and the labels put on a graph are steps of the report's edits.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSingleValueCursor.h"
#include "drawing/VVisualTraceLabel.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DSampleFile.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/View.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/TemplateAnswers.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/C3DFileEvents.h"
#include "shell/tests/TemplateReportFixture.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"
#include "views/VVisualTarget.h"

namespace graph_probe {

namespace ui = plat::ui;
using shell::test::CollectVisuals;

// The two numbers a numeric label shows, "x, y"; NaN for a number it does not show.
std::pair<double, double> Numbers(const std::string& text) {
  const size_t comma = text.find(", ");
  if (comma == std::string::npos) return {NAN, NAN};
  return {std::stod(text.substr(0, comma)), std::stod(text.substr(comma + 2))};
}

// What the person set on a page of graphs through its label dialogs and on its axes through
// "Axis Properties...", as the pane holds it.
std::vector<std::string> SettingsOf(VViewGraph& view) {
  std::vector<std::string> settings;
  settings.push_back(std::string("thumbnails ") + (view.IsThumbnailMode() ? "on" : "off"));
  std::vector<VVisualGraphCache*> graphs;
  CollectVisuals(view.GetRootVisual(), graphs);
  for (VVisualGraphCache* g : graphs) {
    if (g->GetChildCount() == 0) continue;
    settings.push_back("title " + g->GetName() + " size " + std::to_string(g->GetTopLabelSize()));
    settings.push_back("side " + g->GetMiddleString() + " vertical " +
                       std::to_string(g->GetVerticalSideLabel()) + " step " +
                       std::to_string(g->GetValueStep()) + " grid " +
                       std::to_string(g->GetCoarseGridColour()));
    settings.push_back("bottom " + g->GetBottomLabel() + " / " + g->GetSecondBottomLabel() +
                       " marks " + std::to_string(g->GetTimeMarkSpacing()));
  }
  return settings;
}

// The shown rulers' ranges as a person reads them: limits in the axis's unit, and its symbol.
std::vector<std::string> AxesOf(VViewGraph& view) {
  ui::invalidate_rect(view.handle(), nullptr, false);
  ui::update_window(view.handle());
  std::vector<VVisualRuler*> rulers;
  CollectVisuals(view.GetRootVisual(), rulers);
  std::vector<std::string> axes;
  for (VVisualRuler* r : rulers) {
    if (!r->IsShown() || !r->GetRange().IsSet()) continue;
    const VUnit* unit = r->GetRange().GetUnit();
    char text[160];
    // In the axis's unit to the tenth of a thousandth, a nought without its sign.
    const auto shown = [unit](double base) {
      const double v = std::round((unit ? unit->FromBase(base) : base) * 1e4) / 1e4;
      return v == 0.0 ? 0.0 : v;
    };
    std::snprintf(text, sizeof text, "%s %.4f .. %.4f %s fixed %s", r->IsHorizontal() ? "x" : "y",
                  shown(r->GetRange().GetMinimum()), shown(r->GetRange().GetMaximum()),
                  unit ? unit->GetSymbol().c_str() : "?",
                  r->GetFixedRange().IsSet() ? "yes" : "no");
    axes.push_back(text);
  }
  return axes;
}

plat::Point Centre(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class GraphProbeTest : public shell::test::TemplateReportFixture {
 protected:
  static std::vector<VViewGraph*> GraphsOf(VValdrinViewerDoc* report) {
    std::vector<VViewGraph*> graphs;
    if (report == nullptr) return graphs;
    for (plat::fw::View* view : report->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) graphs.push_back(graph);
    }
    return graphs;
  }
  // "Axis Properties..." on the value axis (centimetres, 0 to 50, which holds the marker's
  // values), then on the
  // page of graphs (Thumbnail View) the graph's title, value axis and bottom label through their
  // dialogs; the page is left shown.
  void SetAxesAndLabels(VViewGraph& pane_view) {
    VViewGraph* view = &pane_view;
    ui::update_window(view->handle());
    std::vector<VVisualRuler*> rulers;
    CollectVisuals(view->GetRootVisual(), rulers);
    VVisualRuler* value_ruler = nullptr;
    for (VVisualRuler* r : rulers) {
      if (r->IsShown() && !r->IsHorizontal()) value_ruler = r;
    }
    ASSERT_NE(value_ruler, nullptr);
    const plat::Rect axis = value_ruler->GetLastDrawn();
    ASSERT_FALSE(axis.is_empty());
    const VUnit* unit = value_ruler->GetRange().GetUnit();
    ASSERT_NE(unit, nullptr);
    std::string chosen;
    prompts().expect_popup_menu().choose(VVisualRuler::kCommandAxisProperties);
    prompts()
        .expect_dialog(175)
        .drive([&](plat::dlg::DialogDriver& d) {
          for (int32_t i = 0; i < d.item_count(1076) && chosen.empty(); ++i) {
            d.select(1076, i);
            const VUnit* listed = VUnitManager::Instance().FindUnit(d.text(1076));
            if (listed != nullptr && listed->GetSymbol() == "cm") chosen = d.text(1076);
          }
          d.set_text(1073, "0");
          d.set_text(1074, "50");
        })
        .answer(plat::prompt::kDialogOk);
    Input().click(view->handle(), Centre(axis), ui::MouseButton::Right);
    ui::pump_pending();
    ASSERT_FALSE(chosen.empty());

    // The page of graphs, its graph's title, value axis and bottom label through their dialogs.
    PaneCommand(*view, VViewGraph::kCommandThumbnailView);
    ASSERT_TRUE(view->IsThumbnailMode());
    ui::update_window(view->handle());
    std::vector<VVisualGraphCache*> graphs;
    CollectVisuals(view->GetRootVisual(), graphs);
    VVisualGraphCache* pane = nullptr;
    for (VVisualGraphCache* g : graphs) {
      if (g->GetChildCount() > 0) pane = g;
    }
    ASSERT_NE(pane, nullptr);
    ASSERT_FALSE(pane->GetSideBand().is_empty());
    prompts()
        .expect_dialog(230)
        .set_field("1252", "Toe travel")
        .set_field("1014", "12")
        .answer(plat::prompt::kDialogOk);
    Input().double_click(view->handle(), Centre(pane->GetTitleBand()));
    prompts()
        .expect_dialog(230)
        .set_field("1253", "forward")
        .set_field("1243", "1")
        .drive([](plat::dlg::DialogDriver& d) { d.click(1258); })
        .answer(plat::prompt::kDialogOk);
    prompts()
        .expect_dialog(234)
        .set_field("1265", "5")
        .drive([](plat::dlg::DialogDriver& d) { d.click(1264); })
        .answer(plat::prompt::kDialogOk);
    prompts().expect_color().pick_color(255);
    Input().double_click(view->handle(), Centre(pane->GetSideBand()));
    prompts()
        .expect_dialog(230)
        .set_field("1252", "Seconds")
        .set_field("1253", "Walk 15")
        .drive([](plat::dlg::DialogDriver& d) { d.click(1258); })
        .answer(plat::prompt::kDialogOk);
    prompts().expect_dialog(234).set_field("1265", "25").answer(plat::prompt::kDialogOk);
    Input().double_click(view->handle(), Centre(pane->GetBottomBand()));
    ui::pump_pending();
  }
  // The texts of the pane's numeric labels as the pane draws them now.
  static std::vector<std::string> LabelTexts(VViewGraph& view) {
    ui::invalidate_rect(view.handle(), nullptr, false);
    ui::update_window(view.handle());
    ui::pump_pending();
    std::vector<VVisualTraceLabel*> labels;
    CollectVisuals(view.GetRootVisual(), labels);
    std::vector<std::string> texts;
    for (VVisualTraceLabel* label : labels) {
      if (!label->IsTextLabel()) texts.push_back(label->GetText());
    }
    return texts;
  }
};

TEST_F(GraphProbeTest, NumericLabelsReadTheFilesValuesAtTheClocksFrame) {
  const std::string path = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const c3dsample::C3DSampleFile file(path);
  const int rft1 = 0;
  const int lft1 = file.IndexOf("POINT:LABELS", "LFT1");
  ASSERT_GE(lft1, 0);
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(path);
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VDataTimeSeries* right = FindSeries(trial, "RFT1");
  VDataTimeSeries* left = FindSeries(trial, "LFT1");
  ASSERT_TRUE(right && left);

  // A graph of the right marker's X over time, and a plot of the right marker's X against the
  // left's Z.
  VViewGraph* over_time = NewGraphPane(report);
  ASSERT_NE(over_time, nullptr);
  ui::set_focus(over_time->handle());
  SelectRow(right);
  BarCommand(32883);
  // Locked, so that the next pane is a pane of its own.
  PaneCommand(*over_time, VVisualTarget::kCommandLockView);
  VViewGraph* plot = NewGraphPane(report);
  ASSERT_NE(plot, nullptr);
  right->SetFunction(std::make_unique<VDataFunctionGetComponent>(1).release());
  left->SetFunction(std::make_unique<VDataFunctionGetComponent>(3).release());
  ASSERT_EQ(plot->AddPolarGraph(right, left), 1);
  std::vector<VVisualGraphTrace*> traces;
  CollectVisuals(over_time->GetRootVisual(), traces);
  ASSERT_EQ(traces.size(), 1u);
  std::vector<VVisualPolarTrace*> polars;
  CollectVisuals(plot->GetRootVisual(), polars);
  ASSERT_EQ(polars.size(), 1u);

  // The clock at stored frame 40; each curve gets a numeric label, which follows the clock.
  const size_t k = 40;
  const double rate = file.PointRate();
  const double now = static_cast<double>(file.FirstFrame() - 1 + k) / rate;
  ASSERT_TRUE(
      report->GetTimeManager()->SetTime(VDouble(now, VUnitManager::Instance().FindUnit("s"))));
  ui::pump_pending();
  const auto on_selected = [&](VViewGraph& view, VVisual* trace) {
    view.GetRootVisual()->DeselectAll();
    trace->SetSelected(1);
    PaneCommand(view, VVisualGraphTrace::kCommandAddNumericLabel);
    view.GetRootVisual()->DeselectAll();
  };
  on_selected(*over_time, traces[0]);
  on_selected(*plot, polars[0]);

  // What the file holds there, in mm.
  const double right_x = file.Point(k, rft1, 0);
  const double left_z = file.Point(k, static_cast<size_t>(lft1), 2);
  const auto expect_file_values = [&](VViewGraph& time_view, VViewGraph& plot_view,
                                      const std::string& program) {
    SCOPED_TRACE(program);
    const std::vector<std::string> timed = LabelTexts(time_view);
    ASSERT_EQ(timed.size(), 1u);
    const auto [t, x] = Numbers(timed[0]);
    EXPECT_NEAR(t, now, 0.0005) << timed[0];
    EXPECT_NEAR(x, right_x, 0.05) << timed[0] << " where the file has " << right_x;
    const std::vector<std::string> plotted = LabelTexts(plot_view);
    ASSERT_EQ(plotted.size(), 1u);
    const auto [px, py] = Numbers(plotted[0]);
    EXPECT_NEAR(px, right_x, 0.05) << plotted[0] << " where the file has " << right_x;
    EXPECT_NEAR(py, left_z, 0.05) << plotted[0] << " where the file has " << left_z;
  };
  expect_file_values(*over_time, *plot, "made");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  const auto reopened = [&](const std::string& program) {
    VValdrinViewerDoc* opened = ActiveReport();
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(
        opened->GetTimeManager()->SetTime(VDouble(now, VUnitManager::Instance().FindUnit("s"))));
    ui::pump_pending();
    std::vector<VViewGraph*> views = GraphsOf(opened);
    ASSERT_EQ(views.size(), 2u);
    std::vector<VVisualPolarTrace*> found;
    CollectVisuals(views[0]->GetRootVisual(), found);
    if (!found.empty()) std::swap(views[0], views[1]);
    expect_file_values(*views[0], *views[1], program);
  };
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  reopened("korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  reopened("valdrinviewer");
}

// A graph's axes fixed through "Axis Properties..." (the value axis in another unit of its
// quantity) and a page of graphs labelled through its dialogs keep what the person set after the
// report is saved and opened again in either program.
TEST_F(GraphProbeTest, AxisPropertiesAndPageLabelsAreKeptThroughSaveAndReopen) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VDataTimeSeries* right = FindSeries(trial, "RFT1");
  ASSERT_NE(right, nullptr);
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  ui::set_focus(view->handle());
  SelectRow(right);
  BarCommand(32883);
  ui::update_window(view->handle());

  ASSERT_NO_FATAL_FAILURE(SetAxesAndLabels(*view));
  const std::vector<std::string> settings = SettingsOf(*view);
  EXPECT_NE(settings[1].find("Toe travel"), std::string::npos) << settings[1];
  // The page shown alone again for the axes.
  PaneCommand(*view, VViewGraph::kCommandThumbnailView);
  ASSERT_FALSE(view->IsThumbnailMode());
  const std::vector<std::string> axes = AxesOf(*view);
  ASSERT_EQ(axes.size(), 2u);
  PaneCommand(*view, VViewGraph::kCommandThumbnailView);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  const auto expect_kept = [&](const std::string& program) {
    SCOPED_TRACE(program);
    std::vector<VViewGraph*> views = GraphsOf(ActiveReport());
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(SettingsOf(*views[0]), settings);
    PaneCommand(*views[0], VViewGraph::kCommandThumbnailView);
    ASSERT_FALSE(views[0]->IsThumbnailMode());
    EXPECT_EQ(AxesOf(*views[0]), axes);
  };
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  expect_kept("korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  expect_kept("valdrinviewer");
}

// What a graph pane holds, as kinds of things with their names and texts; label numbers as the
// pane draws them now.
std::vector<std::string> ThingsOf(VViewGraph& view) {
  ui::invalidate_rect(view.handle(), nullptr, false);
  ui::update_window(view.handle());
  ui::pump_pending();
  std::vector<std::string> things;
  VVisual* root = view.GetRootVisual();
  std::vector<VVisualGraphTrace*> traces;
  CollectVisuals(root, traces);
  for (VVisualGraphTrace* t : traces) things.push_back("trace " + t->GetName());
  std::vector<VVisualPolarTrace*> polars;
  CollectVisuals(root, polars);
  for (VVisualPolarTrace* t : polars) things.push_back("polar " + t->GetName());
  std::vector<VVisualTraceLabel*> labels;
  CollectVisuals(root, labels);
  for (VVisualTraceLabel* l : labels) {
    things.push_back(std::string("label ") + l->GetClassCode() + " " + l->GetText() +
                     (l->GetTrace() ? "" : " without its curve"));
  }
  std::vector<VVisualSingleValueCursor*> cursors;
  CollectVisuals(root, cursors);
  for (VVisualSingleValueCursor* c : cursors) {
    things.push_back(std::string("value cursor") + (c->GetDrawnRect().is_empty() ? "" : " drawn"));
  }
  return things;
}

constexpr uint32_t kUndo = 57643;
constexpr uint32_t kRedo = 57644;

// Labels put on a graph are steps of the report's edits as the graph and the value cursor
// dropped on it are: Edit > Undo takes back the latest label alone, and the next Undo the label
// before it, leaving the value cursor dropped earlier; Redo puts the labels back. Undo restored
// the layout from before the cursor's drop, and the labels made since went with it.
TEST_F(GraphProbeTest, UndoTakesBackTheLabelsPutOnAGraphOneByOneBeforeTheCursorDroppedEarlier) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VDataTimeSeries* right = FindSeries(trial, "RFT1");
  ASSERT_NE(right, nullptr);
  const VRange span = right->GetRange();
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  ui::set_focus(view->handle());
  SelectRow(right);
  BarCommand(32883);
  ASSERT_TRUE(report->GetTimeManager()->SetTime(
      VDouble(span.GetMinimum() + 0.3 * (span.GetMaximum() - span.GetMinimum()),
              VUnitManager::Instance().FindUnit("s"))));
  VRef<VDataSingleValue> instant = MakeRef<VDataSingleValue>();
  instant->SetName("Mid stance");
  instant->SetValueAt(
      0,
      std::make_unique<VDouble>(span.GetMinimum() + 0.4 * (span.GetMaximum() - span.GetMinimum()),
                                VUnitManager::Instance().FindUnit("s")),
      nullptr);
  trial->AddData(instant.get());
  view->DropData(instant.get());
  instant.reset();
  const std::vector<std::string> dropped = ThingsOf(*view);
  ASSERT_EQ(dropped.size(), 2u);

  std::vector<VVisualGraphTrace*> traces;
  CollectVisuals(view->GetRootVisual(), traces);
  ASSERT_EQ(traces.size(), 1u);
  const auto on_selected = [&](VVisual* trace, uint32_t command) {
    view->GetRootVisual()->DeselectAll();
    trace->SetSelected(1);
    PaneCommand(*view, command);
    view->GetRootVisual()->DeselectAll();
  };
  on_selected(traces[0], VVisualGraphTrace::kCommandAddNumericLabel);
  const std::vector<std::string> numbered = ThingsOf(*view);
  ASSERT_EQ(numbered.size(), 3u);
  prompts()
      .expect_dialog(kEnterTextDialog)
      .set_field(kEnterTextEdit, "Toe")
      .answer(plat::prompt::kDialogOk);
  on_selected(traces[0], VVisualGraphTrace::kCommandAddTextLabel);
  const std::vector<std::string> labelled = ThingsOf(*view);
  ASSERT_EQ(labelled.size(), 4u);
  // A text label whose dialog is cancelled is no step.
  prompts().expect_dialog(kEnterTextDialog).cancel();
  on_selected(traces[0], VVisualGraphTrace::kCommandAddTextLabel);
  ASSERT_EQ(ThingsOf(*view), labelled);

  ASSERT_TRUE(Command(kUndo));
  EXPECT_EQ(ThingsOf(*view), numbered) << "the first Undo";
  ASSERT_TRUE(Command(kUndo));
  EXPECT_EQ(ThingsOf(*view), dropped) << "the second Undo";
  ASSERT_TRUE(Command(kRedo));
  ASSERT_TRUE(Command(kRedo));
  EXPECT_EQ(ThingsOf(*view), labelled) << "after Redo";
}

// A plot of the left knee's flexion against the hip's, shown over the left side's current gait
// cycle (its context chosen from the curve's menu) and drawn wider: the plot spans the cycle
// between the file's left foot strikes around the clock's time, and its numeric label reads the
// file's two angles at the clock's frame; the same after the report is saved and opened again in
// either program.
TEST_F(GraphProbeTest, APlotOverTheCurrentCycleKeepsItsContextAndReadsTheFilesAngles) {
  const std::string path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile file(path);
  const int knee = file.IndexOf("POINT:LABELS", "LKneeAngles");
  const int hip = file.IndexOf("POINT:LABELS", "LHipAngles");
  ASSERT_TRUE(knee >= 0 && hip >= 0);
  const std::vector<double> strikes = shell::test::FileEventTimes(file, "Left", "Foot Strike");
  ASSERT_GE(strikes.size(), 2u);
  const double rate = file.PointRate();
  const double first = static_cast<double>(file.FirstFrame() - 1) / rate;
  // The clock a third into the first left cycle, on a frame.
  const size_t k = static_cast<size_t>(
      std::lround((strikes[0] + (strikes[1] - strikes[0]) / 3.0 - first) * rate));
  const double now = first + static_cast<double>(k) / rate;
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  // The walk names its model's marker set beside it, which does not come with it.
  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), path, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VDataTimeSeries* knee_angles = FindSeries(trial, "LKneeAngles");
  VDataTimeSeries* hip_angles = FindSeries(trial, "LHipAngles");
  ASSERT_TRUE(knee_angles && hip_angles);
  knee_angles->SetFunction(std::make_unique<VDataFunctionGetComponent>(1).release());
  hip_angles->SetFunction(std::make_unique<VDataFunctionGetComponent>(1).release());
  VViewGraph* plot = NewGraphPane(report);
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->AddPolarGraph(knee_angles, hip_angles), 1);
  ASSERT_TRUE(
      report->GetTimeManager()->SetTime(VDouble(now, VUnitManager::Instance().FindUnit("s"))));
  ui::pump_pending();
  std::vector<VVisualPolarTrace*> polars;
  CollectVisuals(plot->GetRootVisual(), polars);
  ASSERT_EQ(polars.size(), 1u);
  VVisualPolarTrace* trace = polars[0];
  // The Left context: its place among the trial's contexts in the curve's menu.
  // A point of the curve away from the clock's mark on it, where a right click opens the
  // curve's menu.
  const auto on_curve = [&]() {
    ui::update_window(plot->handle());
    double x = 0, y = 0;
    plat::Point mark;
    EXPECT_TRUE(
        trace->PointAtTime(VDouble(now, VUnitManager::Instance().FindUnit("s")), x, y, mark));
    for (double t = now; t < strikes[1]; t += 1.0 / rate) {
      plat::Point at;
      if (!trace->PointAtTime(VDouble(t, VUnitManager::Instance().FindUnit("s")), x, y, at))
        continue;
      if (std::abs(at.x - mark.x) + std::abs(at.y - mark.y) > 15) return at;
    }
    ADD_FAILURE() << "no point of the curve away from the clock's mark";
    return mark;
  };
  const plat::menu::MenuSnapshot shown =
      shell::testing::ShowMenuAt(Input(), prompts(), plot->handle(), on_curve());
  const plat::menu::MenuSnapshotItem* item = shown.find_text("Left");
  ASSERT_NE(item, nullptr) << shown.to_string();
  const uint32_t left = item->id;
  ASSERT_NE(left, 0u);
  prompts().expect_popup_menu().choose(left);
  Input().click(plot->handle(), on_curve(), ui::MouseButton::Right);
  ASSERT_NE(trace->GetXContext(), nullptr);
  ASSERT_EQ(trace->GetContextMode(), VVisualPolarTrace::kModeCurrent);
  prompts().expect_popup_menu().choose(VVisualPolarTrace::kCommandIncreaseWidth);
  Input().click(plot->handle(), on_curve(), ui::MouseButton::Right);
  const int32_t width = trace->GetWidth();
  PaneCommand(*plot, VVisualGraphTrace::kCommandAddNumericLabel);

  const double knee_x = file.Point(k, static_cast<size_t>(knee), 0);
  const double hip_x = file.Point(k, static_cast<size_t>(hip), 0);
  const auto expect_cycle = [&](VViewGraph& view, const std::string& program) {
    SCOPED_TRACE(program);
    std::vector<VVisualPolarTrace*> found;
    CollectVisuals(view.GetRootVisual(), found);
    ASSERT_EQ(found.size(), 1u);
    VVisualPolarTrace& shown = *found[0];
    ASSERT_NE(shown.GetXContext(), nullptr) << "the plot lost its context";
    EXPECT_EQ(shown.GetXContext()->GetName(false), "Left");
    EXPECT_EQ(shown.GetContextMode(), VVisualPolarTrace::kModeCurrent);
    EXPECT_EQ(shown.GetWidth(), width);
    EXPECT_NEAR(shown.GetXWindow().GetMinimum(), strikes[0], 0.5 / rate);
    EXPECT_NEAR(shown.GetXWindow().GetMaximum(), strikes[1], 0.5 / rate);
    const std::vector<std::string> texts = LabelTexts(view);
    ASSERT_EQ(texts.size(), 1u);
    const auto [x, y] = Numbers(texts[0]);
    EXPECT_NEAR(x, knee_x, 0.05) << texts[0] << " where the file has " << knee_x;
    EXPECT_NEAR(y, hip_x, 0.05) << texts[0] << " where the file has " << hip_x;
  };
  expect_cycle(*plot, "made");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  const auto reopened = [&](const std::string& program) {
    VValdrinViewerDoc* opened = ActiveReport();
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(
        opened->GetTimeManager()->SetTime(VDouble(now, VUnitManager::Instance().FindUnit("s"))));
    ui::pump_pending();
    std::vector<VViewGraph*> views = GraphsOf(opened);
    ASSERT_EQ(views.size(), 1u);
    expect_cycle(*views[0], program);
  };
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  reopened("korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  reopened("valdrinviewer");
}

// The graph's label commands of the pane's menu open their dialogs on a graph shown alone too.
TEST_F(GraphProbeTest, TheGraphsLabelCommandsOpenTheirDialogsOnAGraphShownAlone) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  ui::set_focus(view->handle());
  SelectRow(FindSeries(trial, "RFT1"));
  BarCommand(32883);
  ASSERT_FALSE(view->IsThumbnailMode());
  const plat::Point middle = plat::ui::client_rect(view->handle()).center();
  const plat::menu::MenuSnapshot menu =
      shell::testing::ShowMenuAt(Input(), prompts(), view->handle(), middle);
  for (uint32_t command : {33240u, 33241u, 33242u}) {
    SCOPED_TRACE(command);
    if (!menu.can_choose(command)) continue;
    prompts().expect_dialog(230).cancel();
    shell::testing::ChooseAt(Input(), prompts(), view->handle(), middle, command);
    ui::pump_pending();
    EXPECT_TRUE(prompts().verify()) << "the command opened no dialog";
  }
}

// A value cursor on a graph stands for a value of a trial's event context; the context renamed
// in the data bar afterwards, the cursor still stands for the value and is drawn after the report
// is saved and opened again in either program.
TEST_F(GraphProbeTest, AValueCursorFollowsItsValueThroughARenamedContextAndASave) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VEventContext* context = ImportSampleWithContext("Walk");
  ASSERT_NE(context, nullptr);
  VTreeNode* trial = report->GetRoot()->GetChild(0);
  VDataTimeSeries* right = FindSeries(trial, "RFT1");
  ASSERT_NE(right, nullptr);
  const VRange span = right->GetRange();
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  ui::set_focus(view->handle());
  SelectRow(right);
  BarCommand(32883);
  // The marker has the context, so the graph comes normalised: back to the trial's time.
  PaneCommand(*view, VVisualRuler::kCommandNormalizeGraph);
  VRef<VDataSingleValue> instant = MakeRef<VDataSingleValue>();
  instant->SetName("Toe off");
  const double at = span.GetMinimum() + 0.4 * (span.GetMaximum() - span.GetMinimum());
  instant->SetValueAt(0, std::make_unique<VDouble>(at, VUnitManager::Instance().FindUnit("s")),
                      nullptr);
  context->AddData(instant.get());
  view->DropData(instant.get());
  instant.reset();
  const auto cursor_of = [](VViewGraph& shown) -> VVisualSingleValueCursor* {
    ui::invalidate_rect(shown.handle(), nullptr, false);
    ui::update_window(shown.handle());
    ui::pump_pending();
    std::vector<VVisualSingleValueCursor*> cursors;
    CollectVisuals(shown.GetRootVisual(), cursors);
    return cursors.size() == 1 ? cursors[0] : nullptr;
  };
  VVisualSingleValueCursor* cursor = cursor_of(*view);
  ASSERT_NE(cursor, nullptr);
  ASSERT_FALSE(cursor->GetDrawnRect().is_empty());

  // "Context Name" on the context's folder in the data bar.
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), context));
  prompts()
      .expect_dialog(kEnterTextDialog)
      .set_field(kEnterTextEdit, "Left")
      .answer(plat::prompt::kDialogOk);
  BarCommand(VTreeDialogbar::kCmdContextName);
  ASSERT_EQ(context->GetName(false), "Left");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  const auto expect_drawn = [&](const std::string& program) {
    SCOPED_TRACE(program);
    std::vector<VViewGraph*> views = GraphsOf(ActiveReport());
    ASSERT_EQ(views.size(), 1u);
    VVisualSingleValueCursor* shown = cursor_of(*views[0]);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetValue(), nullptr) << "the cursor lost its value";
    EXPECT_EQ(shown->GetValue()->GetDisplayName(), "Toe off");
    EXPECT_FALSE(shown->GetDrawnRect().is_empty()) << "the cursor is not drawn";
  };
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  expect_drawn("korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  expect_drawn("valdrinviewer");
}

// A numeric label that follows the clock on a graph of a report saved as a template reads, in a
// report made from the template, the values of the walk applied to its placeholder, as the
// walk's C3D file holds them; also after that report is saved and opened again in either program.
class GraphProbeTemplateTest : public GraphProbeTest {};

TEST_F(GraphProbeTemplateTest, ANumericLabelOfATemplateReadsTheWalkAppliedToThePlaceholder) {
  // The walk applied is the big-endian copy of the sample walk; its values are read from the
  // copy the test's reader takes (the six copies hold the same values).
  const std::string walk = plat::testkit::test_data_path("c3d/Eb015si.c3d");
  const c3dsample::C3DSampleFile file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"));
  StartAuthoringHere();
  VTreeNode* trial = NewReportWithWalk("Walk");
  ASSERT_NE(trial, nullptr);
  VValdrinViewerDoc* report = ActiveReport();
  VDataTimeSeries* right = FindSeries(trial, "RFT1");
  ASSERT_NE(right, nullptr);
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  ui::set_focus(view->handle());
  SelectRow(right);
  BarCommand(32883);
  std::vector<VVisualGraphTrace*> traces;
  CollectVisuals(view->GetRootVisual(), traces);
  ASSERT_EQ(traces.size(), 1u);
  view->GetRootVisual()->DeselectAll();
  traces[0]->SetSelected(1);
  PaneCommand(*view, VVisualGraphTrace::kCommandAddNumericLabel);
  view->GetRootVisual()->DeselectAll();
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);

  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  const std::string placeholder = made->GetRoot()->GetChild(0)->GetDisplayName();
  shell::testing::AnswerImportToPlaceholder(prompts(), walk, placeholder);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  ui::pump_pending();
  ASSERT_NE(shell::testing::ImportedTrial(walk, std::source_location::current()), nullptr);
  ui::pump_pending();

  const size_t k = 60;
  const double now = static_cast<double>(file.FirstFrame() - 1 + k) / file.PointRate();
  const double right_x = file.Point(k, 0, 0);
  const auto expect_walk = [&](VValdrinViewerDoc* shown, const std::string& program) {
    SCOPED_TRACE(program);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(
        shown->GetTimeManager()->SetTime(VDouble(now, VUnitManager::Instance().FindUnit("s"))));
    ui::pump_pending();
    std::vector<VViewGraph*> views;
    for (plat::fw::View* v : shown->views()) {
      if (auto* g = dynamic_cast<VViewGraph*>(v)) views.push_back(g);
    }
    ASSERT_EQ(views.size(), 1u);
    ShowUpwards(views[0]->handle());
    ui::invalidate_rect(views[0]->handle(), nullptr, false);
    ui::update_window(views[0]->handle());
    ui::pump_pending();
    std::vector<VVisualTraceLabel*> labels;
    CollectVisuals(views[0]->GetRootVisual(), labels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NE(labels[0]->GetTrace(), nullptr) << "the label lost its curve";
    const auto [t, x] = Numbers(labels[0]->GetText());
    EXPECT_NEAR(t, now, 0.0005) << labels[0]->GetText();
    EXPECT_NEAR(x, right_x, 0.05) << labels[0]->GetText() << " where the file has " << right_x;
  };
  expect_walk(made, "made");
  const std::string folder = home().path() + "/reports/Run";
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoringHere();
  expect_walk(OpenReport(folder), "korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  expect_walk(ActiveReport(), "valdrinviewer");
}

// A graph whose value axis was fixed through "Axis Properties..." and whose page of graphs was
// labelled through its dialogs, saved as a template: a report made from the template, with the
// walk applied to its placeholder, shows the same axes and labels, also after it is saved and
// opened again in either program. The graphs fitted to the walk took the walk's values alone, in
// the marker's millimetres, and the axis fixed in the template was gone.
TEST_F(GraphProbeTemplateTest, AxisPropertiesAndPageLabelsOfATemplateComeIntoTheReportsMadeFromIt) {
  StartAuthoringHere();
  VTreeNode* trial = NewReportWithWalk("Walk");
  ASSERT_NE(trial, nullptr);
  VViewGraph* view = NewGraphPane(ActiveReport());
  ASSERT_NE(view, nullptr);
  ui::set_focus(view->handle());
  SelectRow(FindSeries(trial, "RFT1"));
  BarCommand(32883);
  ASSERT_NO_FATAL_FAILURE(SetAxesAndLabels(*view));
  const std::vector<std::string> settings = SettingsOf(*view);
  PaneCommand(*view, VViewGraph::kCommandThumbnailView);
  const std::vector<std::string> axes = AxesOf(*view);
  ASSERT_EQ(axes.size(), 2u);
  PaneCommand(*view, VViewGraph::kCommandThumbnailView);
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);

  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  const std::string walk = plat::testkit::test_data_path("c3d/Eb015si.c3d");
  const std::string placeholder = made->GetRoot()->GetChild(0)->GetDisplayName();
  shell::testing::AnswerImportToPlaceholder(prompts(), walk, placeholder);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  ui::pump_pending();
  ASSERT_NE(shell::testing::ImportedTrial(walk, std::source_location::current()), nullptr);
  ui::pump_pending();
  const auto expect_kept = [&](VValdrinViewerDoc* shown, const std::string& program) {
    SCOPED_TRACE(program);
    std::vector<VViewGraph*> views = GraphsOf(shown);
    ASSERT_EQ(views.size(), 1u);
    ShowUpwards(views[0]->handle());
    EXPECT_EQ(SettingsOf(*views[0]), settings);
    PaneCommand(*views[0], VViewGraph::kCommandThumbnailView);
    ASSERT_FALSE(views[0]->IsThumbnailMode());
    EXPECT_EQ(AxesOf(*views[0]), axes);
    PaneCommand(*views[0], VViewGraph::kCommandThumbnailView);
  };
  expect_kept(made, "made");
  const std::string folder = home().path() + "/reports/Run";
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoringHere();
  expect_kept(OpenReport(folder), "korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  expect_kept(ActiveReport(), "valdrinviewer");
}

}  // namespace graph_probe
