// A graph of an averaged trial's series, made while the series held its deviations and shown as
// its band only, keeps drawing once the deviations are ignored: "Ignore Stdev" then
// "Recalculate" on the averaged node leave the series its mean and no band, and the graph draws
// the mean, as a new graph of the series does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DSampleFile.h"
#include "graphview/VViewGraph.h"
#include "graphview/tests/CyclesAtShares.h"
#include "graphview/tests/GraphPaneChoice.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgAverageWithinTrial.h"
#include "prefstore/VPreferences.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace averaged_graph_test {
namespace {

namespace ui = plat::ui;

int CountOf(const plat::gfx::Bitmap& picture, const plat::Rect& area, uint32_t colour) {
  int n = 0;
  for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, picture.height()); ++y) {
    for (int32_t x = std::max(area.left, 0); x < std::min(area.right, picture.width()); ++x)
      n += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return n;
}

class AveragedGraphTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences& preferences = VPreferences::Instance();
    preferences.automatically_normalize = 0;
    preferences.show_stdev_traces = 0;
    preferences.averaged_kinds[element_type::kTrajectories] = 1;
  }

  VViewGraph* NewGraphPane(VValdrinViewerDoc* report) {
    VPanedWndFrame* frame = report->GetFrame();
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    if (made == nullptr || !frame->AddView(made)) return nullptr;
    auto* graph = dynamic_cast<VViewGraph*>(made);
    if (graph != nullptr) ShowUpwards(graph->handle());
    ui::pump_pending();
    return graph;
  }

  // Two gait cycles of different shape in each of the trial's contexts.
  // The walking sample imported with Data > Import File, and two cycles of each side added to
  // it: the trial, or null.
  VTreeNode* ImportWalkWithTwoCycles(VValdrinViewerDoc& report) {
    VTreeNode* trial = ImportTrial("c3d/Eb015pi.c3d");
    VDataTimeSeries* marker = trial ? shell::testing::FindSeries(trial, "RFT1") : nullptr;
    if (marker == nullptr) return nullptr;
    AddTwoCycles(trial, marker->GetRange());
    app_->GetMainFrame()->GetTreeDialogbar()->UpdateSource(&report, nullptr, true);
    return trial;
  }
  static void AddTwoCycles(VTreeNode* trial, const VRange& span) {
    ASSERT_TRUE(graphview_test::AddCyclesAtShares(trial, span,
                                                  {{VDataEventInstant::kFootContact, 0.05},
                                                   {VDataEventInstant::kFootOff, 0.3},
                                                   {VDataEventInstant::kFootContact, 0.45},
                                                   {VDataEventInstant::kFootOff, 0.7},
                                                   {VDataEventInstant::kFootContact, 0.95}}));
  }

  // The person chooses the command in the folder's pop-up menu of the data bar: a click on the
  // folder's item in the bar's tree (closed folders above it opened first), then a right click
  // on it.
  void ChooseFromMenu(VTreeNode* folder, uint32_t command,
                      std::source_location where = std::source_location::current()) {
    VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *bar, folder, where));
    ASSERT_TRUE(
        shell::testing::ChooseFromShortcutMenu(Input(), prompts(), bar->GetCurrentTree()->handle(),
                                               bar->GetValueList()->handle(), command, where));
    ui::pump_pending();
  }

  // The marker's component (1 x, 2 y, 3 z) dropped on the pane as a trace of its own: the
  // trace, or null.
  static VVisualGraphTrace* ShowComponent(VViewGraph& view, VDataTimeSeries& marker,
                                          int32_t component) {
    marker.SetFunction(std::make_unique<VDataFunctionGetComponent>(component).release());
    view.DropData(&marker);
    ui::pump_pending();
    std::vector<VVisual*> pending{view.GetRoot()};
    while (!pending.empty()) {
      VVisual* visual = pending.back();
      pending.pop_back();
      if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) return trace;
      for (int32_t j = 0; j < visual->GetChildCount(); ++j) pending.push_back(visual->ChildAt(j));
    }
    return nullptr;
  }

  // Graph View > ASCII to Clipboard with the options asking for that many points, and the text
  // it copied: each row's tab-separated fields (the trial, name, flag, unit, then the values).
  std::vector<std::vector<std::string>> CopiedText(VViewGraph& view, int32_t points) {
    VPreferences::Instance().average_sample_points = points;
    graph_pane::ChooseFromPaneMenu(Input(), prompts(), app_->GetMainFrame()->handle(), view,
                                   VViewGraph::kCommandAsciiToClipboard);
    VPreferences::Instance().average_sample_points = 51;
    std::vector<std::vector<std::string>> rows;
    if (!ui::open_clipboard(plat::kNullHandle)) return rows;
    const std::optional<std::string> copied = ui::clipboard_text();
    ui::close_clipboard();
    if (!copied) return rows;
    for (size_t at = 0; at < copied->size();) {
      size_t end = copied->find("\r\n", at);
      if (end == std::string::npos) end = copied->size();
      std::vector<std::string>& fields = rows.emplace_back(1);
      for (char ch : copied->substr(at, end - at)) {
        if (ch == '\t') {
          fields.emplace_back();
        } else {
          fields.back() += ch;
        }
      }
      at = end + 2;
    }
    return rows;
  }

  std::shared_ptr<plat::gfx::Bitmap> Picture(VViewGraph& view, const std::string& name) {
    view.GetRoot()->Invalidate(VVisualArea::kStateLayout);
    ui::update_window(view.handle());
    auto picture = ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES"))
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    return picture;
  }
};

TEST_F(AveragedGraphTest, AGraphOfAnAverageDrawsItsMeanOnceItsDeviationsAreIgnored) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportWalkWithTwoCycles(*report);
  ASSERT_NE(trial, nullptr);

  // Average Within Trial over both cycles of each side.
  prompts()
      .expect_dialog(VDlgAverageWithinTrial::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_check(VDlgAverageWithinTrial::kAcrossContextsControl, false));
        EXPECT_TRUE(dialog.set_check(VDlgAverageWithinTrial::kNominatedControl, true));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      });
  ChooseFromMenu(trial, VTreeNode::kCommandAverageWithinTrial);
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(trial->FindNode("Averaged", true));
  ASSERT_NE(averaged, nullptr);
  VDataTimeSeries* mean = shell::testing::FindSeries(averaged, "RFT1");
  ASSERT_NE(mean, nullptr);
  ASSERT_TRUE(mean->HasDeviation());

  // Its graph shows the band only.
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  VVisualGraphTrace* trace = ShowComponent(*view, *mean, 2);
  ASSERT_NE(trace, nullptr);
  ASSERT_TRUE(trace->GetShadeBand());
  const auto band = [&] {
    return CountOf(*Picture(*view, "averaged-band"), trace->GetRect(), trace->GetShadeColour());
  };
  EXPECT_GT(band(), 200);

  ChooseFromMenu(averaged, VTreeNodeAveraged::kCommandIgnoreStdev);
  ChooseFromMenu(averaged, VTreeNodeAveraged::kCommandRecalculate);
  ASSERT_EQ(shell::testing::FindSeries(averaged, "RFT1"), mean);
  const auto picture = Picture(*view, "averaged-ignored");
  EXPECT_GT(CountOf(*picture, trace->GetRect(), trace->GetPenColour()), 100) << "the mean is drawn";
}

// A trace shown as the average of its cycles ("Average Traces") gives the text export what the
// page of thumbnails draws: across the cycle the mean of the cycles, and under it their standard
// deviation, not the samples of the one cycle under the clock and a deviation of nought.
TEST_F(AveragedGraphTest, TheTextOfACycleAverageHoldsTheMeanAndDeviationItDraws) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportWalkWithTwoCycles(*report);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = shell::testing::FindSeries(trial, "RFT1");
  ASSERT_NE(marker, nullptr);
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  VVisualGraphTrace* trace = ShowComponent(*view, *marker, 3);
  ASSERT_NE(trace, nullptr);
  ASSERT_NE(trace->GetContext(), nullptr);

  const plat::Handle main = app_->GetMainFrame()->handle();
  graph_pane::ChooseFromPaneMenu(Input(), prompts(), main, *view,
                                 VViewGraph::kCommandAverageTraces);
  ASSERT_EQ(trace->GetDisplayMode(), VVisualGraphTrace::kModeAverage);
  ASSERT_TRUE(trace->GetShadeBand());
  graph_pane::ChooseFromPaneMenu(Input(), prompts(), main, *view,
                                 VViewGraph::kCommandThumbnailView);
  Picture(*view, "average-page");
  constexpr int32_t kPoints = 11;
  const std::vector<std::vector<std::string>> copied = CopiedText(*view, kPoints);

  // The two rows: the means after the trial, name, flag and unit; the deviations under them.
  ASSERT_GE(copied.size(), 2u);
  const std::vector<std::string>& means = copied[0];
  const std::vector<std::string>& spreads = copied[1];
  ASSERT_EQ(means.size(), 4u + kPoints + 1) << means.size();
  ASSERT_EQ(spreads.size(), 4u + kPoints + 1) << spreads.size();

  // What the cycles give at each point: the same share of every cycle as of the cycle the
  // window shows, the samples read between frames as the curve joins them.
  VEventContext* context = trace->GetContext();
  std::vector<VRange> cycles;
  for (int32_t i = 0; i < context->GetCycleCount(); ++i) {
    if (context->IsCycleIncluded(i, 0)) cycles.push_back(context->GetCycleRange(i, false));
  }
  ASSERT_GE(cycles.size(), 2u);
  const VRange& window = trace->GetWindow();
  const VRange* shown = nullptr;
  for (const VRange& cycle : cycles) {
    if (cycle.GetMinimum() <= window.GetMinimum() && window.GetMinimum() <= cycle.GetMaximum())
      shown = &cycle;
  }
  ASSERT_NE(shown, nullptr);
  const std::vector<double>& samples = trace->GetSamples().GetValues();
  const double origin = trace->GetTimeRange().GetMinimum();
  const double rate = trace->GetRate();
  const auto sample_at = [&](double time) {
    const double x = (time - origin) * rate;
    const auto i = static_cast<size_t>(x);
    const double f = x - static_cast<double>(i);
    return f > 0.0 && i + 1 < samples.size() ? samples[i] + (samples[i + 1] - samples[i]) * f
                                             : samples[i];
  };
  // The numbers are written in the unit the row names.
  VUnit* unit = VUnitManager::Instance().FindUnit(means[3]);
  ASSERT_NE(unit, nullptr) << means[3];
  const double scale = trace->GetValueRange().GetMaximum() - trace->GetValueRange().GetMinimum();
  ASSERT_GT(scale, 0.0);
  double largest_spread = 0.0;
  for (int32_t k = 0; k < kPoints; ++k) {
    const double time =
        window.GetMinimum() + (window.GetMaximum() - window.GetMinimum()) * k / (kPoints - 1);
    const double share = (time - shown->GetMinimum()) / (shown->GetMaximum() - shown->GetMinimum());
    double sum = 0.0;
    double squares = 0.0;
    for (const VRange& cycle : cycles) {
      const double v =
          sample_at(cycle.GetMinimum() + share * (cycle.GetMaximum() - cycle.GetMinimum()));
      sum += v;
      squares += v * v;
    }
    const auto n = static_cast<double>(cycles.size());
    const double mean = sum / n;
    const double spread = std::sqrt(std::max(0.0, (squares - n * mean * mean) / (n - 1.0)));
    largest_spread = std::max(largest_spread, spread);
    // The text holds each number to two significant figures or so: a hundredth of the range.
    const auto shown_value = [&](const std::string& text) { return unit->ToBase(std::stod(text)); };
    EXPECT_NEAR(shown_value(means[4 + k]), mean, scale / 100) << "point " << k;
    EXPECT_NEAR(shown_value(spreads[4 + k]), spread, scale / 100) << "point " << k;
  }
  EXPECT_GT(largest_spread, scale / 10) << "the two cycles differ";
}

// ASCII to Clipboard of a graph over time writes a value at each of the points the options ask
// for, the last at the trial's last frame, each the file's own number read between frames.
TEST_F(AveragedGraphTest, TheTextOfATimeGraphHoldsEveryPointToTheLastFrame) {
  const c3dsample::C3DSampleFile file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"));
  ASSERT_EQ(file.Text("POINT:LABELS", 0), "RFT1");
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial("c3d/Eb015pi.c3d");
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = shell::testing::FindSeries(trial, "RFT1");
  ASSERT_NE(marker, nullptr);
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(ShowComponent(*view, *marker, 1), nullptr);
  graph_pane::ChooseFromPaneMenu(Input(), prompts(), app_->GetMainFrame()->handle(), *view,
                                 VViewGraph::kCommandThumbnailView);
  constexpr int32_t kPoints = 51;
  const std::vector<std::vector<std::string>> copied = CopiedText(*view, kPoints);
  ASSERT_FALSE(copied.empty());
  const std::vector<std::string>& fields = copied.front();
  ASSERT_EQ(fields.size(), 4u + kPoints + 1) << fields.size();
  VUnit* unit = VUnitManager::Instance().FindUnit(fields[3]);
  ASSERT_NE(unit, nullptr) << fields[3];
  // Point k at k / 50 of the trial, read between its two frames; the text holds whole
  // millimetres.
  const double last = static_cast<double>(file.Frames() - 1);
  for (int32_t k = 0; k < kPoints; ++k) {
    ASSERT_FALSE(fields[4 + static_cast<size_t>(k)].empty()) << "point " << k;
    const double at = last * k / (kPoints - 1);
    const auto frame = static_cast<size_t>(std::min(std::floor(at), last - 1));
    const double f = at - static_cast<double>(frame);
    const double x_mm = (1 - f) * file.Point(frame, 0, 0) + f * file.Point(frame + 1, 0, 0);
    EXPECT_NEAR(unit->ToBase(std::stod(fields[4 + static_cast<size_t>(k)])), x_mm / 1000, 0.6e-3)
        << "point " << k;
  }
}

}  // namespace
}  // namespace averaged_graph_test
