// A graph pane follows what a person does to its axes and its size: "Zoom Out" on an axis moves
// every curve to the new range (a known sample's pixel moves where the wider axis puts it), on a
// plain time axis and on one normalised to the gait cycle; and a pane whose window changes size
// draws the same picture as a new pane of that size.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/VGraphTraceSamples.h"
#include "drawing/VVisualArea.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "graphview/VViewTimebar.h"
#include "graphview/tests/GraphPaneChoice.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace {

template <typename T>
void VisualsOf(VVisual* visual, std::vector<T*>& found) {
  if (auto* wanted = dynamic_cast<T*>(visual)) found.push_back(wanted);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) VisualsOf(visual->ChildAt(i), found);
}

// Where a sample of the trace shows in the pane: its pixel, from the trace's own mapping.
plat::Point SamplePixel(VVisualGraphTrace& trace, size_t index) {
  const VGraphTraceSamples& samples = trace.GetSamples();
  const double t = samples.GetTimeRange().minimum + static_cast<double>(index) / samples.GetRate();
  const VGraphSpan window =
      VGraphSpan::Of(trace.GetWindow().GetMinimum(), trace.GetWindow().GetMaximum());
  return {samples.TimeToX(t, window), samples.ValueToY(samples.GetValues()[index])};
}

// Whether the picture shows the colour within two pixels of the point.
bool ShowsNear(const plat::gfx::Bitmap& picture, plat::Point p, uint32_t colour) {
  for (int32_t dy = -2; dy <= 2; ++dy) {
    for (int32_t dx = -2; dx <= 2; ++dx) {
      const int32_t x = p.x + dx;
      const int32_t y = p.y + dy;
      if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) continue;
      if ((picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    }
  }
  return false;
}

class GraphPaneSizeAndZoomTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
  }

  // A report with a trial and a graph pane showing the marker's second component; with a cycle,
  // the marker's side first has one gait cycle, from a foot contact at 2 s to one at 4 s.
  VViewGraph* GraphOfMarker(VTreeNode*& trial, bool with_cycle = false) {
    report_ = NewReport("Walk");
    if (report_ == nullptr) return nullptr;
    VPanedWndFrame* frame = report_->GetFrame();
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    if (made == nullptr || !frame->AddView(made)) return nullptr;
    auto* view = dynamic_cast<VViewGraph*>(made);
    ShowUpwards(view->handle());
    trial = app_->GetFileManager()->ImportFile(plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {},
                                               false);
    if (trial == nullptr) return nullptr;
    VDataTimeSeries* marker = shell::testing::FindSeries(trial, "RFT1");
    if (marker == nullptr) return nullptr;
    if (with_cycle && !AddCycle(trial, marker)) return nullptr;
    marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
    view->DropData(marker);
    plat::ui::pump_pending();
    return view;
  }

  // The cycle in the context the marker's side uses.
  static bool AddCycle(VTreeNode* trial, VDataTimeSeries* marker) {
    const double end = marker->GetRange().GetMaximum();
    if (end < 4.5) return false;
    VEventContext::CreateDefaultContexts(trial, end, false);
    VEventContext* left = marker->GetEventContext();
    if (left == nullptr) return false;
    for (double t : {2.0, 4.0}) {
      VRef<VDataEventInstant> contact = MakeRef<VDataEventInstant>(
          "Foot Contact " + std::to_string(t), VDataEventInstant::kFootContact, t);
      left->AddElement(contact.get());
    }
    left->BuildCycles(true, false, false);
    return left->GetCycleCount() >= 1;
  }

  static std::shared_ptr<plat::gfx::Bitmap> Picture(VViewGraph& view, const std::string& name) {
    plat::ui::update_window(view.handle());
    auto picture = plat::ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES"); keep && picture)
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    return picture;
  }

  static VVisualRuler* TimeRuler(VViewGraph& view) {
    std::vector<VVisualRuler*> rulers;
    VisualsOf(view.GetRoot(), rulers);
    for (VVisualRuler* ruler : rulers) {
      if (ruler->IsHorizontal() && ruler->IsShown()) return ruler;
    }
    return nullptr;
  }

  // "Zoom Out" from the menu a right click on the middle of the time ruler opens.
  void ZoomOut(VViewGraph& view, VVisualRuler& ruler,
               std::source_location where = std::source_location::current()) {
    plat::ui::update_window(view.handle());
    const plat::Rect drawn = ruler.GetLastDrawn();
    ASSERT_FALSE(drawn.is_empty()) << "the ruler is not drawn";
    graph_pane::ChooseAt(Input(), prompts(), view, drawn.center(), VVisualRuler::kCommandZoomOut,
                         where);
  }

  // The sample in the middle of the trace's window, its pixel before and after "Zoom Out", and
  // whether the pane shows the curve there each time.
  void ExpectZoomOutMovesTheCurve(VViewGraph& view, const std::string& name) {
    std::vector<VVisualGraphTrace*> traces;
    VisualsOf(view.GetRoot(), traces);
    ASSERT_EQ(traces.size(), 1u);
    VVisualGraphTrace& trace = *traces[0];
    VVisualRuler* ruler = TimeRuler(view);
    ASSERT_NE(ruler, nullptr);
    auto before = Picture(view, name + "-before");
    const VRange axis = ruler->GetRange();
    const double window_start = trace.GetWindow().GetMinimum();
    const double window_width = trace.GetWindow().GetMaximum() - window_start;
    ASSERT_GT(window_width, 0.0);
    const VGraphTraceSamples& samples = trace.GetSamples();
    // A sample a quarter into the window, whose pixel moves towards the middle.
    const auto index = static_cast<size_t>(
        (window_start + window_width / 4 - samples.GetTimeRange().minimum) * samples.GetRate());
    ASSERT_LT(index, samples.GetValues().size());
    const plat::Point was = SamplePixel(trace, index);
    const plat::Rect area = samples.GetRect();
    ASSERT_TRUE(ShowsNear(*before, was, trace.GetPenColour())) << name;

    ZoomOut(view, *ruler);
    const double width = axis.GetMaximum() - axis.GetMinimum();
    EXPECT_NEAR(ruler->GetRange().GetMinimum(), axis.GetMinimum() - width / 2, 1e-9) << name;
    EXPECT_NEAR(ruler->GetRange().GetMaximum(), axis.GetMaximum() + width / 2, 1e-9) << name;
    auto after = Picture(view, name + "-zoomed-out");
    // The window is twice as wide around the same middle: the sample a quarter into the old
    // window lies three eighths into the new one.
    EXPECT_NEAR(trace.GetWindow().GetMinimum(), window_start - window_width / 2, 1e-6) << name;
    EXPECT_NEAR(trace.GetWindow().GetMaximum(), window_start + window_width * 1.5, 1e-6) << name;
    const plat::Point now = SamplePixel(trace, index);
    EXPECT_NEAR(now.x, area.left + area.width() * 3 / 8, 2) << name;
    EXPECT_GT(now.x - was.x, area.width() / 16) << name;
    EXPECT_TRUE(ShowsNear(*after, now, trace.GetPenColour()))
        << name << ": no curve at the new place";
  }

  VValdrinViewerDoc* report_ = nullptr;
};

TEST_F(GraphPaneSizeAndZoomTest, ZoomOutMovesTheCurvesOnAPlainTimeAxis) {
  VTreeNode* trial = nullptr;
  VViewGraph* view = GraphOfMarker(trial);
  ASSERT_NE(view, nullptr);
  ExpectZoomOutMovesTheCurve(*view, "zoom-plain");
}

TEST_F(GraphPaneSizeAndZoomTest, ZoomOutMovesTheCurvesOnAnAxisNormalisedToTheCycle) {
  VTreeNode* trial = nullptr;
  VViewGraph* view = GraphOfMarker(trial, true);
  ASSERT_NE(view, nullptr);
  report_->GetTimeManager()->SetTime(VDouble(3.0, VUnitManager::Instance().FindUnit("s")));
  plat::ui::pump_pending();
  // A trace whose data has an event context is shown normalised to the cycle at once.
  VVisualRuler* ruler = TimeRuler(*view);
  ASSERT_NE(ruler, nullptr);
  ASSERT_EQ(ruler->GetRange().GetUnit(), VUnitManager::Instance().GetPercentUnit());
  std::vector<VVisualGraphTrace*> traces;
  VisualsOf(view->GetRoot(), traces);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_NEAR(traces[0]->GetWindow().GetMinimum(), 2.0, 0.02) << "the trace shows the cycle";
  EXPECT_NEAR(traces[0]->GetWindow().GetMaximum(), 4.0, 0.02) << "the trace shows the cycle";
  ExpectZoomOutMovesTheCurve(*view, "zoom-normalised");
}

// The report's window made smaller, then larger, as a person drags its border: after each
// change the pane's picture, as the screen repaints it, is the picture a pane of that size draws
// when it is drawn from scratch.
TEST_F(GraphPaneSizeAndZoomTest, APaneRepaintsWhollyAfterItsSizeChanges) {
  VTreeNode* trial = nullptr;
  VViewGraph* view = GraphOfMarker(trial);
  ASSERT_NE(view, nullptr);
  Picture(*view, "resize-start");
  const plat::Handle frame = report_->GetFrame()->handle();
  const plat::Rect start = plat::ui::window_rect_in_parent(frame);
  ASSERT_GT(start.width(), 400);
  ASSERT_GT(start.height(), 300);
  const plat::Rect sizes[] = {
      {start.left, start.top, start.left + start.width() * 2 / 3, start.top + start.height() / 2},
      {start.left, start.top, start.left + start.width() * 3 / 4, start.top + start.height()},
      start};
  int step = 0;
  for (const plat::Rect& size : sizes) {
    ++step;
    ASSERT_TRUE(plat::ui::move_window(frame, size, true));
    plat::ui::pump_pending();
    const plat::Rect client = plat::ui::client_rect(view->handle());
    auto resized = Picture(*view, "resize-" + std::to_string(step));
    ASSERT_NE(resized, nullptr);
    // The same pane drawn from scratch at this size.
    view->GetRoot()->Invalidate(VVisualArea::kStateLayout);
    plat::ui::invalidate_rect(view->handle(), nullptr, false);
    auto fresh = Picture(*view, "resize-" + std::to_string(step) + "-fresh");
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(resized->width(), client.width());
    ASSERT_EQ(fresh->width(), resized->width());
    ASSERT_EQ(fresh->height(), resized->height());
    int64_t differing = 0;
    for (int32_t y = 0; y < fresh->height(); ++y) {
      for (int32_t x = 0; x < fresh->width(); ++x)
        differing += fresh->pixel(x, y) != resized->pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << "step " << step << ": the pane kept parts of its old picture";
  }
}

// The time bar's pane of the main window, made narrower and wider again: after each change its
// picture is the one it draws from scratch at that size.
TEST_F(GraphPaneSizeAndZoomTest, TheTimeBarRepaintsWhollyAfterItsSizeChanges) {
  VTreeNode* trial = nullptr;
  ASSERT_NE(GraphOfMarker(trial), nullptr);
  VViewTimebar* line = app_->GetMainFrame()->GetTimeDialogBar()->GetTimebarView();
  ASSERT_NE(line, nullptr);
  ShowUpwards(line->handle());
  plat::ui::update_window(line->handle());
  const plat::Rect start = plat::ui::window_rect_in_parent(line->handle());
  ASSERT_GT(start.width(), 200);
  int step = 0;
  for (const int32_t width : {start.width() * 2 / 3, start.width()}) {
    ++step;
    ASSERT_TRUE(plat::ui::move_window(
        line->handle(), {start.left, start.top, start.left + width, start.bottom}, true));
    plat::ui::pump_pending();
    plat::ui::update_window(line->handle());
    auto resized = plat::ui::compose_window(line->handle());
    line->GetRoot()->Invalidate(VVisualArea::kStateLayout);
    plat::ui::invalidate_rect(line->handle(), nullptr, false);
    plat::ui::update_window(line->handle());
    auto fresh = plat::ui::compose_window(line->handle());
    ASSERT_TRUE(resized && fresh);
    ASSERT_EQ(resized->width(), width);
    int64_t differing = 0;
    for (int32_t y = 0; y < fresh->height(); ++y) {
      for (int32_t x = 0; x < fresh->width(); ++x)
        differing += fresh->pixel(x, y) != resized->pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << "step " << step << ": the time bar kept parts of its old picture";
  }
}

}  // namespace
