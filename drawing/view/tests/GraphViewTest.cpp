// The graph view inside the running authoring program: a report opened in its own frame, a C3D
// trial imported through the program's file manager, a marker dropped on the view, the pane
// painted, clicked and played.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VUnitManager.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/view/VViewGraph.h"
#include "drawing/view/VViewTimebar.h"
#include "fileio/VFileManager.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefs/store/VPreferences.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinTimeManager.h"
#include "shell/VValdrinViewerDoc.h"

namespace {

namespace fs = std::filesystem;

// The first time series below the folder (depth first) that answers the test.
VDataTimeSeries* FindSeries(VTreeNode* folder) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    auto* series = dynamic_cast<VDataTimeSeries*>(folder->GetData(i));
    if (series && series->GetName(false).find("RFT1") != std::string::npos) return series;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataTimeSeries* found = FindSeries(folder->GetChild(i))) return found;
  }
  return nullptr;
}

// The first visual of the kind below the visual (depth first).
template <typename T>
T* FindVisual(VVisual* visual) {
  if (auto* found = dynamic_cast<T*>(visual)) return found;
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) {
    if (T* found = FindVisual<T>(visual->ChildAt(i))) return found;
  }
  return nullptr;
}

plat::ui::LParam Point(int32_t x, int32_t y) {
  return static_cast<plat::ui::LParam>((static_cast<uint32_t>(y) << 16) |
                                       (static_cast<uint32_t>(x) & 0xFFFF));
}

class GraphViewTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    time_ = std::make_unique<plat::ui::VirtualTime>(clock());
    saved_folder_ = fs::current_path();
    const std::string program = home().path() + "/program";
    fs::create_directories(program);
    fs::create_directories(home().path() + "/reports");
    fs::current_path(program);
    VPreferences::SetProgramFolder(program);
    app_ = std::make_unique<VValdrinAuthorApp>();
    ASSERT_TRUE(app_->init_instance());
    VPreferences::Instance().automatically_normalize = 0;
  }
  void TearDown() override {
    if (document_) document_->OnCloseDocument();
    document_ = nullptr;
    owned_document_.reset();
    app_->close_all_documents();
    if (app_->main_frame() && app_->main_frame()->has_window()) app_->main_frame()->destroy();
    plat::ui::pump_pending();
    app_->exit_instance();
    app_.reset();
    plat::ui::pump_pending();
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder(std::string());
    fs::current_path(saved_folder_);
    time_.reset();
    Fixture::TearDown();
  }

  // An empty report saved and opened again in a frame that shows a graph view.
  VViewGraph* OpenReportWithGraphView() {
    const std::string folder = home().path() + "/reports/Walk";
    {
      VValdrinViewerDoc empty;
      EXPECT_TRUE(empty.OnSaveDocument(folder));
    }
    RemoveOpenReportFolder(folder);
    owned_document_ = std::make_unique<VValdrinViewerDoc>();
    document_ = owned_document_.get();
    VMainFrame& main = *app_->GetMainFrame();
    auto* frame = static_cast<VPanedWndFrame*>(main.add_child(std::make_unique<VPanedWndFrame>()));
    plat::fw::CreateContext context{document_, &GraphViewClass(), nullptr};
    EXPECT_TRUE(frame->load_child(main, 0, &context));
    EXPECT_TRUE(document_->OnOpenDocument(folder));
    // The report's frame opens with its text pane; the graph pane is made as the frame makes
    // every pane.
    for (plat::Handle window = frame->handle(); window != plat::kNullHandle;
         window = plat::ui::parent_of(window)) {
      plat::ui::show_window(window, plat::ui::sw::kShow);
    }
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    EXPECT_TRUE(made != nullptr && frame->AddView(made));
    for (plat::fw::View* view : document_->views()) {
      auto* graph = dynamic_cast<VViewGraph*>(view);
      if (!graph) continue;
      // The frame shows on the (headless) desktop as the report's template shows it.
      for (plat::Handle window = graph->handle(); window != plat::kNullHandle;
           window = plat::ui::parent_of(window)) {
        plat::ui::show_window(window, plat::ui::sw::kShow);
      }
      return graph;
    }
    return nullptr;
  }

  std::shared_ptr<plat::gfx::Bitmap> Picture(plat::fw::Wnd& view, const std::string& name) {
    plat::ui::update_window(view.handle());
    auto picture = plat::ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES")) {
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    }
    return picture;
  }

  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<VValdrinAuthorApp> app_;
  std::unique_ptr<VValdrinViewerDoc> owned_document_;
  VValdrinViewerDoc* document_ = nullptr;
  fs::path saved_folder_;
};

TEST_F(GraphViewTest, AMarkerDroppedOnTheViewIsDrawnPickedAndFollowsTheClock) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWnd(), view);
  const plat::Rect client = view->client_rect();
  ASSERT_GT(client.right - client.left, 100);
  ASSERT_GT(client.bottom - client.top, 100);

  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  // The data bar hands a marker over with the component it shows: here its height.
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());

  ASSERT_TRUE(view->CanAcceptDrop(marker, VViewGraph::kDropGraph));
  view->DropData(marker);
  auto* trace = FindVisual<VVisualGraphTrace>(view->GetRoot());
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->GetData(), marker);
  auto picture = Picture(*view, "graph-view-marker");

  // The curve's pixels lie where the samples map.
  const VGraphTraceSamples& samples = trace->GetSamples();
  const plat::Rect rect = samples.GetRect();
  ASSERT_FALSE(rect.is_empty());
  const uint32_t pen = trace->GetPenColour();
  const std::vector<double>& values = samples.GetValues();
  ASSERT_GT(values.size(), 20u);
  const VGraphSpan window =
      VGraphSpan::Of(trace->GetWindow().GetMinimum(), trace->GetWindow().GetMaximum());
  int checked = 0;
  int found = 0;
  plat::Point on_curve{-1, -1};
  for (size_t i = 1; i + 1 < values.size(); i += values.size() / 20) {
    if (std::isnan(values[i])) continue;
    const double t = samples.GetTimeRange().minimum + static_cast<double>(i) / samples.GetRate();
    const int32_t x = samples.TimeToX(t, window);
    const int32_t y = samples.ValueToY(values[i]);
    if (x < rect.left + 2 || x >= rect.right - 2 || y < rect.top + 2 || y >= rect.bottom - 2)
      continue;
    ++checked;
    bool near = false;
    for (int32_t dy = -2; dy <= 2 && !near; ++dy) {
      for (int32_t dx = -2; dx <= 2 && !near; ++dx) near = picture->pixel(x + dx, y + dy) == pen;
    }
    found += near;
    if (near && on_curve.x < 0 && x > rect.left + 20) on_curve = {x, y};
  }
  ASSERT_GT(checked, 10);
  EXPECT_GE(found, checked - 1);
  ASSERT_GE(on_curve.x, 0);

  // A click on the curve selects the marker.
  plat::ui::send_message(view->handle(), plat::ui::msg::kLButtonDown, plat::ui::mk::kLButton,
                         Point(on_curve.x, on_curve.y));
  plat::ui::send_message(view->handle(), plat::ui::msg::kLButtonUp, 0,
                         Point(on_curve.x, on_curve.y));
  EXPECT_EQ(GetActiveFrameResource().GetSelectedData(), marker);
  EXPECT_EQ(trace->GetSelected(), 1);

  // The view's commands reach the selected trace: "Increase Trace Width".
  EXPECT_TRUE(view->query_state(VVisualGraphTrace::kCommandIncreaseWidth).enabled());
  plat::ui::send_message(view->handle(), plat::ui::msg::kCommand,
                         VVisualGraphTrace::kCommandIncreaseWidth, 0);
  EXPECT_EQ(trace->GetWidth(), 2);

  // The view's time range is the clock's; playing moves the time cursor, and only the
  // cursor's columns change on the pane.
  VValdrinTimeManager* clock = document_->GetTimeManager();
  ASSERT_FALSE(clock->GetTimeAllocations().empty());
  auto before = Picture(*view, "graph-view-before-play");
  auto* cursor = FindVisual<VVisualTimeCursor>(view->GetRoot());
  ASSERT_NE(cursor, nullptr);
  const plat::Rect at_start = cursor->GetDrawnRect();
  clock->PlayForward();
  time_->advance(500);
  plat::ui::pump_pending();
  auto after = Picture(*view, "graph-view-playing");
  const plat::Rect moved = cursor->GetDrawnRect();
  EXPECT_GT(moved.left, at_start.left);
  const plat::Rect band = at_start.united(moved);
  int changed_outside = 0;
  for (int32_t y = 0; y < after->height(); ++y) {
    for (int32_t x = 0; x < after->width(); ++x) {
      if (x >= band.left - 1 && x <= band.right) continue;
      changed_outside += after->pixel(x, y) != before->pixel(x, y);
    }
  }
  EXPECT_EQ(changed_outside, 0);
  clock->Stop();
}

TEST_F(GraphViewTest, TheTimeBarShowsThePlaybackPositionAndItsEventsAndDrivesTheClock) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  Picture(*view, "time-bar-graph");

  // The main frame's playback bar follows the active report's clock.
  VTimeDialogBar* bar = app_->GetMainFrame()->GetTimeDialogBar();
  ASSERT_NE(bar, nullptr);
  VValdrinTimeManager* clock = document_->GetTimeManager();
  EXPECT_EQ(bar->GetClock(), clock);
  VViewTimebar* line = bar->GetTimebarView();
  ASSERT_TRUE(line != nullptr && line->has_window());
  plat::ui::show_window(bar->handle(), plat::ui::sw::kShow);
  const plat::Rect area = line->client_rect();
  ASSERT_GT(area.width(), 200);
  ASSERT_GT(area.height(), 40);

  // A gait event in the middle of the trial, in the context the bar shows.
  const VRange full = clock->GetFullRange();
  ASSERT_GT(full.GetMaximum() - full.GetMinimum(), 1.0);
  VEventContext::CreateDefaultContexts(trial, full.GetMaximum(), false);
  VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
  ASSERT_NE(events, nullptr);
  VEventContext* context = nullptr;
  for (int32_t i = 0; i < events->GetChildCount() && !context; ++i)
    context = dynamic_cast<VEventContext*>(events->GetChild(i));
  ASSERT_NE(context, nullptr);
  const double middle = full.GetMinimum() + (full.GetMaximum() - full.GetMinimum()) / 2;
  VRef<VDataEventInstant> event =
      MakeRef<VDataEventInstant>("General 1", VDataEventInstant::kGeneral, middle);
  context->AddElement(event.get());
  bar->ShowEventContext(*context);
  VVisualBar* shown = bar->GetEventBar(true)->GetEventContext() == context
                          ? bar->GetEventBar(true)
                          : bar->GetEventBar(false);
  ASSERT_EQ(shown->GetEventContext(), context);
  std::vector<double> times;
  shown->CollectEventTimes(times);
  EXPECT_NE(std::find(times.begin(), times.end(), middle), times.end());
  EXPECT_EQ(shown->GetLabelText().rfind(context->GetName(false), 0), 0u);

  // The time line shows the bar's colour and the current-time marker at the start.
  auto before = Picture(*line, "time-bar-stopped");
  const plat::Rect bar_rect = shown->GetRect();
  ASSERT_FALSE(bar_rect.is_empty());
  int bar_pixels = 0;
  for (int32_t x = bar_rect.left; x < bar_rect.right; ++x)
    bar_pixels += before->pixel(x, bar_rect.top + 3) == VViewTimebar::kBarColour;
  EXPECT_GT(bar_pixels, 0);
  VVisualBitmapCursor* now = line->GetCurrentTimeMarker();
  const plat::Rect at_start = now->GetDrawnRect();
  ASSERT_FALSE(at_start.is_empty());
  EXPECT_EQ(bar->GetTimeText(), "00:00:00.00");

  // Playing through the main frame's timer moves the marker and the display; while it plays
  // only the running direction's button is enabled, and it stops the clock.
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(VTimeDialogBar::kCommandPlayForward));
  EXPECT_TRUE(clock->IsPlayingForward());
  time_->advance(500);
  plat::ui::pump_pending();
  EXPECT_FALSE(app_->GetMainFrame()->query_state(VTimeDialogBar::kCommandStepForward).enabled());
  EXPECT_FALSE(app_->GetMainFrame()->query_state(VTimeDialogBar::kCommandPlayBackward).enabled());
  auto playing = Picture(*line, "time-bar-playing");
  const plat::Rect moved = now->GetDrawnRect();
  EXPECT_GT(moved.left, at_start.left);
  EXPECT_NE(bar->GetTimeText(), "00:00:00.00");
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(VTimeDialogBar::kCommandPlayForward));
  EXPECT_EQ(clock->GetState(), VValdrinTimeManager::kStopped);

  // Next event jumps to the event in the middle, then to the next one or the end.
  clock->GoToStart();
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(VTimeDialogBar::kCommandNextEvent));
  EXPECT_GT(clock->GetCurrentTime().AsDouble(), full.GetMinimum());
  EXPECT_LE(clock->GetCurrentTime().AsDouble(), middle);
  while (clock->GetCurrentTime().AsDouble() < middle &&
         app_->GetMainFrame()->execute_command(VTimeDialogBar::kCommandNextEvent)) {
  }
  EXPECT_DOUBLE_EQ(clock->GetCurrentTime().AsDouble(), middle);
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(VTimeDialogBar::kCommandPreviousEvent));
  EXPECT_LT(clock->GetCurrentTime().AsDouble(), middle);

  // The speed keys move the slider's speed by a tenth.
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(VTimeDialogBar::kCommandFaster));
  EXPECT_DOUBLE_EQ(clock->GetSpeed(), 1.1);
  EXPECT_EQ(bar->GetSpeedText(), "1.1");
  EXPECT_EQ(bar->GetSliderPosition(), 11);
}

TEST_F(GraphViewTest, OnAPercentAxisTheTimeCursorStandsInTheCycleOfTheTimeBarsEventBar) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  VValdrinTimeManager* clock = document_->GetTimeManager();

  // Two gait cycles of the left side: foot contacts at the start, at 2 s and at the end.
  VPreferences::Instance().automatically_normalize = 1;
  view->DropData(marker);
  const VRange full = clock->GetFullRange();
  ASSERT_GT(full.GetMaximum(), 4.0);
  VEventContext::CreateDefaultContexts(trial, full.GetMaximum(), false);
  VEventContext* left = nullptr;
  VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
  ASSERT_NE(events, nullptr);
  for (int32_t i = 0; i < events->GetChildCount() && !left; ++i)
    left = dynamic_cast<VEventContext*>(events->GetChild(i));
  ASSERT_NE(left, nullptr);
  VRef<VDataEventInstant> contact =
      MakeRef<VDataEventInstant>("Foot Contact 3", VDataEventInstant::kFootContact, 2.0);
  left->AddElement(contact.get());
  left->BuildCycles(true, false, false);
  ASSERT_GE(left->GetCycleCount(), 2);
  VTimeDialogBar* bar = app_->GetMainFrame()->GetTimeDialogBar();
  bar->SetEventBarVisible(true, left);

  auto* cursor = FindVisual<VVisualTimeCursor>(view->GetRoot());
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(cursor->GetAxisRange().GetUnit(), VUnitManager::Instance().GetPercentUnit());

  // At 1 s the cursor stands half way through the first cycle; at 3 s a quarter of the way
  // through the second (whose range is 2 s to the end).
  clock->SetTime(VDouble(1.0, VUnitManager::Instance().FindUnit("s")));
  plat::ui::pump_pending();
  Picture(*view, "percent-axis-first-cycle");
  const plat::Rect first = cursor->GetUpperRect();
  ASSERT_FALSE(first.is_empty());
  EXPECT_NEAR(first.left, cursor->ValueToPixel(50.0), 1);
  const VRange second = left->GetCycleRange(1, false);
  const double t = 3.0;
  clock->SetTime(VDouble(t, VUnitManager::Instance().FindUnit("s")));
  plat::ui::pump_pending();
  Picture(*view, "percent-axis-second-cycle");
  const double percent =
      (t - second.GetMinimum()) * 100.0 / (second.GetMaximum() - second.GetMinimum());
  EXPECT_NEAR(cursor->GetUpperRect().left, cursor->ValueToPixel(percent), 1);
  EXPECT_TRUE(cursor->GetLowerRect().is_empty());

  // Without the event bar's context nothing is drawn on the percent axis.
  bar->SetEventBarVisible(true, nullptr);
  clock->SetTime(VDouble(1.5, VUnitManager::Instance().FindUnit("s")));
  plat::ui::pump_pending();
  Picture(*view, "percent-axis-no-bar");
  EXPECT_TRUE(cursor->GetUpperRect().is_empty());
}

}  // namespace
