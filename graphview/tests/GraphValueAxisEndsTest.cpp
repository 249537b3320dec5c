// The ends of a graph's value axis on screen: the automatic value range runs from the curve's
// lowest sample to its highest, so those samples lie on the plot's bottom and top rows. A stretch
// of samples at the lowest value (a foot marker's height while the foot stands, one stance of a
// gait cycle) must show as a line just above the time axis, not vanish into the axis line, and
// the axis line stays whole under it. Every curve of a graph lies inside its automatic value
// range, a component that keeps one value all through the trial too. The trials come through the
// program's import and the graphs from the data bar's graph command.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VGraphTraceSamples.h"
#include "drawing/VVisualAxis.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "graphview/VViewGraph.h"
#include "graphview/tests/LeftSideWalk.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/PrefsStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"

namespace value_axis_ends_test {
namespace {

VDataTimeSeries* SeriesNamed(VTreeNode* folder, const std::string& name) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    auto* series = dynamic_cast<VDataTimeSeries*>(folder->GetData(i));
    if (series && series->GetName(false) == name) return series;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataTimeSeries* found = SeriesNamed(folder->GetChild(i), name)) return found;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> All(VVisual* visual) {
  return shell::testing::AllVisuals<T>(visual);
}

using graphview_test::Extremes;

class GraphValueAxisEndsTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
  }

  // The series' row chosen in the data bar and the command chosen from the menu a right click
  // on it opens: the report's graph pane, shown and drawn, or null.
  VViewGraph* GraphFromRowMenu(VValdrinViewerDoc& report, VDataTimeSeries* series,
                               uint32_t command) {
    VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
    if (bar == nullptr || !shell::testing::SelectBarRows(Input(), *bar, {series}) ||
        !shell::testing::ChooseFromShortcutMenu(Input(), prompts(), plat::kNullHandle,
                                                bar->GetValueList()->handle(), command)) {
      return nullptr;
    }
    plat::ui::pump_pending();
    VViewGraph* view = nullptr;
    for (plat::fw::View* pane : report.views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(pane)) view = graph;
    }
    if (view == nullptr) return nullptr;
    ShowUpwards(view->handle());
    plat::ui::pump_pending();
    plat::ui::update_window(view->handle());
    return view;
  }
};

TEST_F(GraphValueAxisEndsTest, TheLowestAndHighestSamplesShowInsideThePlotAboveTheTimeAxis) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  // The integer sample keeps a foot marker's height at one value while the foot stands.
  VTreeNode* trial = ImportTrial("c3d/Eb015pi.c3d");
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* foot = SeriesNamed(trial, "RFT1");
  ASSERT_NE(foot, nullptr);
  VViewGraph* view = GraphFromRowMenu(*report, foot, resources::ids::kMenuComponent3);
  ASSERT_NE(view, nullptr) << "no graph pane";
  const std::shared_ptr<plat::gfx::Bitmap> picture = plat::ui::compose_window(view->handle());
  ASSERT_NE(picture, nullptr);

  std::vector<VVisualGraphTrace*> traces = All<VVisualGraphTrace>(view->GetRoot());
  ASSERT_EQ(traces.size(), 1u);
  const VVisualGraphTrace& trace = *traces[0];
  std::vector<VVisualGraphCache*> panes = All<VVisualGraphCache>(view->GetRoot());
  ASSERT_EQ(panes.size(), 1u);
  const plat::Rect plot = panes[0]->GetRect();
  const VVisualAxis* time_axis = nullptr;
  for (VVisualAxis* axis : All<VVisualAxis>(view->GetRoot())) {
    if (axis->IsHorizontal()) time_axis = axis;
  }
  ASSERT_NE(time_axis, nullptr);
  const int32_t axis_row = time_axis->GetRect().top;
  ASSERT_EQ(axis_row, plot.bottom) << "the plot sits on the time axis";

  const VGraphTraceSamples& samples = trace.GetSamples();
  const std::vector<double>& values = samples.GetValues();
  const auto [lowest, highest] = Extremes(values);
  ASSERT_LT(lowest, highest);
  const VRange& window = trace.GetWindow();
  const VGraphSpan shown{window.GetMinimum(), window.GetMaximum(), true};
  auto column_of = [&](size_t i) {
    return samples.TimeToX(
        samples.GetTimeRange().minimum + static_cast<double>(i) / samples.GetRate(), shown);
  };
  auto in_trace_colour = [&](int32_t x, int32_t y) {
    return (picture->pixel(x, y) & 0xFFFFFFu) == (trace.GetColour() & 0xFFFFFFu);
  };

  // The stance: consecutive samples at the lowest value, drawn along the plot's bottom row.
  int32_t at_lowest = 0;
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    if (values[i] != lowest || values[i + 1] != lowest) continue;
    ++at_lowest;
    const int32_t from = column_of(i);
    const int32_t to = column_of(i + 1);
    for (int32_t x = from; x <= to; ++x) {
      EXPECT_TRUE(in_trace_colour(x, plot.bottom - 1))
          << "the stance at sample " << i << " does not show at column " << x;
      EXPECT_EQ(picture->pixel(x, axis_row) & 0xFFFFFFu, time_axis->GetColour() & 0xFFFFFFu)
          << "the time axis is cut at column " << x;
    }
  }
  ASSERT_GT(at_lowest, 0) << "no stretch of samples at the lowest value";

  // The highest sample lies on the plot's top row.
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] != highest) continue;
    EXPECT_TRUE(in_trace_colour(column_of(i), plot.top)) << "the highest sample " << i;
  }
}

// A made-up walker's thigh marker keeps one sideways position (Y) all through the trial, below its
// forward travel (X) and its height (Z). Its row's menu in the data bar draws the coordinates in a
// graph; each curve shows inside the plot, clear of the frame and of the time axis line, the one
// that keeps its value too: at the low end of the range with the others, or alone.
TEST_F(GraphValueAxisEndsTest, EachComponentShowsInsideThePlotAConstantOneToo) {
  struct Case {
    const char* report;
    uint32_t command;
    size_t curves;
  };
  const Case cases[] = {
      {"All", resources::ids::kMenuComponentsAll, 3},
      {"Sideways", resources::ids::kMenuComponent2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    VValdrinViewerDoc* report = NewReport(c.report);
    ASSERT_NE(report, nullptr);
    VTreeNode* trial = ImportTrial("model/Walk.c3d");
    ASSERT_NE(trial, nullptr);
    VDataTimeSeries* thigh = SeriesNamed(trial, "LFEA");
    ASSERT_NE(thigh, nullptr);
    VViewGraph* view = GraphFromRowMenu(*report, thigh, c.command);
    ASSERT_NE(view, nullptr) << "no graph pane";
    const std::shared_ptr<plat::gfx::Bitmap> picture = plat::ui::compose_window(view->handle());
    ASSERT_NE(picture, nullptr);

    std::vector<VVisualGraphCache*> panes = All<VVisualGraphCache>(view->GetRoot());
    ASSERT_EQ(panes.size(), 1u);
    const plat::Rect plot = panes[0]->GetRect();
    const VVisualRuler* value_ruler = nullptr;
    for (VVisualRuler* ruler : All<VVisualRuler>(view->GetRoot())) {
      if (!ruler->IsHorizontal()) value_ruler = ruler;
    }
    ASSERT_NE(value_ruler, nullptr);
    const VRange& axis = value_ruler->GetRange();
    std::vector<VVisualGraphTrace*> traces = All<VVisualGraphTrace>(view->GetRoot());
    ASSERT_EQ(traces.size(), c.curves);
    bool constant_seen = false;
    for (const VVisualGraphTrace* trace : traces) {
      const auto [lowest, highest] = Extremes(trace->GetSamples().GetValues());
      ASSERT_LE(lowest, highest) << trace->GetName();
      if (lowest == highest) constant_seen = true;
      EXPECT_TRUE(axis.GetMinimum() <= lowest && highest <= axis.GetMaximum())
          << trace->GetName() << " from " << lowest << " to " << highest << " outside the axis's "
          << axis.GetMinimum() << " to " << axis.GetMaximum();
      // Its colour along the plot on rows apart from the frame above and the axis line below.
      const uint32_t colour = trace->GetColour() & 0xFFFFFFu;
      int32_t drawn = 0;
      for (int32_t y = plot.top + 3; y < plot.bottom - 3 && y < picture->height(); ++y) {
        for (int32_t x = plot.left; x < plot.right && x < picture->width(); ++x) {
          if ((picture->pixel(x, y) & 0xFFFFFFu) == colour) ++drawn;
        }
      }
      EXPECT_GT(drawn, plot.width() / 2) << trace->GetName() << " does not show in the plot";
    }
    EXPECT_TRUE(constant_seen) << "no component keeps one value";
  }
}

}  // namespace
}  // namespace value_axis_ends_test
