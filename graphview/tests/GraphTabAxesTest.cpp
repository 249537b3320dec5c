// The axes of a graph pane's tabs: each tab, when selected, shows its own value and time ranges,
// units and labels on the rulers, and its curves land where those rulers put their values; a
// value ruler covers every curve of its graph; and the report saved and opened again keeps each
// tab's own axes. The graphs are made as the data bar's graph commands make them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VGraphTraceSamples.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualLabel.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSelectionBar.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "graphview/tests/GraphFromData.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnit.h"
#include "views/VVisualiseData.h"

namespace tab_axes_test {
namespace {

using graph_test::Graph;

// The data bar's graph commands.
constexpr uint32_t kComponentsAll = 32879;
constexpr uint32_t kComponentX = 32883;
constexpr uint32_t kComponentZ = 32885;
constexpr uint32_t kVelocityMagnitude = 33100;

VDataTimeSeries* FindNamed(VTreeNode* folder, const std::string& name) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    auto* series = dynamic_cast<VDataTimeSeries*>(folder->GetData(i));
    if (series && series->GetName(false) == name) return series;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataTimeSeries* found = FindNamed(folder->GetChild(i), name)) return found;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> All(VVisual* visual) {
  return shell::testing::AllVisuals<T>(visual);
}

// The texts the ruler writes at its labelled ticks.
std::vector<std::string> TickTexts(const VVisualRuler& ruler) {
  std::vector<std::string> texts;
  for (double value : ruler.GetTicks().major_values) {
    char text[64];
    std::snprintf(text, sizeof text, ruler.GetLabelFormat().c_str(), value);
    texts.push_back(text);
  }
  return texts;
}

std::string Join(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : " ") + text;
  return joined;
}

// What one tab shows when it is selected.
struct Axes {
  VRange value;
  VRange time;
  std::string value_ticks;
  std::string value_label;
};

class GraphTabAxesTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
  }

  // A new report with a graph pane and the Eb015pi trial imported.
  VViewGraph* OpenPaneWithTrial() {
    report_ = NewReport("Walk");
    if (report_ == nullptr) return nullptr;
    VPanedWndFrame* frame = report_->GetFrame();
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    if (made == nullptr || !frame->AddView(made)) return nullptr;
    auto* view = dynamic_cast<VViewGraph*>(made);
    ShowUpwards(view->handle());
    trial_ = app_->GetFileManager()->ImportFile(plat::testkit::test_data_path("c3d/Eb015pi.c3d"),
                                                {}, false);
    if (trial_ == nullptr) return nullptr;
    plat::ui::pump_pending();
    return view;
  }

  // Clicks the tab of the graph with the title, as a person does.
  void SelectTab(VViewGraph& view, const std::string& title) {
    plat::ui::update_window(view.handle());
    auto bars = All<VVisualSelectionBar>(view.GetRoot());
    ASSERT_EQ(bars.size(), 1u);
    const std::vector<std::string>& names = bars[0]->GetNames();
    const std::vector<plat::Rect>& tabs = bars[0]->GetTabRects();
    size_t tab = 0;
    while (tab < names.size() && names[tab] != title) ++tab;
    ASSERT_LT(tab, names.size()) << title;
    ASSERT_LT(tab, tabs.size());
    const plat::Point middle{(tabs[tab].left + tabs[tab].right) / 2,
                             (tabs[tab].top + tabs[tab].bottom) / 2};
    plat::testkit::DesktopInput(clock()).click(view.handle(), middle);
    plat::ui::update_window(view.handle());
  }

  static VVisualRuler* Ruler(VViewGraph& view, bool vertical) {
    for (VVisualRuler* ruler : All<VVisualRuler>(view.GetRoot())) {
      if ((ruler->IsHorizontal() == 0) == vertical && ruler->IsShown()) return ruler;
    }
    return nullptr;
  }

  static VVisualGraphCache* GraphTitled(VViewGraph& view, const std::string& title) {
    for (VVisualGraphCache* graph : All<VVisualGraphCache>(view.GetRoot())) {
      if (graph->GetName() == title) return graph;
    }
    return nullptr;
  }

  static std::vector<std::string> Titles(VViewGraph& view) {
    std::vector<std::string> titles;
    for (VVisualGraphCache* graph : All<VVisualGraphCache>(view.GetRoot())) {
      if (graph->GetChildCount() > 0) titles.push_back(graph->GetName());
    }
    return titles;
  }

  // What the rulers and the value label show now.
  static Axes Shown(VViewGraph& view) {
    Axes axes;
    VVisualRuler* value = Ruler(view, true);
    VVisualRuler* time = Ruler(view, false);
    if (value) {
      axes.value = value->GetRange();
      axes.value_ticks = Join(TickTexts(*value));
    }
    if (time) axes.time = time->GetRange();
    for (VVisualLabel* label : All<VVisualLabel>(view.GetRoot())) {
      if (label->GetKind() == VVisualLabel::kKindYLabel)
        axes.value_label = label->ExpandText(label->GetName());
    }
    return axes;
  }

  // The selected tab's rulers are its graph's own: the value ruler spans the graph's value
  // range in its unit, covers every curve of the graph, and each curve's highest and lowest
  // samples land on the pixels the ruler gives their values.
  static void ExpectTabAxes(VViewGraph& view, const std::string& title, const std::string& when) {
    SCOPED_TRACE(when + ": tab " + title);
    VVisualGraphCache* graph = GraphTitled(view, title);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->IsActive(), 1);
    VVisualRuler* ruler = Ruler(view, true);
    ASSERT_NE(ruler, nullptr);
    const VRange& shown = ruler->GetRange();
    const VRange& own = graph->GetValueRange();
    ASSERT_TRUE(shown.IsSet());
    ASSERT_TRUE(own.IsSet());
    EXPECT_DOUBLE_EQ(shown.GetMinimum(), own.GetMinimum());
    EXPECT_DOUBLE_EQ(shown.GetMaximum(), own.GetMaximum());
    ASSERT_NE(shown.GetUnit(), nullptr);
    ASSERT_NE(own.GetUnit(), nullptr);
    EXPECT_EQ(shown.GetUnit()->GetName(), own.GetUnit()->GetName());
    // The value label names the graph's quantity and unit.
    const Axes axes = Shown(view);
    EXPECT_NE(axes.value_label.find(own.GetUnit()->GetName()), std::string::npos)
        << axes.value_label;
    // Every tick text is a value inside the range, in the unit shown.
    const double scale = own.GetUnit()->GetScale();
    const double offset = own.GetUnit()->GetOffset();
    const std::vector<double>& ticks = ruler->GetTicks().major_values;
    ASSERT_GE(ticks.size(), 2u) << axes.value_ticks;
    EXPECT_GE(ticks.front(), (own.GetMinimum() - offset) * scale - 1e-6) << axes.value_ticks;
    EXPECT_LE(ticks.back(), (own.GetMaximum() - offset) * scale + 1e-6) << axes.value_ticks;
    std::vector<VVisualGraphTrace*> traces = All<VVisualGraphTrace>(graph);
    ASSERT_FALSE(traces.empty());
    for (VVisualGraphTrace* trace : traces) {
      const VGraphTraceSamples& samples = trace->GetSamples();
      const std::vector<double>& values = samples.GetValues();
      double low = INFINITY;
      double high = -INFINITY;
      for (double v : values) {
        if (std::isnan(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
      }
      ASSERT_LE(low, high) << trace->GetName();
      EXPECT_GE(low, shown.GetMinimum() - 1e-9) << trace->GetName() << " runs off the plot";
      EXPECT_LE(high, shown.GetMaximum() + 1e-9) << trace->GetName() << " runs off the plot";
      for (double v : {low, high}) {
        EXPECT_NEAR(samples.ValueToY(v), ruler->PixelOf(v), 2) << trace->GetName() << " " << v;
      }
    }
  }

  VValdrinViewerDoc* report_ = nullptr;
  VTreeNode* trial_ = nullptr;
};

TEST_F(GraphTabAxesTest, EachSelectedTabShowsItsOwnAxesAndKeepsThemThroughSaveAndReopen) {
  VViewGraph* view = OpenPaneWithTrial();
  ASSERT_NE(view, nullptr);
  VDataTimeSeries* marker = FindNamed(trial_, "RSK3");
  ASSERT_NE(marker, nullptr);
  VDataTimeSeries* plate = shell::testing::FirstPlate(trial_);
  ASSERT_NE(plate, nullptr);
  // A tab for each of the marker's components (one unit, three ranges), one for its speed and
  // one for the plate's vertical force.
  for (uint32_t component = kComponentX; component <= kComponentZ; ++component)
    Graph(*view, component, marker);
  Graph(*view, kVelocityMagnitude, marker);
  Graph(*view, kComponentZ, plate);
  const std::vector<std::string> titles = Titles(*view);
  ASSERT_EQ(titles.size(), 5u);
  for (const std::string& title : titles)
    ASSERT_EQ(All<VVisualGraphTrace>(GraphTitled(*view, title)).size(), 1u) << title;

  ExpectTabAxes(*view, titles.back(), "made last");
  std::vector<Axes> shown;
  for (const std::string& title : titles) {
    SelectTab(*view, title);
    ExpectTabAxes(*view, title, "selected");
    shown.push_back(Shown(*view));
  }
  for (size_t i = 1; i < shown.size(); ++i)
    EXPECT_NE(shown[i].value_ticks, shown[i - 1].value_ticks) << titles[i];
  EXPECT_NE(shown[0].value_label, shown[3].value_label);
  EXPECT_NE(shown[3].value_label, shown[4].value_label);

  // Saved with the first tab selected and opened again: each tab still shows its own axes.
  SelectTab(*view, titles[0]);
  const std::string folder = ReportsFolder() + "/Walk";
  ASSERT_TRUE(report_->OnSaveDocument(folder));
  report_->OnCloseDocument();
  report_ = nullptr;
  plat::ui::pump_pending();
  RemoveOpenReportFolder(folder);
  report_ = OpenReport(folder);
  ASSERT_NE(report_, nullptr);
  VViewGraph* reopened = nullptr;
  for (plat::fw::View* each : report_->views()) {
    if (auto* graph = dynamic_cast<VViewGraph*>(each)) reopened = graph;
  }
  ASSERT_NE(reopened, nullptr);
  ShowUpwards(reopened->handle());
  plat::ui::update_window(reopened->handle());
  ExpectTabAxes(*reopened, titles[0], "reopened");
  EXPECT_EQ(Shown(*reopened).value_ticks, shown[0].value_ticks);
  for (size_t i = titles.size(); i-- > 0;) {
    SelectTab(*reopened, titles[i]);
    ExpectTabAxes(*reopened, titles[i], "reopened");
    EXPECT_EQ(Shown(*reopened).value_ticks, shown[i].value_ticks) << titles[i];
    EXPECT_EQ(Shown(*reopened).value_label, shown[i].value_label) << titles[i];
  }
}

TEST_F(GraphTabAxesTest, AValueRulerCoversEveryTraceOfItsGraph) {
  VViewGraph* view = OpenPaneWithTrial();
  ASSERT_NE(view, nullptr);
  VDataTimeSeries* marker = FindNamed(trial_, "RSK3");
  ASSERT_NE(marker, nullptr);
  VDataTimeSeries* plate = shell::testing::FirstPlate(trial_);
  ASSERT_NE(plate, nullptr);
  // Components > All: the marker's three coordinates in one graph, the plate's three forces in
  // another; no variable of theirs has a preferred range, so each ruler spans its samples.
  Graph(*view, kComponentsAll, marker);
  Graph(*view, kComponentsAll, plate);
  const std::vector<std::string> titles = Titles(*view);
  ASSERT_EQ(titles.size(), 2u);
  for (const std::string& title : titles) {
    ASSERT_EQ(All<VVisualGraphTrace>(GraphTitled(*view, title)).size(), 3u) << title;
    SelectTab(*view, title);
    ExpectTabAxes(*view, title, "components");
  }
  // The plate's shear runs below zero, and its axis with it.
  EXPECT_LT(Ruler(*view, true)->GetRange().GetMinimum(), -20.0);
}

}  // namespace
}  // namespace tab_axes_test
