// The graph view inside the running authoring program: a report opened in its own frame, a C3D
// trial imported through the program's file manager, a marker dropped on the view, the pane
// painted, clicked and played.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <sstream>
#include <string>
#include <variant>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/VRef.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualGrid.h"
#include "drawing/VVisualLabel.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/VVisualSingleValueCursor.h"
#include "drawing/VVisualTimeCursorPolar.h"
#include "drawing/VVisualTraceLabel.h"
#include "fileio/VFileManager.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "graphview/VViewGraph.h"
#include "graphview/VViewTimebar.h"
#include "graphview/tests/CyclesAtShares.h"
#include "graphview/tests/GraphPaneChoice.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "realtime/VDataRealTimeMarker.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VShellServices.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "views/VHyperlinkSource.h"
#include "views/VValdrinTimeManager.h"
#include "views/VVisualTarget.h"

namespace {

namespace fs = std::filesystem;

// The test's marker: the first time series below the folder (depth first) named RFT1.
VDataTimeSeries* FindSeries(VTreeNode* folder) {
  return shell::testing::FindSeries(folder, "RFT1");
}

// Another series below the folder in the same unit as the given one (depth first).
VDataTimeSeries* FindSeriesLike(VTreeNode* folder, const VDataTimeSeries* like) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    auto* series = dynamic_cast<VDataTimeSeries*>(folder->GetData(i));
    if (series && series != like && series->GetUnit() == like->GetUnit()) return series;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataTimeSeries* found = FindSeriesLike(folder->GetChild(i), like)) return found;
  }
  return nullptr;
}

// Every graph trace below the visual, depth first.
std::vector<VVisualGraphTrace*> TracesBelow(VVisual* visual) {
  std::vector<VVisualGraphTrace*> found;
  std::function<void(VVisual*)> walk = [&](VVisual* at) {
    if (auto* trace = dynamic_cast<VVisualGraphTrace*>(at)) found.push_back(trace);
    for (int32_t i = 0; i < at->GetChildCount(); ++i) walk(at->ChildAt(i));
  };
  walk(visual);
  return found;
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

class GraphViewTest : public ReportAppFixture {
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
    ShowUpwards(frame->handle());
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    EXPECT_TRUE(made != nullptr && frame->AddView(made));
    return ShownGraph();
  }

  // The sample walk imported with its first marker's second component graphed in the view, the
  // time bar shown and the trial's default event contexts made.
  struct WalkOnTheTimeBar {
    VTreeNode* trial = nullptr;
    VDataTimeSeries* marker = nullptr;
    VTimeDialogBar* bar = nullptr;
    VViewTimebar* line = nullptr;
    VValdrinTimeManager* clock = nullptr;
    VRange full;
    VTreeNode* folder = nullptr;
    VEventContext* context = nullptr;  // the first of the contexts
  };
  void ImportWalkOnTheTimeBar(VViewGraph* view, WalkOnTheTimeBar& walk) {
    walk.trial = app_->GetFileManager()->ImportFile(
        plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
    ASSERT_NE(walk.trial, nullptr);
    walk.marker = FindSeries(walk.trial);
    ASSERT_NE(walk.marker, nullptr);
    walk.marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
    view->DropData(walk.marker);
    walk.bar = app_->GetMainFrame()->GetTimeDialogBar();
    ASSERT_NE(walk.bar, nullptr);
    walk.line = walk.bar->GetTimebarView();
    ASSERT_TRUE(walk.line != nullptr && walk.line->has_window());
    plat::ui::show_window(walk.bar->handle(), plat::ui::sw::kShow);
    walk.clock = document_->GetTimeManager();
    walk.full = walk.clock->GetFullRange();
    VEventContext::CreateDefaultContexts(walk.trial, walk.full.GetMaximum(), false);
    walk.folder = walk.trial->FindNodeOfType(element_type::kEvents);
    ASSERT_NE(walk.folder, nullptr);
    for (int32_t i = 0; i < walk.folder->GetChildCount() && !walk.context; ++i)
      walk.context = dynamic_cast<VEventContext*>(walk.folder->GetChild(i));
    ASSERT_NE(walk.context, nullptr);
  }

  // The report's graph pane, shown as the report's template shows it; null without one.
  VViewGraph* ShownGraph() {
    for (plat::fw::View* view : document_->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) {
        ShowUpwards(graph->handle());
        return graph;
      }
    }
    return nullptr;
  }

  // Closes the report and opens its folder again as the program opens a report; the graph
  // pane that the report's layout brings back.
  VViewGraph* ReopenReport() {
    const std::string folder = home().path() + "/reports/Walk";
    document_->OnCloseDocument();
    document_ = nullptr;
    owned_document_.reset();
    plat::ui::pump_pending();
    RemoveOpenReportFolder(folder);
    document_ = OpenReport(folder);
    if (!document_) return nullptr;
    return ShownGraph();
  }

  std::shared_ptr<plat::gfx::Bitmap> Picture(plat::fw::Wnd& view, const std::string& name) {
    plat::ui::update_window(view.handle());
    auto picture = plat::ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES")) {
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    }
    return picture;
  }

  // A click of the button the messages name, entered as the desktop's input enters.
  void Click(plat::fw::Wnd& view, uint32_t down, uint32_t, uint32_t, plat::Point p) {
    input_.click(view.handle(), p,
                 down == plat::ui::msg::kRButtonDown ? plat::ui::MouseButton::Right
                                                     : plat::ui::MouseButton::Left);
  }

  // The command chosen from the pane's "Graph View" pop-up of the menu bar.
  void ChooseFromPaneMenu(VViewGraph& view, uint32_t id,
                          std::source_location where = std::source_location::current()) {
    graph_pane::ChooseFromPaneMenu(input_, prompts(), app_->GetMainFrame()->handle(), view, id,
                                   where);
  }
  // The pane's "Graph View" pop-up as it drops.
  plat::menu::MenuSnapshot PaneMenu(VViewGraph& view,
                                    std::source_location where = std::source_location::current()) {
    return graph_pane::PaneMenu(input_, prompts(), app_->GetMainFrame()->handle(), view, where);
  }
  // A right click on the pane at the point and the command chosen in the menu that opens.
  void ChooseAt(VViewGraph& view, plat::Point at, uint32_t id,
                std::source_location where = std::source_location::current()) {
    graph_pane::ChooseAt(input_, prompts(), view, at, id, where);
  }
  // The menu a right click on the pane at the point opens, as it shows.
  plat::menu::MenuSnapshot MenuAt(VViewGraph& view, plat::Point at,
                                  std::source_location where = std::source_location::current()) {
    plat::ui::update_window(view.handle());
    return shell::testing::ShowMenuAt(input_, prompts(), view.handle(), at, where);
  }

  std::unique_ptr<VValdrinViewerDoc> owned_document_;
  VValdrinViewerDoc* document_ = nullptr;
  plat::testkit::DesktopInput input_{
      clock(), [this](plat::ui::Message& m) { return app_->pre_translate_message(m); }};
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
  input_.click(view->handle(), on_curve);
  EXPECT_EQ(GetActiveFrameResource().GetSelectedData(), marker);
  EXPECT_EQ(trace->GetSelected(), 1);

  // The pane's menu reaches the selected trace: "Increase Trace Width".
  ChooseFromPaneMenu(*view, VVisualGraphTrace::kCommandIncreaseWidth);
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

TEST_F(GraphViewTest, TheRulersShowAMarkersHeightInMillimetresAndFramesWhereItsSamplesLand) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(3).release());
  view->DropData(marker);
  auto* trace = FindVisual<VVisualGraphTrace>(view->GetRoot());
  ASSERT_NE(trace, nullptr);
  auto picture = Picture(*view, "graph-view-rulers");

  // RFT1's height in the file: 30.92 mm to 132.00 mm over its 450 frames at 50 Hz, frame 1 at
  // 0 s; frame 9 (0.16 s) at 36.083 mm.
  std::vector<VVisualRuler*> rulers;
  std::function<void(VVisual*)> collect = [&](VVisual* visual) {
    if (auto* ruler = dynamic_cast<VVisualRuler*>(visual)) rulers.push_back(ruler);
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) collect(visual->ChildAt(i));
  };
  collect(view->GetRoot());
  VVisualRuler* time_ruler = nullptr;
  VVisualRuler* value_ruler = nullptr;
  for (VVisualRuler* ruler : rulers) {
    if (ruler->GetTicks().major_values.size() < 2) continue;
    (ruler->IsHorizontal() ? time_ruler : value_ruler) = ruler;
  }
  ASSERT_NE(time_ruler, nullptr);
  ASSERT_NE(value_ruler, nullptr);
  for (double label : value_ruler->GetTicks().major_values) {
    EXPECT_GE(label, 0.0) << "height labels in mm";
    EXPECT_LE(label, 200.0) << "height labels in mm";
  }
  EXPECT_GE(
      value_ruler->GetTicks().major_values.back() - value_ruler->GetTicks().major_values.front(),
      40.0);
  for (double label : time_ruler->GetTicks().major_values) {
    // The time axis counts the trial's frames.
    EXPECT_GE(label, 0.0) << "time labels in frames";
    EXPECT_LE(label, 451.0) << "time labels in frames";
  }

  const int32_t x = time_ruler->PixelOf(8 / 50.0);
  const int32_t y = value_ruler->PixelOf(0.036083);
  const uint32_t pen = trace->GetPenColour();
  bool near = false;
  for (int32_t dy = -2; dy <= 2 && !near; ++dy) {
    for (int32_t dx = -2; dx <= 2 && !near; ++dx) near = picture->pixel(x + dx, y + dy) == pen;
  }
  EXPECT_TRUE(near) << "frame 9 expected at " << x << "," << y;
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

  // The bar's buttons as a person sees and clicks them.
  const auto button = [&](uint32_t id) {
    const plat::Handle found = plat::ui::child_by_id(bar->handle(), id);
    EXPECT_NE(found, plat::kNullHandle) << "no button " << id;
    return found;
  };
  const auto shows_enabled = [&](uint32_t id) {
    for (int32_t count = 0; app_->on_idle(count); ++count) {
    }
    const plat::Handle shown = button(id);
    return shown != plat::kNullHandle && plat::ui::is_window_enabled(shown);
  };
  const auto click = [&](uint32_t id) {
    const plat::Handle pressed = button(id);
    if (pressed == plat::kNullHandle) return;
    input_.click(pressed, plat::ui::client_rect(pressed).center());
    plat::ui::pump_pending();
  };

  // Playing through the main frame's timer moves the marker and the display; while it plays
  // only the running direction's button is enabled, and it stops the clock.
  click(VTimeDialogBar::kCommandPlayForward);
  EXPECT_TRUE(clock->IsPlayingForward());
  time_->advance(500);
  plat::ui::pump_pending();
  EXPECT_FALSE(shows_enabled(VTimeDialogBar::kCommandStepForward));
  EXPECT_FALSE(shows_enabled(VTimeDialogBar::kCommandPlayBackward));
  EXPECT_TRUE(shows_enabled(VTimeDialogBar::kCommandPlayForward));
  auto playing = Picture(*line, "time-bar-playing");
  const plat::Rect moved = now->GetDrawnRect();
  EXPECT_GT(moved.left, at_start.left);
  EXPECT_NE(bar->GetTimeText(), "00:00:00.00");
  click(VTimeDialogBar::kCommandPlayForward);
  EXPECT_EQ(clock->GetState(), VValdrinTimeManager::kStopped);

  // Next event (Shift+Right) jumps to the event in the middle, then to the next one or the
  // end; Previous event (Shift+Left) back.
  clock->GoToStart();
  input_.chord(plat::ui::vk::kShift, plat::ui::vk::kRight);
  EXPECT_GT(clock->GetCurrentTime().AsDouble(), full.GetMinimum());
  EXPECT_LE(clock->GetCurrentTime().AsDouble(), middle);
  for (int32_t presses = 0; presses < 20 && clock->GetCurrentTime().AsDouble() < middle;
       ++presses) {
    input_.chord(plat::ui::vk::kShift, plat::ui::vk::kRight);
  }
  EXPECT_DOUBLE_EQ(clock->GetCurrentTime().AsDouble(), middle);
  input_.chord(plat::ui::vk::kShift, plat::ui::vk::kLeft);
  EXPECT_LT(clock->GetCurrentTime().AsDouble(), middle);

  // The speed keys (Ctrl+Right) move the slider's speed by a tenth.
  input_.chord(plat::ui::vk::kControl, plat::ui::vk::kRight);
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

namespace {

// The visual of the tree whose class code is the code (depth first).
VVisual* FindCode(VVisual* visual, const std::string& code) {
  if (visual->GetClassCode() == code) return visual;
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) {
    if (VVisual* found = FindCode(visual->ChildAt(i), code)) return found;
  }
  return nullptr;
}

plat::Point Centre(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

TEST_F(GraphViewTest, ThePageOfThumbnailsTakesItsLayoutTitlesKeyAndLabelsFromItsMenus) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  VVisualRootNode* root = view->GetRoot();
  VVisualCache* page = view->GetGridCache();
  auto* pane = FindVisual<VVisualGraphCache>(root);
  ASSERT_TRUE(page && pane);
  const auto command = [&](uint32_t id,
                           std::source_location where = std::source_location::current()) {
    ChooseFromPaneMenu(*view, id, where);
  };

  // The page's commands wait for the page, greyed in the pane's menu; "Thumbnail View" shows it.
  plat::menu::MenuSnapshot menu = PaneMenu(*view);
  EXPECT_FALSE(menu.can_choose(VViewGraph::kCommandThumbnailLayout));
  EXPECT_FALSE(menu.can_choose(VViewGraph::kCommandShowKey));
  command(VViewGraph::kCommandThumbnailView);
  ASSERT_TRUE(view->IsThumbnailMode());
  menu = PaneMenu(*view);
  EXPECT_TRUE(menu.can_choose(VViewGraph::kCommandThumbnailLayout));
  ASSERT_NE(menu.find(VViewGraph::kCommandThumbnailView), nullptr);
  EXPECT_TRUE(menu.find(VViewGraph::kCommandThumbnailView)->is_checked());
  Picture(*view, "page-thumbnails");
  EXPECT_TRUE(page->IsPageLaidOut());
  ASSERT_FALSE(pane->GetFrameRect().is_empty());
  ASSERT_FALSE(pane->GetTitleBand().is_empty());
  ASSERT_FALSE(pane->GetSideBand().is_empty());
  ASSERT_FALSE(pane->GetBottomBand().is_empty());

  // "Graph Title" from the "Labels" pop-up of the pane's menu renames the active graph.
  prompts().expect_popup_menu().with_item(33240).with_item(33238).choose(33240);
  prompts()
      .expect_dialog(230)
      .set_field("1252", "Knee height")
      .set_field("1014", "12")
      .answer(plat::prompt::kDialogOk);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        Centre(pane->GetFrameRect()));
  EXPECT_EQ(pane->GetName(), "Knee height");
  EXPECT_EQ(pane->GetTopLabelSize(), 600u);
  Picture(*view, "page-graph-title");

  // A double click on the value band opens "Graph Axis"; its grid comes from "Set Grid
  // Properties".
  prompts()
      .expect_dialog(230)
      .set_field("1253", "height")
      .set_field("1243", "1")
      .drive([](plat::dlg::DialogDriver& d) { d.click(1258); })
      .answer(plat::prompt::kDialogOk);
  prompts()
      .expect_dialog(234)
      .set_field("1265", "50")
      .drive([](plat::dlg::DialogDriver& d) { d.click(1264); })
      .answer(plat::prompt::kDialogOk);
  prompts().expect_color().pick_color(255);
  const plat::Point side = Centre(pane->GetSideBand());
  input_.double_click(view->handle(), {side.x, side.y});
  EXPECT_EQ(pane->GetMiddleString(), "height");
  EXPECT_EQ(pane->GetVerticalSideLabel(), 1);
  EXPECT_EQ(pane->GetValueStep(), 50.0);
  EXPECT_EQ(pane->GetCoarseGridColour(), 255u);
  Picture(*view, "page-graph-axis");

  // The bottom band's double click: "Bottom Label" with the time marks.
  prompts()
      .expect_dialog(230)
      .set_field("1252", "Frames")
      .set_field("1253", "Trial 15")
      .drive([](plat::dlg::DialogDriver& d) { d.click(1258); })
      .answer(plat::prompt::kDialogOk);
  prompts().expect_dialog(234).set_field("1265", "25").answer(plat::prompt::kDialogOk);
  const plat::Point bottom = Centre(pane->GetBottomBand());
  input_.double_click(view->handle(), {bottom.x, bottom.y});
  EXPECT_EQ(pane->GetBottomLabel(), "Frames");
  EXPECT_EQ(pane->GetSecondBottomLabel(), "Trial 15");
  EXPECT_EQ(pane->GetTimeMarkSpacing(), 25.0);

  // "Thumbnail Layout...": a ratio of 0.05 is refused and the dialog shows again.
  prompts()
      .expect_dialog(235)
      .set_field("1299", "1")
      .set_field("1300", "0.05")
      .set_field("1278", "2")
      .set_field("1279", "1")
      .answer(plat::prompt::kDialogOk);
  prompts().expect_message_box().with_text("between 0.1 and 10");
  prompts().expect_dialog(235).set_field("1300", "0.5").answer(plat::prompt::kDialogOk);
  command(VViewGraph::kCommandThumbnailLayout);
  EXPECT_EQ(page->GetColumns(), 2);
  EXPECT_EQ(page->GetRows(), 1);
  EXPECT_EQ(pane->GetFixedAspect(), 1);
  EXPECT_DOUBLE_EQ(pane->GetAspectRatio(), 0.5);
  Picture(*view, "page-layout");
  int32_t panes = 0;
  for (int32_t i = 0; i < page->GetChildCount(); ++i)
    panes += dynamic_cast<VVisualGraphCache*>(page->ChildAt(i)) != nullptr;
  EXPECT_EQ(panes, 2);  // the fixed grid's second cell holds an empty pane
  // Cancel changes nothing.
  prompts().expect_dialog(235).set_field("1278", "3").cancel();
  command(VViewGraph::kCommandThumbnailLayout);
  EXPECT_EQ(page->GetColumns(), 2);

  // The page's title and key from the "Labels" pop-up's commands; a cycle number new to the
  // key asks for its texts first.
  prompts()
      .expect_dialog(230)
      .set_field("1252", "Gait report")
      .set_field("1253", "Session 1")
      .answer(plat::prompt::kDialogOk);
  ChooseAt(*view, Centre(pane->GetFrameRect()), 33238);
  EXPECT_EQ(root->GetName(), "Gait report");
  EXPECT_EQ(page->GetTitleBrackets(), "Session 1");
  prompts()
      .expect_dialog(230)
      .with_caption("Thumbnail Key Properties")
      .set_field("1252", "<CONTEXT>")
      .set_field("1253", "<CYCLE NUMBER>")
      .answer(plat::prompt::kDialogOk);
  prompts()
      .expect_dialog(236)
      .set_field("1280", "Cycle ")
      .set_field("1281", " of ")
      .answer(plat::prompt::kDialogOk);
  ChooseAt(*view, Centre(pane->GetFrameRect()), 33239);
  EXPECT_EQ(page->GetKeyFlag(), 1);
  EXPECT_EQ(page->GetKeySecond(), "<CYCLE NUMBER>");
  EXPECT_EQ(page->GetCycleFirst(), "Cycle ");
  menu = PaneMenu(*view);
  ASSERT_NE(menu.find(VViewGraph::kCommandShowKey), nullptr);
  EXPECT_TRUE(menu.find(VViewGraph::kCommandShowKey)->is_checked());
  Picture(*view, "page-title-key");
  EXPECT_FALSE(page->GetTitleRect().is_empty());
  // A double click on the page title opens its dialog again.
  prompts().expect_dialog(230).set_field("1252", "Walking").answer(plat::prompt::kDialogOk);
  const plat::Point title = Centre(page->GetTitleRect());
  input_.double_click(view->handle(), {title.x, title.y});
  EXPECT_EQ(root->GetName(), "Walking");

  // "Thumbnail Tick Marks...": digits alone.
  prompts().expect_dialog(152).set_field("1026", "1x").answer(plat::prompt::kDialogOk);
  command(VViewGraph::kCommandThumbnailTickMarks);
  EXPECT_EQ(pane->GetTimeMarkSpacing(), 25.0);
  prompts().expect_dialog(152).set_field("1026", "10").answer(plat::prompt::kDialogOk);
  command(VViewGraph::kCommandThumbnailTickMarks);
  EXPECT_EQ(pane->GetTimeMarkSpacing(), 10.0);
  Picture(*view, "page-final");

  // The pane's background from the view's menu.
  prompts().expect_color().pick_color(0xE0FFFF);
  command(VViewGraph::kCommandBackgroundColour);
  EXPECT_EQ(view->GetBackgroundColour(), 0xE0FFFFu);
  EXPECT_EQ(pane->GetBackgroundColour(), 0xE0FFFFu);

  // Saved and opened again, the page comes back as it was left.
  const std::string folder = home().path() + "/reports/Walk";
  ASSERT_TRUE(document_->OnSaveDocument(folder));
  VViewGraph* reopened = ReopenReport();
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(reopened->IsThumbnailMode());
  EXPECT_EQ(reopened->GetBackgroundColour(), 0xE0FFFFu);
  VVisualCache* read_page = reopened->GetGridCache();
  ASSERT_NE(read_page, nullptr);
  EXPECT_EQ(read_page->GetColumns(), 2);
  EXPECT_EQ(read_page->GetKeyFlag(), 1);
  EXPECT_EQ(read_page->GetTitleBrackets(), "Session 1");
  EXPECT_EQ(read_page->GetCycleMiddle(), " of ");
  EXPECT_EQ(reopened->GetRoot()->GetName(), "Walking");
  VVisualGraphCache* read_pane = nullptr;
  for (int32_t i = 0; i < read_page->GetChildCount() && !read_pane; ++i) {
    auto* graph = dynamic_cast<VVisualGraphCache*>(read_page->ChildAt(i));
    if (graph && graph->GetChildCount() > 0) read_pane = graph;
  }
  ASSERT_NE(read_pane, nullptr);
  EXPECT_EQ(read_pane->GetName(), "Knee height");
  EXPECT_EQ(read_pane->GetMiddleString(), "height");
  EXPECT_EQ(read_pane->GetValueStep(), 50.0);
  EXPECT_EQ(read_pane->GetBottomLabel(), "Frames");
  EXPECT_EQ(read_pane->GetSecondBottomLabel(), "Trial 15");
  EXPECT_EQ(read_pane->GetTimeMarkSpacing(), 10.0);
  EXPECT_DOUBLE_EQ(read_pane->GetAspectRatio(), 0.5);
  Picture(*reopened, "page-reopened");
  EXPECT_FALSE(read_pane->GetFrameRect().is_empty());
}

TEST_F(GraphViewTest, ThePagesKeyAndTemporalParametersShowTheTrialsEventContexts) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  const VRange full = document_->GetTimeManager()->GetFullRange();
  VEventContext::CreateDefaultContexts(trial, full.GetMaximum(), false);
  VPreferences::Instance().GetParameterNames() = {"Cadence", "Stride Time"};
  VPreferences::Instance().GetParameterTranslations() = {"Cadence", "Stride time"};
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  VEventContext* context = marker->GetEventContext();
  ASSERT_NE(context, nullptr);
  VVisualCache* page = view->GetGridCache();
  auto* pane = FindVisual<VVisualGraphCache>(view->GetRoot());
  ASSERT_TRUE(page && pane);
  ChooseFromPaneMenu(*view, VViewGraph::kCommandThumbnailView);
  ChooseFromPaneMenu(*view, VViewGraph::kCommandShowKey);
  EXPECT_EQ(page->GetKeyFlag(), 1);
  auto picture = Picture(*view, "page-key");

  // The key names the context in its own box at the foot of the page.
  const plat::Rect key = page->GetKeyRect();
  ASSERT_FALSE(key.is_empty());
  const uint32_t label = VPreferences::Instance().label_colour;
  int32_t key_text = 0;
  for (int32_t y = key.top; y < key.bottom; ++y) {
    for (int32_t x = key.left; x < key.right; ++x) key_text += picture->pixel(x, y) == label;
  }
  EXPECT_GT(key_text, 10);
  // A double click on the key opens its dialog.
  prompts()
      .expect_dialog(230)
      .with_caption("Thumbnail Key Properties")
      .answer(plat::prompt::kDialogCancel);
  const plat::Point in_key = Centre(key);
  input_.double_click(view->handle(), {in_key.x, in_key.y});

  // "Show Temporal Params" from the pane's menu puts the table of the context in the cell.
  // The press activates the graph, which is laid out again before the button comes up.
  prompts().expect_popup_menu().choose(33282);
  const plat::Point in_frame = Centre(pane->GetFrameRect());
  input_.press(view->handle(), in_frame, plat::ui::MouseButton::Right);
  Picture(*view, "page-activated");
  input_.release(view->handle(), in_frame, plat::ui::MouseButton::Right);
  EXPECT_EQ(pane->GetShowTemporalParameters(), 1);
  auto table = Picture(*view, "page-temporal-parameters");
  const plat::Rect cell = pane->GetFrameRect();
  ASSERT_FALSE(cell.is_empty());
  // The context's heading over its column and the parameters' names down the first column.
  const auto inked = [&](const plat::Rect& r) {
    int32_t count = 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) count += table->pixel(x, y) != 0xFFFFFFu;
    }
    return count;
  };
  const int32_t names_right = cell.left + 60;
  EXPECT_GT(inked({names_right, cell.top, cell.right, cell.top + 30}), 10);
  EXPECT_GT(inked({cell.left, cell.top + 30, names_right, cell.top + 80}), 10);
  EXPECT_EQ(FindVisual<VVisualGraphTrace>(pane)->GetData(), marker);
}

TEST_F(GraphViewTest, AGraphPaneHasRulersThatZoomFitAndSelectAndKeepsItsFurnitureInItsRecord) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  VVisualRootNode* root = view->GetRoot();
  auto* time_ruler = dynamic_cast<VVisualRuler*>(FindCode(root, "GRL"));
  auto* polar_ruler = dynamic_cast<VVisualRuler*>(FindCode(root, "PRL"));
  ASSERT_TRUE(time_ruler && polar_ruler);
  VVisualRuler* value_ruler = nullptr;
  for (int32_t i = 0; i < root->ChildAt(0)->GetChildCount(); ++i) {
    auto* ruler = dynamic_cast<VVisualRuler*>(root->ChildAt(0)->ChildAt(i));
    if (ruler && !ruler->IsHorizontal()) value_ruler = ruler;
  }
  ASSERT_NE(value_ruler, nullptr);
  auto picture = Picture(*view, "graph-rulers");

  // The time axis shows, with labelled ticks drawn in the axis colour; the polar axis does not.
  EXPECT_TRUE(time_ruler->IsShown());
  EXPECT_FALSE(polar_ruler->IsShown());
  ASSERT_GE(time_ruler->GetTicks().major_positions.size(), 2u);
  ASSERT_GE(value_ruler->GetTicks().major_positions.size(), 2u);
  const plat::Rect axis = time_ruler->GetLastDrawn();
  ASSERT_FALSE(axis.is_empty());
  const uint32_t ink = time_ruler->GetColour();
  int inked = 0;
  for (int32_t y = axis.top; y < axis.bottom; ++y)
    for (int32_t x = axis.left; x < axis.right; ++x) inked += picture->pixel(x, y) == ink;
  EXPECT_GT(inked, 20);
  const VRange full = time_ruler->GetRange();
  ASSERT_TRUE(full.IsSet());
  const double width = full.GetMaximum() - full.GetMinimum();
  ASSERT_GT(width, 0.0);

  // "Zoom Out" from the ruler's context menu widens the axis by half on each side.
  const plat::Point on_axis = Centre(axis);
  prompts().expect_popup_menu().choose(VVisualRuler::kCommandZoomOut);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_axis);
  EXPECT_NEAR(time_ruler->GetRange().GetMinimum(), full.GetMinimum() - width / 2, 1e-9);
  EXPECT_NEAR(time_ruler->GetRange().GetMaximum(), full.GetMaximum() + width / 2, 1e-9);
  Picture(*view, "graph-rulers-zoomed-out");

  // A double click fits the axis to the data again.
  input_.double_click(view->handle(), {on_axis.x, on_axis.y});
  EXPECT_NEAR(time_ruler->GetRange().GetMinimum(), full.GetMinimum(), 1e-9);
  EXPECT_NEAR(time_ruler->GetRange().GetMaximum(), full.GetMaximum(), 1e-9);

  // Dragging over the axis selects an interval, and "Zoom In" shows it.
  Picture(*view, "graph-rulers-fitted");
  const plat::Rect drawn = time_ruler->GetLastDrawn();
  const int32_t from = drawn.left + drawn.width() / 4;
  const int32_t to = drawn.left + drawn.width() / 2;
  input_.drag(view->handle(), {from, on_axis.y}, {to, on_axis.y}, 2);
  const VRange selection = time_ruler->GetSelection();
  ASSERT_GT(selection.GetMaximum() - selection.GetMinimum(), 0.0);
  Picture(*view, "graph-rulers-selection");
  prompts().expect_popup_menu().choose(VVisualRuler::kCommandZoomIn);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_axis);
  EXPECT_NEAR(time_ruler->GetRange().GetMinimum(), selection.GetMinimum(), 1e-9);
  EXPECT_NEAR(time_ruler->GetRange().GetMaximum(), selection.GetMaximum(), 1e-9);

  // "Axis Properties..." fixes the range typed in the axis's unit.
  prompts().expect_popup_menu().choose(VVisualRuler::kCommandAxisProperties);
  prompts()
      .expect_dialog(175)
      .set_field("1073", "100")
      .set_field("1074", "200")
      .answer(plat::prompt::kDialogOk);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_axis);
  const VUnit* axis_unit = time_ruler->GetRange().GetUnit();
  ASSERT_NE(axis_unit, nullptr);
  EXPECT_NEAR(axis_unit->FromBase(time_ruler->GetRange().GetMinimum()), 100, 1e-6);
  EXPECT_NEAR(axis_unit->FromBase(time_ruler->GetRange().GetMaximum()), 200, 1e-6);
  EXPECT_TRUE(time_ruler->GetFixedRange().IsSet());
  // Zoomed in again, on an interval dragged over the fixed axis, for what follows.
  plat::ui::update_window(view->handle());
  const plat::Rect fixed = time_ruler->GetLastDrawn();
  input_.drag(view->handle(), {fixed.left + fixed.width() / 4, on_axis.y},
              {fixed.left + fixed.width() / 2, on_axis.y}, 2);
  const VRange zoomed = time_ruler->GetSelection();
  ASSERT_GT(zoomed.GetMaximum() - zoomed.GetMinimum(), 0.0);
  ChooseAt(*view, on_axis, VVisualRuler::kCommandZoomIn);
  EXPECT_NEAR(time_ruler->GetRange().GetMinimum(), zoomed.GetMinimum(), 1e-9);
  EXPECT_NEAR(time_ruler->GetRange().GetMaximum(), zoomed.GetMaximum(), 1e-9);

  // A double click on the graph's title edits it in the label dialog.
  auto* title = dynamic_cast<VVisualLabel*>(FindCode(root, "LAB"));
  VVisualLabel* graph_title = nullptr;
  for (int32_t i = 0; i < root->ChildAt(0)->GetChildCount(); ++i) {
    auto* label = dynamic_cast<VVisualLabel*>(root->ChildAt(0)->ChildAt(i));
    if (label && label->GetKind() == VVisualLabel::kKindTitle) graph_title = label;
  }
  ASSERT_TRUE(title && graph_title);
  ASSERT_FALSE(graph_title->GetTextRect().is_empty());
  prompts().expect_dialog(230).set_field("1252", "Right foot").answer(plat::prompt::kDialogOk);
  input_.double_click(view->handle(),
                      {Centre(graph_title->GetTextRect()).x, Centre(graph_title->GetTextRect()).y});
  EXPECT_EQ(graph_title->GetName(), "Right foot");
  Picture(*view, "graph-rulers-title");

  // The grid pop-up of the plotting area's menu switches the grids on.
  auto* grid = dynamic_cast<VVisualGrid*>(FindCode(root, "GRI"));
  ASSERT_NE(grid, nullptr);
  prompts().expect_popup_menu().choose(VVisualGrid::kCommandCoarseGrid);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        {grid->GetLastDrawn().left + 3, grid->GetLastDrawn().top + 3});
  EXPECT_EQ(grid->GetMode(), VVisualGrid::kModeCoarse);
  Picture(*view, "graph-rulers-grid");

  // The view's record holds the furniture: a second view reads the same axes and grid.
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    view->SaveViewContent(stream);
    stream.Flush();
    // A link's description names the pane and counts its traces.
    const std::string& description = stream.GetDescription();
    EXPECT_EQ(description.rfind("Graph Pane:\r\n* Contains ", 0), 0u) << description;
    EXPECT_TRUE(description.ends_with(" traces\r\n")) << description;
    EXPECT_EQ(description.find("Contains 0 "), std::string::npos) << description;
  }
  auto* frame = dynamic_cast<VPanedWndFrame*>(view->parent_frame());
  ASSERT_NE(frame, nullptr);
  auto* copy = dynamic_cast<VViewGraph*>(frame->CreateView(GraphViewClass()));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(frame->AddView(copy));
  {
    std::istringstream in(out.str());
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    copy->LoadViewContent(stream);
  }
  auto* read_ruler = dynamic_cast<VVisualRuler*>(FindCode(copy->GetRoot(), "GRL"));
  ASSERT_NE(read_ruler, nullptr);
  EXPECT_NEAR(read_ruler->GetRange().GetMinimum(), zoomed.GetMinimum(), 1e-6);
  EXPECT_NEAR(read_ruler->GetRange().GetMaximum(), zoomed.GetMaximum(), 1e-6);
  auto* read_grid = dynamic_cast<VVisualGrid*>(FindCode(copy->GetRoot(), "GRI"));
  ASSERT_NE(read_grid, nullptr);
  EXPECT_EQ(read_grid->GetMode(), VVisualGrid::kModeCoarse);
  EXPECT_NE(read_grid->GetRuler(), nullptr);
  EXPECT_NE(FindVisual<VVisualGraphTrace>(copy->GetRoot()), nullptr);
  Picture(*copy, "graph-rulers-read-back");
}

// A value ruler's "Axis Properties...": the quantity lists hold every quantity with the axis's
// chosen, the unit list its units; the limits typed in another unit show the axis in that unit.
TEST_F(GraphViewTest, AxisPropertiesOffersTheAxisQuantityAndUnitsAndChangesTheUnit) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  VVisualRootNode* root = view->GetRoot();
  VVisualRuler* value_ruler = nullptr;
  for (int32_t i = 0; i < root->ChildAt(0)->GetChildCount(); ++i) {
    auto* ruler = dynamic_cast<VVisualRuler*>(root->ChildAt(0)->ChildAt(i));
    if (ruler && !ruler->IsHorizontal()) value_ruler = ruler;
  }
  ASSERT_NE(value_ruler, nullptr);
  Picture(*view, "axis-properties-before");
  const plat::Rect axis = value_ruler->GetLastDrawn();
  ASSERT_FALSE(axis.is_empty());
  const VUnit* unit = value_ruler->GetRange().GetUnit();
  ASSERT_NE(unit, nullptr);

  std::string quantity, chosen;
  int32_t quantities = 0, units = 0;
  prompts().expect_popup_menu().choose(VVisualRuler::kCommandAxisProperties);
  prompts()
      .expect_dialog(175)
      .drive([&](plat::dlg::DialogDriver& d) {
        quantity = d.text(1075);
        quantities = d.item_count(1075);
        units = d.item_count(1076);
        for (int32_t i = 0; i < units && chosen.empty(); ++i) {
          d.select(1076, i);
          if (d.text(1076) != unit->GetName()) chosen = d.text(1076);
        }
        d.set_text(1073, "10");
        d.set_text(1074, "20");
      })
      .answer(plat::prompt::kDialogOk);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        Centre(axis));
  EXPECT_EQ(quantity, unit->GetQuantityName());
  EXPECT_GT(quantities, 1);
  EXPECT_GT(units, 1);
  ASSERT_FALSE(chosen.empty()) << "the unit list offers no other unit";
  const VUnit* shown = value_ruler->GetRange().GetUnit();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetName(), chosen);
  EXPECT_NEAR(shown->FromBase(value_ruler->GetRange().GetMinimum()), 10, 1e-6);
  EXPECT_NEAR(shown->FromBase(value_ruler->GetRange().GetMaximum()), 20, 1e-6);
  EXPECT_TRUE(value_ruler->GetFixedRange().IsSet());
  Picture(*view, "axis-properties-after");
}

TEST_F(GraphViewTest, APolarPanePlotsOneAngleAgainstAnotherOverACycleWithEventMarkers) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* hip = FindSeries(trial);
  ASSERT_NE(hip, nullptr);
  // Any second series of the trial stands for the knee.
  VDataTimeSeries* knee = nullptr;
  for (int32_t i = 0; i < hip->GetParent()->GetDataCount() && !knee; ++i) {
    auto* series = dynamic_cast<VDataTimeSeries*>(hip->GetParent()->GetData(i));
    if (series && series != hip) knee = series;
  }
  ASSERT_NE(knee, nullptr);
  hip->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());

  // One gait cycle over most of the trial, with a foot off inside it.
  VValdrinTimeManager* clock = document_->GetTimeManager();
  view->DropData(hip);  // the report's clock learns the trial's span
  const VRange span = hip->GetRange();
  // Both sides' contexts get the cycle, whichever a series names.
  ASSERT_TRUE(graphview_test::AddCyclesAtShares(trial, span,
                                                {{VDataEventInstant::kFootContact, 0.1},
                                                 {VDataEventInstant::kFootOff, 0.5},
                                                 {VDataEventInstant::kFootContact, 0.95}}));

  // The data bar hands both markers over with the component each shows: hip and knee heights.
  hip->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  knee->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  ASSERT_EQ(view->AddPolarGraph(hip, knee), 1);
  auto* trace = dynamic_cast<VVisualPolarTrace*>(FindCode(view->GetRoot(), "POL"));
  ASSERT_NE(trace, nullptr);
  trace->SetColour(0x0000FF);
  const double now = span.GetMinimum() + 0.3 * (span.GetMaximum() - span.GetMinimum());
  clock->SetTime(VDouble(now, VUnitManager::Instance().FindUnit("s")));
  plat::ui::pump_pending();
  auto picture = Picture(*view, "polar-pane");
  EXPECT_TRUE(dynamic_cast<VVisualRuler*>(FindCode(view->GetRoot(), "PRL"))->IsShown());
  // The pane brought the trace's time mark, on the curve at the current time.
  auto* mark = dynamic_cast<VVisualTimeCursorPolar*>(FindCode(view->GetRoot(), "PLC"));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->GetTrace(), trace);
  {
    double mx = 0;
    double my = 0;
    plat::Point at_now;
    ASSERT_TRUE(
        trace->PointAtTime(VDouble(now, VUnitManager::Instance().FindUnit("s")), mx, my, at_now));
    EXPECT_EQ(Centre(mark->GetDrawnRect()), at_now);
  }

  ASSERT_TRUE(trace->GetXWindow().IsSet());
  int curve = 0;
  const plat::Rect area = trace->GetLastDrawn();
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) curve += picture->pixel(x, y) == 0x0000FF;
  EXPECT_GT(curve, 10);

  // Its text export holds a row per series.
  VString text;
  view->GetRoot()->GetProperty(49, text);
  EXPECT_NE(text.GetText().find("\r\n"), std::string::npos);

  // Clicked away from the time mark, which stands on the curve at the current time.
  double click_at = now;
  {
    VUnit* seconds = VUnitManager::Instance().FindUnit("s");
    double mx = 0;
    double my = 0;
    plat::Point at_now;
    ASSERT_TRUE(trace->PointAtTime(VDouble(now, seconds), mx, my, at_now));
    for (double share = 0.2; share < 0.9; share += 0.01) {
      const double t = span.GetMinimum() + share * (span.GetMaximum() - span.GetMinimum());
      plat::Point p;
      if (!trace->PointAtTime(VDouble(t, seconds), mx, my, p)) continue;
      if (std::abs(p.x - at_now.x) + std::abs(p.y - at_now.y) > 12) {
        click_at = t;
        break;
      }
    }
    ASSERT_NE(click_at, now);
  }
  // A right click on the curve offers the trace's menu: choosing a context shows its current
  // cycle, and then "All Overlaid" overlays the cycles.
  plat::Point on_curve;
  double x = 0;
  double y = 0;
  ASSERT_TRUE(trace->PointAtTime(VDouble(click_at, VUnitManager::Instance().FindUnit("s")), x, y,
                                 on_curve));
  prompts().expect_popup_menu().choose(VVisualPolarTrace::kCommandFirstContext);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_curve);
  EXPECT_EQ(trace->GetContextMode(), VVisualPolarTrace::kModeCurrent);
  Picture(*view, "polar-pane-context");
  ASSERT_TRUE(trace->PointAtTime(VDouble(click_at, VUnitManager::Instance().FindUnit("s")), x, y,
                                 on_curve));
  prompts().expect_popup_menu().choose(VVisualPolarTrace::kCommandAllOverlaid);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_curve);
  EXPECT_EQ(trace->GetContextMode(), VVisualPolarTrace::kModeAllOverlaid);
  Picture(*view, "polar-pane-overlaid");

  // "Appearance..." opens the trace appearance dialog: a colour and a pen style from its lists.
  ASSERT_TRUE(trace->PointAtTime(VDouble(click_at, VUnitManager::Instance().FindUnit("s")), x, y,
                                 on_curve));
  prompts().expect_popup_menu().choose(VVisualPolarTrace::kCommandAppearance);
  prompts()
      .expect_dialog(151)
      .set_field("1024", "green")
      .set_field("1025", "Dotted")
      .answer(plat::prompt::kDialogOk);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_curve);
  EXPECT_EQ(trace->GetColour(), 0x00FF00u);
  EXPECT_EQ(trace->GetPenStyle(), 2u);
  // Cancelled, it changes nothing.
  prompts().expect_popup_menu().choose(VVisualPolarTrace::kCommandAppearance);
  prompts().expect_dialog(151).set_field("1024", "red").answer(plat::prompt::kDialogCancel);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_curve);
  EXPECT_EQ(trace->GetColour(), 0x00FF00u);
  Picture(*view, "polar-pane-appearance");

  // "Add Numeric Label" from the trace's pop-up labels the point of the current time with both
  // series' values.
  double cx = 0;
  double cy = 0;
  plat::Point click;
  ASSERT_TRUE(
      trace->PointAtTime(VDouble(click_at, VUnitManager::Instance().FindUnit("s")), cx, cy, click));
  prompts().expect_popup_menu().choose(VVisualGraphTrace::kCommandAddNumericLabel);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        click);
  auto* label = dynamic_cast<VVisualPolarTraceLabel*>(FindCode(view->GetRoot(), "PTR"));
  ASSERT_NE(label, nullptr);
  Picture(*view, "polar-pane-label");
  ASSERT_TRUE(
      trace->PointAtTime(VDouble(now, VUnitManager::Instance().FindUnit("s")), x, y, on_curve));
  EXPECT_EQ(label->GetTip(), on_curve);
  EXPECT_NEAR(label->GetX().AsDouble(), x, 1e-9);
  EXPECT_NEAR(label->GetY().AsDouble(), y, 1e-9);

  // The pane's record keeps the appearance of the context it shows.
  VEventContext* shown = trace->GetXContext();
  ASSERT_NE(shown, nullptr);
  const uint32_t colour = shown->GetColour();
  std::ostringstream record;
  {
    VObjectStreamerIOStream stream(record, document_, nullptr, 0, "");
    view->SaveViewContent(stream);
    stream.Flush();
  }
  shown->SetColour(colour ^ 0x00FFFFFF, false);
  {
    std::istringstream in(record.str());
    VObjectStreamerIOStream stream(in, document_, nullptr, "", 0, 1);
    view->LoadViewContent(stream);
  }
  EXPECT_EQ(shown->GetColour(), colour);
  trace = dynamic_cast<VVisualPolarTrace*>(FindCode(view->GetRoot(), "POL"));
  ASSERT_NE(trace, nullptr);

  // A double click on the curve expands the trace to its whole range.
  plat::ui::update_window(view->handle());
  ASSERT_TRUE(trace->PointAtTime(VDouble(click_at, VUnitManager::Instance().FindUnit("s")), x, y,
                                 on_curve));
  input_.double_click(view->handle(), on_curve);
  EXPECT_EQ(trace->GetContextMode(), VVisualPolarTrace::kModeWholeRange);

  // The trace going, by "Remove" of its pop-up, takes its mark and label with it.
  plat::ui::update_window(view->handle());
  ASSERT_TRUE(trace->PointAtTime(VDouble(click_at, VUnitManager::Instance().FindUnit("s")), x, y,
                                 on_curve));
  ChooseAt(*view, on_curve, VVisualPolarTrace::kCommandRemove);
  EXPECT_EQ(FindCode(view->GetRoot(), "POL"), nullptr);
  EXPECT_EQ(FindCode(view->GetRoot(), "PLC"), nullptr);
  EXPECT_EQ(FindCode(view->GetRoot(), "PTR"), nullptr);
}

TEST_F(GraphViewTest, LabelsAndCursorsComeFromTheGraphMenusAndSurviveSaveAndReopen) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  auto* trace = FindVisual<VVisualGraphTrace>(view->GetRoot());
  ASSERT_NE(trace, nullptr);
  VValdrinTimeManager* clock = document_->GetTimeManager();
  const VRange span = marker->GetRange();
  VUnit* seconds = VUnitManager::Instance().FindUnit("s");
  const double now = span.GetMinimum() + 0.4 * (span.GetMaximum() - span.GetMinimum());
  clock->SetTime(VDouble(now, seconds));
  plat::ui::pump_pending();
  Picture(*view, "labels-graph");

  // The trace's pop-up adds a numeric label at the current time, a key label with the trace's
  // name and a text label with the typed text.
  VDouble value;
  plat::Point on_curve;
  ASSERT_TRUE(trace->ValueAndPoint(VDouble(now, seconds), value, on_curve));
  // Clicked away from the time cursor, which stands at the current time.
  plat::Point click;
  const double later = now + 0.1 * (span.GetMaximum() - span.GetMinimum());
  ASSERT_TRUE(trace->ValueAndPoint(VDouble(later, seconds), value, click));
  prompts().expect_popup_menu().choose(VVisualGraphTrace::kCommandAddNumericLabel);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        click);
  prompts().expect_popup_menu().choose(VVisualGraphTrace::kCommandAddKeyLabel);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        click);
  prompts().expect_popup_menu().choose(VVisualGraphTrace::kCommandAddTextLabel);
  prompts().expect_dialog(152).set_field("1026", "Heel strike").answer(plat::prompt::kDialogOk);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        click);
  std::vector<VVisualTraceLabel*> labels;
  for (int32_t i = 0; i < view->GetRoot()->GetChildCount(); ++i) {
    if (auto* label = dynamic_cast<VVisualTraceLabel*>(view->GetRoot()->ChildAt(i)))
      labels.push_back(label);
  }
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_FALSE(labels[0]->IsTextLabel());
  EXPECT_EQ(labels[1]->GetText(), trace->GetName());
  EXPECT_EQ(labels[2]->GetText(), "Heel strike");

  // A toe-off time dropped on the pane stands over the graph as a single-value cursor.
  VRef<VDataSingleValue> toe_off = MakeRef<VDataSingleValue>();
  toe_off->SetName("ToeOff");
  toe_off->SetValueAt(0, std::make_unique<VDouble>(now, seconds), nullptr);
  trial->AddData(toe_off.get());
  view->DropData(toe_off.get());
  auto* single = FindVisual<VVisualSingleValueCursor>(view->GetRoot());
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->GetValue(), toe_off.get());

  // The pane shows the numeric label's box and the cursor's line.
  auto picture = Picture(*view, "labels-drawn");
  const plat::Rect box = labels[0]->GetDrawnRect();
  ASSERT_FALSE(box.is_empty());
  int boxed = 0;
  for (int32_t y = box.top; y < box.bottom; ++y)
    for (int32_t x = box.left; x < box.right; ++x)
      boxed += picture->pixel(x, y) == VVisualTraceLabel::kNumberBoxColour;
  EXPECT_GT(boxed, 20);
  EXPECT_FALSE(single->GetDrawnRect().is_empty());
  EXPECT_NEAR(labels[0]->GetTip().x, on_curve.x, 1);
  // The selection bar carries the graph's tab.
  VVisualSelectionBar* bar = view->GetSelectionBar();
  ASSERT_EQ(bar->GetNames().size(), 1u);
  ASSERT_EQ(bar->GetTabRects().size(), 1u);
  const plat::Rect tab = bar->GetTabRects()[0];
  EXPECT_FALSE(tab.is_empty());
  EXPECT_EQ(picture->pixel(tab.right + 4, (tab.top + tab.bottom) / 2),
            plat::gfx::system_color(plat::gfx::sys_color::BtnFace));

  // The label's own pop-up: Show Units.
  const plat::Rect text = labels[0]->GetDrawnTextRect();
  prompts().expect_popup_menu().choose(VVisualTraceLabel::kCommandShowUnits);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        Centre(text));
  EXPECT_EQ(labels[0]->GetShowUnits(), 1);

  // Saved and opened again, the report brings the pane back with its labels and cursor.
  const std::string folder = home().path() + "/reports/Walk";
  ASSERT_TRUE(document_->OnSaveDocument(folder));
  VViewGraph* reopened = ReopenReport();
  ASSERT_NE(reopened, nullptr);
  std::vector<VVisualTraceLabel*> read;
  for (int32_t i = 0; i < reopened->GetRoot()->GetChildCount(); ++i) {
    if (auto* label = dynamic_cast<VVisualTraceLabel*>(reopened->GetRoot()->ChildAt(i)))
      read.push_back(label);
  }
  ASSERT_EQ(read.size(), 3u);
  auto* read_trace = FindVisual<VVisualGraphTrace>(reopened->GetRoot());
  ASSERT_NE(read_trace, nullptr);
  for (VVisualTraceLabel* label : read) EXPECT_EQ(label->GetTrace(), read_trace);
  EXPECT_EQ(read[0]->GetShowUnits(), 1);
  EXPECT_EQ(read[2]->GetText(), "Heel strike");
  auto* read_single = FindVisual<VVisualSingleValueCursor>(reopened->GetRoot());
  ASSERT_NE(read_single, nullptr);
  EXPECT_NE(read_single->GetValue(), nullptr);
  Picture(*reopened, "labels-reopened");
  EXPECT_FALSE(read[0]->GetDrawnRect().is_empty());
}

// A single value dropped on the pane stands over the graphs that show its own trial's data, not
// over another trial's curves, where it would read as theirs; saved and reopened, the same.
TEST_F(GraphViewTest, ASingleValueStandsOnlyOverTheGraphsOfItsOwnTrial) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* own = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  VTreeNode* other = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015si.c3d"), {}, false);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(other, nullptr);
  VDataTimeSeries* other_marker = FindSeries(other);
  ASSERT_NE(other_marker, nullptr);
  other_marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(other_marker);
  const VRange span = other_marker->GetRange();
  VRef<VDataSingleValue> foot_off = MakeRef<VDataSingleValue>();
  foot_off->SetName("Left Foot Off");
  foot_off->SetValueAt(0,
                       std::make_unique<VDouble>(0.5 * (span.GetMinimum() + span.GetMaximum()),
                                                 VUnitManager::Instance().FindUnit("s")),
                       nullptr);
  own->AddData(foot_off.get());
  view->DropData(foot_off.get());
  auto* cursor = FindVisual<VVisualSingleValueCursor>(view->GetRoot());
  ASSERT_NE(cursor, nullptr);
  Picture(*view, "single-value-other-trial");
  EXPECT_TRUE(cursor->GetDrawnRect().is_empty()) << "not over the other trial's curve";

  VDataTimeSeries* own_marker = FindSeries(own);
  ASSERT_NE(own_marker, nullptr);
  own_marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(own_marker);
  Picture(*view, "single-value-own-trial");
  EXPECT_FALSE(cursor->GetDrawnRect().is_empty()) << "over its own trial's curve";

  const std::string folder = home().path() + "/reports/Walk";
  ASSERT_TRUE(document_->OnSaveDocument(folder));
  VViewGraph* reopened = ReopenReport();
  ASSERT_NE(reopened, nullptr);
  auto* read = FindVisual<VVisualSingleValueCursor>(reopened->GetRoot());
  ASSERT_NE(read, nullptr);
  Picture(*reopened, "single-value-reopened");
  EXPECT_FALSE(read->GetDrawnRect().is_empty());
}

namespace {

std::vector<VDataEventInstant*> EventsOf(VEventContext& context) {
  std::vector<VDataEventInstant*> events;
  for (int32_t i = 0; i < context.GetDataCount(); ++i) {
    if (auto* event = dynamic_cast<VDataEventInstant*>(context.GetData(i))) events.push_back(event);
  }
  return events;
}

VDataEventInstant* EventNamed(VEventContext& context, const std::string& name) {
  for (VDataEventInstant* event : EventsOf(context)) {
    if (event->GetName(false) == name) return event;
  }
  return nullptr;
}

VVisualBitmapCursor* MarkerOf(VVisualBar& bar, VDataEventInstant* event) {
  for (int32_t i = 0; i < bar.GetChildCount(); ++i) {
    auto* marker = dynamic_cast<VVisualBitmapCursor*>(bar.ChildAt(i));
    if (marker && marker->GetValue() == event) return marker;
  }
  return nullptr;
}

}  // namespace

TEST_F(GraphViewTest, EventsAreAddedDraggedAndRemovedOnTheTimeBarAndEachEditIsUndone) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  WalkOnTheTimeBar walk;
  ASSERT_NO_FATAL_FAILURE(ImportWalkOnTheTimeBar(view, walk));
  [[maybe_unused]] auto& [trial, marker, bar, line, clock, full, folder, context] = walk;
  bar->ShowEventContext(*context);
  VVisualBar* shown = bar->GetEventBar(true)->GetEventContext() == context
                          ? bar->GetEventBar(true)
                          : bar->GetEventBar(false);
  ASSERT_EQ(shown->GetEventContext(), context);
  const size_t before = EventsOf(*context).size();
  VUnit* seconds = VUnitManager::Instance().FindUnit("s");
  const double middle = full.GetMinimum() + (full.GetMaximum() - full.GetMinimum()) / 2;
  clock->SetTime(VDouble(middle, seconds));
  plat::ui::pump_pending();
  Picture(*line, "events-bar");
  const plat::Rect strip = shown->GetRect();
  ASSERT_FALSE(strip.is_empty());
  // The bar's label button stands left of the bar with the context's first letter.
  ASSERT_NE(shown->GetLabelButton(), plat::kNullHandle);
  EXPECT_EQ(plat::ui::window_text(shown->GetLabelButton()), context->GetName(false).substr(0, 1));

  // "Add Event" > "Foot Contact" on the bar adds an event at the current time under the typed
  // name.
  prompts().expect_popup_menu().choose(VVisualBar::kCommandAddFootContact);
  prompts().expect_dialog(152).set_field("1026", "Contact 9").answer(plat::prompt::kDialogOk);
  // A place on the bar clear of every marker.
  plat::Point on_bar{-1, (strip.top + strip.bottom) / 2};
  for (int32_t x = strip.left + 2; x < strip.right - 2 && on_bar.x < 0; ++x) {
    bool clear = true;
    for (int32_t i = 0; i < shown->GetChildCount() && clear; ++i) {
      auto* other = dynamic_cast<VVisualBitmapCursor*>(shown->ChildAt(i));
      if (other) clear = !other->GetDrawnRect().inflated(2, 2).contains(plat::Point{x, on_bar.y});
    }
    if (clear) on_bar.x = x;
  }
  ASSERT_GE(on_bar.x, 0);
  Click(*line, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_bar);
  VDataEventInstant* added = EventNamed(*context, "Contact 9");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(EventsOf(*context).size(), before + 1);
  EXPECT_DOUBLE_EQ(added->GetValueAt(0).AsDouble(), middle);
  VOperationStack* undo = document_->GetOperationStack();
  ASSERT_NE(undo, nullptr);
  undo->Undo();
  EXPECT_EQ(EventNamed(*context, "Contact 9"), nullptr);
  undo->Redo();
  added = EventNamed(*context, "Contact 9");
  ASSERT_NE(added, nullptr);
  plat::ui::pump_pending();
  Picture(*line, "events-added");

  // Dragged to the right, the marker moves its event; Undo puts it back. (The current-time
  // marker goes back to the start, out of the way.)
  clock->SetTime(VDouble(full.GetMinimum(), seconds));
  plat::ui::pump_pending();
  plat::ui::update_window(line->handle());
  VVisualBitmapCursor* mark = MarkerOf(*shown, added);
  ASSERT_NE(mark, nullptr);
  const plat::Rect drawn = mark->GetDrawnRect();
  ASSERT_FALSE(drawn.is_empty());
  const plat::Point grip = Centre(drawn);
  input_.drag(line->handle(), grip, {grip.x + 40, grip.y}, 8);
  added = EventNamed(*context, "Contact 9");
  ASSERT_NE(added, nullptr);
  const double moved = added->GetValueAt(0).AsDouble();
  EXPECT_GT(moved, middle);
  EXPECT_NE(document_->GetModified(), 0);
  undo->Undo();
  added = EventNamed(*context, "Contact 9");
  ASSERT_NE(added, nullptr);
  EXPECT_DOUBLE_EQ(added->GetValueAt(0).AsDouble(), middle);
  plat::ui::pump_pending();

  // "Remove Event" on the marker removes it; Undo brings it back at its time.
  mark = MarkerOf(*shown, added);
  ASSERT_NE(mark, nullptr);
  plat::ui::update_window(line->handle());
  prompts().expect_popup_menu().choose(VVisualBar::kCommandRemoveEvent);
  Click(*line, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        Centre(mark->GetDrawnRect()));
  EXPECT_EQ(EventNamed(*context, "Contact 9"), nullptr);
  EXPECT_EQ(EventsOf(*context).size(), before);
  undo->Undo();
  added = EventNamed(*context, "Contact 9");
  ASSERT_NE(added, nullptr);
  EXPECT_DOUBLE_EQ(added->GetValueAt(0).AsDouble(), middle);

  // The report keeps the event through save and reopen.
  const std::string path = context->GetPath(true, 0);
  const std::string report = home().path() + "/reports/Walk";
  ASSERT_TRUE(document_->OnSaveDocument(report));
  ASSERT_NE(ReopenReport(), nullptr);
  auto* read = dynamic_cast<VEventContext*>(document_->FindData(path));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(EventNamed(*read, "Contact 9"), nullptr);
  EXPECT_DOUBLE_EQ(EventNamed(*read, "Contact 9")->GetValueAt(0).AsDouble(), middle);
}

// An instant of a lane holds one event: a second one there is refused with a message. Markers
// lying over one another (two events at one instant from a stored report) answer a right click
// as one: the menu lists their items once and Remove Event removes one event.
TEST_F(GraphViewTest, ALaneTakesOneEventAnInstantAndMarkersOverOneAnotherAnswerAsOne) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  WalkOnTheTimeBar walk;
  ASSERT_NO_FATAL_FAILURE(ImportWalkOnTheTimeBar(view, walk));
  [[maybe_unused]] auto& [trial, marker, bar, line, clock, full, folder, context] = walk;
  bar->ShowEventContext(*context);
  VVisualBar* shown = bar->GetEventBar(true)->GetEventContext() == context
                          ? bar->GetEventBar(true)
                          : bar->GetEventBar(false);
  ASSERT_EQ(shown->GetEventContext(), context);
  VUnit* seconds = VUnitManager::Instance().FindUnit("s");
  const double middle = full.GetMinimum() + (full.GetMaximum() - full.GetMinimum()) / 2;
  clock->SetTime(VDouble(middle, seconds));
  plat::ui::pump_pending();
  plat::ui::update_window(line->handle());
  const plat::Rect strip = shown->GetRect();
  ASSERT_FALSE(strip.is_empty());
  const size_t before = EventsOf(*context).size();
  // A place on the bar clear of every marker.
  plat::Point on_bar{-1, (strip.top + strip.bottom) / 2};
  for (int32_t x = strip.left + 2; x < strip.right - 2 && on_bar.x < 0; ++x) {
    bool clear = true;
    for (int32_t i = 0; i < shown->GetChildCount() && clear; ++i) {
      auto* other = dynamic_cast<VVisualBitmapCursor*>(shown->ChildAt(i));
      if (other) clear = !other->GetDrawnRect().inflated(2, 2).contains(plat::Point{x, on_bar.y});
    }
    if (clear) on_bar.x = x;
  }
  ASSERT_GE(on_bar.x, 0);

  // The first event at the clock's time, then a second one there: refused, nothing asked.
  prompts().expect_popup_menu().choose(VVisualBar::kCommandAddFootContact);
  prompts().expect_dialog(152).set_field("1026", "Contact 9").answer(plat::prompt::kDialogOk);
  Click(*line, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_bar);
  ASSERT_EQ(EventsOf(*context).size(), before + 1);
  prompts().expect_popup_menu().choose(VVisualBar::kCommandAddFootOff);
  prompts()
      .expect_message_box(resources::ids::kEventTimeTaken)
      .with_text(context->GetName(false) + " already has an event at ");
  Click(*line, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_bar);
  EXPECT_EQ(EventsOf(*context).size(), before + 1);

  // A stored report's second event at that instant: one marker over the other.
  VRef<VDataEventInstant> twin =
      MakeRef<VDataEventInstant>("Contact 10", VDataEventInstant::kFootContact, middle);
  context->AddElement(twin.get());
  shown->SetEventContext(context);
  plat::ui::pump_pending();
  plat::ui::update_window(line->handle());
  VVisualBitmapCursor* mark = MarkerOf(*shown, EventNamed(*context, "Contact 9"));
  ASSERT_NE(mark, nullptr);
  ASSERT_FALSE(mark->GetDrawnRect().is_empty());
  prompts().expect_popup_menu().choose(VVisualBar::kCommandRemoveEvent);
  Click(*line, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        Centre(mark->GetDrawnRect()));
  const plat::prompt::PopupMenuRequest* menu = nullptr;
  for (const auto& record : prompts().transcript())
    if (record.popup_menu()) menu = record.popup_menu();
  ASSERT_NE(menu, nullptr);
  const auto count = [&](uint32_t id) {
    return std::count_if(menu->menu.items.begin(), menu->menu.items.end(),
                         [&](const plat::menu::MenuSnapshotItem& item) { return item.id == id; });
  };
  EXPECT_EQ(count(VVisualBitmapCursor::kCommandSetReplayStart), 1) << menu->menu.to_string();
  EXPECT_EQ(count(VVisualBitmapCursor::kCommandSetReplayEnd), 1);
  EXPECT_EQ(count(VVisualBar::kCommandRemoveEvent), 1);
  EXPECT_EQ(EventsOf(*context).size(), before + 1) << "Remove Event removed both events";
}

// The two lanes of the time bar show one letter each; lanes of two trials also name their
// trials at their right ends, and lanes of one trial do not.
TEST_F(GraphViewTest, LanesOfTwoTrialsNameTheirTrials) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  std::vector<VEventContext*> rights;
  std::vector<VEventContext*> firsts;
  for (const char* file : {"c3d/Eb015pi.c3d", "c3d/Eb015si.c3d"}) {
    VTreeNode* trial =
        app_->GetFileManager()->ImportFile(plat::testkit::test_data_path(file), {}, false);
    ASSERT_NE(trial, nullptr) << file;
    VDataTimeSeries* marker = FindSeries(trial);
    ASSERT_NE(marker, nullptr);
    marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
    view->DropData(marker);
    VEventContext::CreateDefaultContexts(trial, marker->GetRange().GetMaximum(), false);
    VTreeNode* folder = trial->FindNodeOfType(element_type::kEvents);
    ASSERT_NE(folder, nullptr);
    std::vector<VEventContext*> contexts;
    for (int32_t i = 0; i < folder->GetChildCount(); ++i)
      if (auto* context = dynamic_cast<VEventContext*>(folder->GetChild(i)))
        contexts.push_back(context);
    ASSERT_GE(contexts.size(), 2u);
    firsts.push_back(contexts[0]);
    rights.push_back(contexts[1]);
  }
  VTimeDialogBar* bar = app_->GetMainFrame()->GetTimeDialogBar();
  ASSERT_NE(bar, nullptr);
  VViewTimebar* line = bar->GetTimebarView();
  ASSERT_TRUE(line != nullptr && line->has_window());
  plat::ui::show_window(bar->handle(), plat::ui::sw::kShow);
  // The ink of the right end of each lane (text is drawn black on the lane's colour).
  const auto inked_ends = [&](const std::string& name) {
    plat::ui::pump_pending();
    auto picture = Picture(*line, name);
    std::vector<int> inked;
    for (VVisualBar* lane : {bar->GetEventBar(true), bar->GetEventBar(false)}) {
      const plat::Rect strip = lane->GetRect();
      int count = 0;
      for (int32_t y = strip.top + 1; y < strip.bottom - 1; ++y)
        for (int32_t x = strip.right - 200; x < strip.right - 1; ++x)
          count +=
              (picture->pixel(x, y) & 0xFF) < 0x50 && ((picture->pixel(x, y) >> 8) & 0xFF) < 0x50;
      inked.push_back(count);
    }
    return inked;
  };

  // One trial's two contexts: letters only.
  bar->ShowEventContext(*firsts[0]);
  bar->ShowEventContext(*rights[0]);
  const std::vector<int> one_trial = inked_ends("lanes-one-trial");
  EXPECT_EQ(one_trial, (std::vector<int>{0, 0}));
  // Right of both trials: two lanes labelled alike, each with its trial's name.
  bar->ShowEventContext(*rights[1]);
  ASSERT_NE(bar->GetEventBar(true)->GetEventContext(), bar->GetEventBar(false)->GetEventContext());
  const std::vector<int> two_trials = inked_ends("lanes-two-trials");
  EXPECT_GT(two_trials[0], 20);
  EXPECT_GT(two_trials[1], 20);
  EXPECT_NE(bar->GetEventBar(true)->GetTrialToTell(), bar->GetEventBar(false)->GetTrialToTell());
}

// A person's double clicks, as the desktop delivers them, reach the time bar's and the graph's
// visuals: a gait cycle's block toggles its nomination, the replay start marker snaps to the
// event before the current time, and a text label opens its text for editing.
TEST_F(GraphViewTest, DoubleClicksReachTheCycleTheReplayMarkerAndATextLabel) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  WalkOnTheTimeBar walk;
  ASSERT_NO_FATAL_FAILURE(ImportWalkOnTheTimeBar(view, walk));
  [[maybe_unused]] auto& [trial, marker, bar, line, clock, full, folder, context] = walk;
  const double span = full.GetMaximum() - full.GetMinimum();
  // An event a third into the trial, for the replay marker to snap to.
  VRef<VDataEventInstant> general = MakeRef<VDataEventInstant>(
      "General 1", VDataEventInstant::kGeneral, full.GetMinimum() + span / 3);
  context->AddElement(general.get());
  context->BuildCycles(true, false, false);
  ASSERT_GE(context->GetCycleCount(), 1);
  const VRange cycle = context->GetCycleRange(0, false);
  ASSERT_TRUE(cycle.IsSet());
  bar->ShowEventContext(*context);
  VVisualBar* shown = bar->GetEventBar(true)->GetEventContext() == context
                          ? bar->GetEventBar(true)
                          : bar->GetEventBar(false);
  ASSERT_EQ(shown->GetEventContext(), context);
  VUnit* seconds = VUnitManager::Instance().FindUnit("s");
  // The clock near the end, its marker clear of the first cycle; the replay loop's markers
  // shown.
  plat::ui::update_window(line->handle());
  const plat::Rect bar_area = plat::ui::client_rect(line->handle());
  shell::testing::ChooseAt(input_, prompts(), line->handle(),
                           {bar_area.right - 3, bar_area.top + 3},
                           VViewTimebar::kCommandReplayLoop);
  clock->SetTime(VDouble(full.GetMinimum() + 0.95 * span, seconds));
  plat::ui::pump_pending();
  plat::ui::update_window(line->handle());
  Picture(*line, "double-clicks-time-bar");

  // The cycle's block, between its two markers.
  const plat::Rect strip = shown->GetRect();
  const double cycle_middle = (cycle.GetMinimum() + cycle.GetMaximum()) / 2;
  const plat::Point in_cycle{
      strip.left + static_cast<int32_t>(strip.width() * (cycle_middle - full.GetMinimum()) / span),
      (strip.top + strip.bottom) / 2};
  const auto nomination = [&] {
    return std::pair{context->IsCycleIncluded(0, VEventContext::kHiddenMask),
                     context->IsCycleIncluded(0, VEventContext::kExcludedMask)};
  };
  const auto was = nomination();
  input_.double_click(line->handle(), in_cycle);
  EXPECT_NE(nomination(), was) << "the double click did not reach the cycle";

  // The replay start marker, at the start of the trial, snaps to the event before the clock.
  VVisualBitmapCursor* start = nullptr;
  std::function<void(VVisual*)> find = [&](VVisual* visual) {
    auto* cursor = dynamic_cast<VVisualBitmapCursor*>(visual);
    if (cursor && cursor->GetPositionCode() == VVisualBitmapCursor::kPropertyReplayStart)
      start = cursor;
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) find(visual->ChildAt(i));
  };
  find(line->GetRootVisual());
  ASSERT_NE(start, nullptr);
  plat::ui::update_window(line->handle());
  const plat::Rect grip = start->GetDrawnRect();
  ASSERT_FALSE(grip.is_empty());
  ASSERT_TRUE(start->GetPosition().IsSet());
  ASSERT_TRUE(line->GetCurrentTimeMarker()->GetPosition().IsSet());
  const double start_was = start->GetPosition().AsDouble();
  const double now = line->GetCurrentTimeMarker()->GetPosition().AsDouble();
  input_.double_click(line->handle(), Centre(grip));
  // The first event after the loop's start, before the clock's time.
  double expected = start_was;
  std::vector<double> times;
  shown->CollectEventTimes(times);
  for (const double t : times) {
    if (t > start_was && t <= now && (expected == start_was || t < expected)) expected = t;
  }
  ASSERT_GT(expected, start_was) << "no event between the loop's start " << start_was
                                 << " and the clock's time " << now;
  ASSERT_TRUE(start->GetPosition().IsSet());
  EXPECT_NEAR(start->GetPosition().AsDouble(), expected, 1e-9);

  // A text label on the trace: its double click asks for the text again.
  auto* trace = FindVisual<VVisualGraphTrace>(view->GetRoot());
  ASSERT_NE(trace, nullptr);
  plat::ui::update_window(view->handle());
  VDouble value;
  plat::Point on_curve;
  ASSERT_TRUE(
      trace->ValueAndPoint(VDouble(full.GetMinimum() + 0.7 * span, seconds), value, on_curve));
  prompts().expect_popup_menu().choose(VVisualGraphTrace::kCommandAddTextLabel);
  prompts().expect_dialog(152).set_field("1026", "Heel strike").answer(plat::prompt::kDialogOk);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        on_curve);
  auto* label = FindVisual<VVisualTraceLabel>(view->GetRoot());
  ASSERT_NE(label, nullptr);
  plat::ui::update_window(view->handle());
  Picture(*view, "double-clicks-label");
  const plat::Rect box = label->GetDrawnRect();
  ASSERT_FALSE(box.is_empty());
  prompts().expect_dialog(152).set_field("1026", "Toe off").answer(plat::prompt::kDialogOk);
  input_.double_click(view->handle(), Centre(box));
  EXPECT_EQ(label->GetText(), "Toe off");
}

// An event's marker on the time bar offers "Set Replay Start" and "Set Replay End" in the menu a
// right click on it opens, each greyed where the replay loop does not allow it (the clock's
// time past the event for the end, before it for the start; the event already the loop's end);
// chosen, the loop takes the event's time.
TEST_F(GraphViewTest, AnEventsMarkerOffersTheReplayEndsOnlyWhereTheLoopAllowsThem) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  WalkOnTheTimeBar walk;
  ASSERT_NO_FATAL_FAILURE(ImportWalkOnTheTimeBar(view, walk));
  [[maybe_unused]] auto& [trial, marker, bar, line, clock, full, folder, context] = walk;
  const double span = full.GetMaximum() - full.GetMinimum();
  const double middle = full.GetMinimum() + span / 2;
  const double late = full.GetMinimum() + 0.9 * span;
  for (const auto& [name, at] : {std::pair{"General 1", middle}, std::pair{"General 2", late}}) {
    VRef<VDataEventInstant> event =
        MakeRef<VDataEventInstant>(name, VDataEventInstant::kGeneral, at);
    context->AddElement(event.get());
  }
  bar->ShowEventContext(*context);
  VUnit* seconds = VUnitManager::Instance().FindUnit("s");
  // The replay loop on, over the whole trial, from the time bar's menu.
  plat::ui::update_window(line->handle());
  const plat::Rect bar_area = plat::ui::client_rect(line->handle());
  shell::testing::ChooseAt(input_, prompts(), line->handle(),
                           {bar_area.right - 3, bar_area.top + 3},
                           VViewTimebar::kCommandReplayLoop);
  ASSERT_TRUE(clock->GetActiveRange().IsSet());

  // The middle of the event's marker as the time bar draws it.
  const auto marker_at = [&](double time) -> std::optional<plat::Point> {
    plat::ui::update_window(line->handle());
    std::optional<plat::Point> found;
    std::function<void(VVisual*)> find = [&](VVisual* visual) {
      auto* cursor = dynamic_cast<VVisualBitmapCursor*>(visual);
      if (cursor && cursor->GetPositionCode() == VVisualBitmapCursor::kPropertyEventTime &&
          cursor->GetPosition().IsSet() &&
          std::abs(cursor->GetPosition().AsDouble() - time) < 1e-6 &&
          !cursor->GetDrawnRect().is_empty())
        found = Centre(cursor->GetDrawnRect());
      for (int32_t i = 0; i < visual->GetChildCount() && !found; ++i) find(visual->ChildAt(i));
    };
    find(line->GetRootVisual());
    return found;
  };
  const auto offered = [&](double event, uint32_t id) {
    const std::optional<plat::Point> at = marker_at(event);
    EXPECT_TRUE(at.has_value()) << "no marker drawn for the event at " << event;
    if (!at) return false;
    const plat::menu::MenuSnapshot menu =
        shell::testing::ShowMenuAt(input_, prompts(), line->handle(), *at);
    EXPECT_NE(menu.find(id), nullptr) << menu.to_string();
    return menu.can_choose(id);
  };
  const auto choose = [&](double event, uint32_t id) {
    const std::optional<plat::Point> at = marker_at(event);
    ASSERT_TRUE(at.has_value()) << "no marker drawn for the event at " << event;
    shell::testing::ChooseAt(input_, prompts(), line->handle(), *at, id);
    plat::ui::pump_pending();
  };
  const auto now_at = [&](double time) {
    clock->SetTime(VDouble(time, seconds));
    plat::ui::pump_pending();
  };

  // The clock past the middle event: it may start the loop, not end it.
  now_at(full.GetMinimum() + 0.75 * span);
  EXPECT_TRUE(offered(middle, VVisualBitmapCursor::kCommandSetReplayStart));
  EXPECT_FALSE(offered(middle, VVisualBitmapCursor::kCommandSetReplayEnd));
  choose(middle, VVisualBitmapCursor::kCommandSetReplayStart);
  EXPECT_NEAR(clock->GetActiveRange().GetMinimum(), middle, 1e-9);
  EXPECT_NEAR(clock->GetActiveRange().GetMaximum(), full.GetMaximum(), 1e-9);
  // Already the start, and behind the clock: neither.
  EXPECT_FALSE(offered(middle, VVisualBitmapCursor::kCommandSetReplayStart));
  EXPECT_FALSE(offered(middle, VVisualBitmapCursor::kCommandSetReplayEnd));
  // The late event, ahead of the clock: it may end the loop, not start it.
  EXPECT_FALSE(offered(late, VVisualBitmapCursor::kCommandSetReplayStart));
  EXPECT_TRUE(offered(late, VVisualBitmapCursor::kCommandSetReplayEnd));
  choose(late, VVisualBitmapCursor::kCommandSetReplayEnd);
  EXPECT_NEAR(clock->GetActiveRange().GetMinimum(), middle, 1e-9);
  EXPECT_NEAR(clock->GetActiveRange().GetMaximum(), late, 1e-9);
  EXPECT_FALSE(offered(late, VVisualBitmapCursor::kCommandSetReplayEnd));
  Picture(*line, "replay-ends-from-events");
}

TEST_F(GraphViewTest, TheGraphMenuSelectsTracesMakesAPhasePlotAndCopiesThePictureAndText) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* first = FindSeries(trial);
  ASSERT_NE(first, nullptr);
  VDataTimeSeries* second = shell::testing::FindSeries(trial, "LFT1");
  ASSERT_NE(second, nullptr);
  first->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(first);
  second->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(second);
  std::vector<VVisualGraphTrace*> traces;
  std::function<void(VVisual*)> collect = [&](VVisual* visual) {
    if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) traces.push_back(trace);
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) collect(visual->ChildAt(i));
  };
  collect(view->GetRoot());
  ASSERT_EQ(traces.size(), 2u);
  Picture(*view, "phase-two-traces");

  // The text of the data: one line per trace, 51 values across the window.
  VString text;
  view->GetRoot()->GetProperty(VVisualGraphTrace::kPropertyExportText, text);
  const std::string& data = text.GetText();
  const size_t line_break = data.find("\r\n");
  ASSERT_NE(line_break, std::string::npos);
  const std::string first_line = data.substr(0, line_break);
  EXPECT_EQ(std::count(first_line.begin(), first_line.end(), '\t'), 4 + 51);
  EXPECT_NE(first_line.find(trial->GetName(false)), std::string::npos);

  // "Select All" of the pane's menu selects both traces; with exactly two the menu a right
  // click on a curve opens offers "Phase Plot".
  ChooseFromPaneMenu(*view, VViewGraph::kCommandSelectAll);
  EXPECT_EQ(traces[0]->GetSelected(), 1);
  EXPECT_EQ(traces[1]->GetSelected(), 1);
  EXPECT_EQ(view->SelectedTraceCount(), 2);
  const std::optional<plat::Point> on_curve =
      graph_pane::OnCurve(*view, *traces[0], first->GetRange(), 0.3);
  ASSERT_TRUE(on_curve.has_value());
  const plat::menu::MenuSnapshot menu = MenuAt(*view, *on_curve);
  EXPECT_TRUE(menu.can_choose(VViewGraph::kCommandPhasePlot)) << menu.to_string();
  EXPECT_TRUE(menu.can_choose(VViewGraph::kCommandSelectAll)) << menu.to_string();

  // Copy to Clipboard puts the picture and the text there.
  ChooseFromPaneMenu(*view, VViewGraph::kCommandCopy);
  ASSERT_TRUE(plat::ui::open_clipboard(plat::kNullHandle));
  const bool has_picture = plat::ui::is_clipboard_format_available(plat::ui::cf::kBitmap) ||
                           plat::ui::is_clipboard_format_available(plat::ui::cf::kEnhMetafile);
  const std::optional<std::string> copied = plat::ui::clipboard_text();
  plat::ui::close_clipboard();
  EXPECT_TRUE(has_picture);
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(*copied, data);

  // "Phase Plot" makes one polar graph of the two and clears the selection.
  EXPECT_EQ(view->SelectedTraceCount(), 2);
  ChooseAt(*view, *on_curve, VViewGraph::kCommandPhasePlot);
  auto* polar = FindVisual<VVisualPolarTrace>(view->GetRoot());
  ASSERT_NE(polar, nullptr);
  EXPECT_EQ(polar->GetXData(), first);
  EXPECT_EQ(polar->GetYData(), second);
  EXPECT_EQ(traces[0]->GetSelected(), 0);
  EXPECT_EQ(traces[1]->GetSelected(), 0);
  Picture(*view, "phase-plot");

  // Find selects the traces whose trial or context names hold the text.
  VVisualGraphTrace::SelectByNamePart(view->GetRoot(), trial->GetName(false));
  EXPECT_EQ(traces[0]->GetSelected(), 1);
  VVisualGraphTrace::SelectByNamePart(view->GetRoot(), "no such trial");
  EXPECT_EQ(traces[0]->GetSelected(), 0);

  // Saved and opened again, the pane brings back the polar graph of the two series.
  const std::string folder = home().path() + "/reports/Walk";
  const std::string x_name = first->GetName(false);
  const std::string y_name = second->GetName(false);
  ASSERT_TRUE(document_->OnSaveDocument(folder));
  VViewGraph* reopened = ReopenReport();  // the first report's data goes with it
  ASSERT_NE(reopened, nullptr);
  auto* read = FindVisual<VVisualPolarTrace>(reopened->GetRoot());
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->GetXData(), nullptr);
  ASSERT_NE(read->GetYData(), nullptr);
  EXPECT_EQ(read->GetXData()->GetName(false), x_name);
  EXPECT_EQ(read->GetYData()->GetName(false), y_name);
}

TEST_F(GraphViewTest, ThePagesMenusRemoveTracesUndoablyChooseCyclesAndDoubleClicksSwitchPages) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  // Two markers in one graph: dropped before a redraw, the second joins the first's graph.
  VDataTimeSeries* other = FindSeriesLike(trial, marker);
  ASSERT_NE(other, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  other->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  view->DropData(other);
  const auto traces = [&] { return TracesBelow(view->GetRoot()); };
  ASSERT_EQ(traces().size(), 2u);
  const std::string label = traces()[0]->GetLabel();

  // A click into the pane, while another window has the keyboard, puts its "Graph View" pop-up
  // into the main menu bar in place of another pane's, and the pop-up holds the view's commands.
  app_->GetMainFrame()->SetViewMenu(1);
  plat::ui::set_focus(app_->GetMainFrame()->handle());
  plat::menu::MenuSnapshot bar_menu = PaneMenu(*view);
  EXPECT_EQ(app_->GetMainFrame()->GetViewMenuIndex(), VViewGraph::kViewMenuIndex);
  for (uint32_t id : {VViewGraph::kCommandUndo, VViewGraph::kCommandClipboardScale,
                      VViewGraph::kCommandAsciiToClipboard, VViewGraph::kCommandKineticCycles,
                      VViewGraph::kCommandShadeStdevArea})
    EXPECT_NE(bar_menu.find(id), nullptr) << id;

  // In the single graph a right click on the plotting area away from the curve offers the link
  // items, "Select All" and "Lock View", and no trace list.
  Picture(*view, "menus-single");
  auto* grid = dynamic_cast<VVisualGrid*>(FindCode(view->GetRoot(), "GRI"));
  ASSERT_NE(grid, nullptr);
  const plat::Rect plot = grid->GetLastDrawn();
  ASSERT_FALSE(plot.is_empty());
  const plat::menu::MenuSnapshot single = MenuAt(*view, {plot.left + 3, plot.top + 3});
  EXPECT_TRUE(single.can_choose(VHyperlinkSource::kCommandCreateHyperlink)) << single.to_string();
  EXPECT_TRUE(single.can_choose(VViewGraph::kCommandSelectAll));
  EXPECT_TRUE(single.can_choose(VVisualTarget::kCommandLockView));
  EXPECT_EQ(single.find(VViewGraph::kCommandRemoveTracesFirst), nullptr);
  EXPECT_EQ(single.find_text("Remove All Traces"), nullptr);

  // A double click on the plotting area away from the curve shows the page of thumbnails.
  input_.double_click(view->handle(), {plot.left + 3, plot.top + 3});
  ASSERT_TRUE(view->IsThumbnailMode());
  Picture(*view, "menus-page");
  auto* pane = FindVisual<VVisualGraphCache>(view->GetRoot());
  ASSERT_NE(pane, nullptr);
  ASSERT_FALSE(pane->GetFrameRect().is_empty());

  // The page's menu: both trace pop-ups list the traces' labels (their trial's name, once),
  // then the "Context" pop-up and "Lock View"; "Remove All Traces" takes the trial's traces away
  // from the graph but its last.
  EXPECT_EQ(label, trial->GetName(false));
  prompts()
      .expect_popup_menu()
      .with_item(VViewGraph::kCommandTraceAppearanceFirst)
      .with_item(VViewGraph::kCommandRemoveTracesFirst)
      .with_item(33066)
      .with_item(VVisualTarget::kCommandLockView)
      .choose(VViewGraph::kCommandRemoveTracesFirst);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        Centre(pane->GetFrameRect()));
  const plat::prompt::PopupMenuRequest* shown_menu = prompts().transcript().back().popup_menu();
  ASSERT_NE(shown_menu, nullptr);
  const plat::menu::MenuSnapshotItem* removal = shown_menu->menu.find_text("Remove All Traces");
  ASSERT_NE(removal, nullptr);
  ASSERT_EQ(removal->children.size(), 1u);
  EXPECT_EQ(removal->children[0].text, label);
  ASSERT_EQ(traces().size(), 1u);
  EXPECT_EQ(traces()[0]->GetData(), other);
  Picture(*view, "menus-removed");

  // Undo of the pane's menu brings the removed trace back; Redo is offered then, to take it
  // away again.
  bar_menu = PaneMenu(*view);
  EXPECT_TRUE(bar_menu.can_choose(VViewGraph::kCommandUndo)) << bar_menu.to_string();
  EXPECT_FALSE(bar_menu.can_choose(VViewGraph::kCommandRedo));
  ChooseFromPaneMenu(*view, VViewGraph::kCommandUndo);
  EXPECT_EQ(traces().size(), 2u);
  EXPECT_TRUE(PaneMenu(*view).can_choose(VViewGraph::kCommandRedo));
  EXPECT_TRUE(view->IsThumbnailMode());
  Picture(*view, "menus-undone");

  // "Trace Appearance" of the trial's label asks once and restyles every trace of the trial.
  prompts()
      .expect_popup_menu()
      .with_item(VViewGraph::kCommandTraceAppearanceFirst)
      .choose(VViewGraph::kCommandTraceAppearanceFirst);
  prompts()
      .expect_dialog(151)
      .set_field("1024", "green")
      .set_field("1025", "Dotted")
      .answer(plat::prompt::kDialogOk);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        Centre(pane->GetFrameRect()));
  for (VVisualGraphTrace* trace : traces()) EXPECT_EQ(trace->GetColour(), 0x00FF00u);
  Picture(*view, "menus-restyled");

  // The trace lists hold the traces' label alone: no item past the list's end is offered.
  const plat::menu::MenuSnapshot page_menu = MenuAt(*view, Centre(pane->GetFrameRect()));
  const plat::menu::MenuSnapshotItem* listed = page_menu.find_text("Remove All Traces");
  ASSERT_NE(listed, nullptr) << page_menu.to_string();
  ASSERT_EQ(listed->children.size(), 1u);
  EXPECT_EQ(listed->children[0].text, label);
  EXPECT_EQ(page_menu.find(VViewGraph::kCommandRemoveTracesLast), nullptr);
  EXPECT_EQ(traces().size(), 2u);

  // The cycle choice of the page's graphs from the view's menu.
  const auto checked = [&](const plat::menu::MenuSnapshot& menu, uint32_t id) {
    const plat::menu::MenuSnapshotItem* item = menu.find(id);
    return item != nullptr && item->is_checked();
  };
  bar_menu = PaneMenu(*view);
  EXPECT_TRUE(bar_menu.can_choose(VViewGraph::kCommandKineticCycles));
  EXPECT_TRUE(checked(bar_menu, VViewGraph::kCommandDefaultCycles));
  ChooseFromPaneMenu(*view, VViewGraph::kCommandKineticCycles);
  EXPECT_EQ(view->GetCycleChoice(), 1);
  bar_menu = PaneMenu(*view);
  EXPECT_TRUE(checked(bar_menu, VViewGraph::kCommandKineticCycles));
  EXPECT_FALSE(checked(bar_menu, VViewGraph::kCommandDefaultCycles));

  // "Lock View" from the page's menu refuses drops, checked, until it is chosen again.
  ChooseAt(*view, Centre(pane->GetFrameRect()), VVisualTarget::kCommandLockView);
  EXPECT_FALSE(view->CanAcceptDrop(marker, VViewGraph::kDropGraph));
  EXPECT_TRUE(
      checked(MenuAt(*view, Centre(pane->GetFrameRect())), VVisualTarget::kCommandLockView));
  ChooseAt(*view, Centre(pane->GetFrameRect()), VVisualTarget::kCommandLockView);
  EXPECT_TRUE(view->CanAcceptDrop(marker, VViewGraph::kDropGraph));

  // A double click in a graph of the page shows that graph alone.
  Picture(*view, "menus-page-again");
  // (Away from the curve: a double click on a trace expands the trace and keeps the page.)
  const plat::Rect frame = pane->GetFrameRect();
  input_.double_click(view->handle(), {frame.left + 3, frame.top + 3});
  EXPECT_FALSE(view->IsThumbnailMode());
  EXPECT_FALSE(PaneMenu(*view).can_choose(VViewGraph::kCommandKineticCycles));
  Picture(*view, "menus-single-again");

  // Saved and opened again, the pane keeps its cycle choice.
  const std::string folder = home().path() + "/reports/Walk";
  ASSERT_TRUE(document_->OnSaveDocument(folder));
  VViewGraph* reopened = ReopenReport();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetCycleChoice(), 1);
  EXPECT_FALSE(reopened->IsThumbnailMode());
}

// Three markers of one trial in one graph share the trial's label: "Remove All Traces" of that
// label, in the page's menu, takes away each trace but the graph's last, while the graph walks
// the traces it is telling (each removal shortens the list). The single graph's menu holds no
// trace lists.
TEST_F(GraphViewTest, RemovingAllTracesOfALabelTakesAllButTheGraphsLastOnThePage) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  std::vector<VDataTimeSeries*> markers{marker};
  VTreeNode* folder = marker->GetOwner(0);
  for (int32_t i = 0; i < folder->GetDataCount() && markers.size() < 3; ++i) {
    auto* series = dynamic_cast<VDataTimeSeries*>(folder->GetData(i));
    if (series != nullptr && series != marker && series->GetUnit() == marker->GetUnit())
      markers.push_back(series);
  }
  ASSERT_EQ(markers.size(), 3u);
  // Dropped before a redraw, they share one graph.
  for (VDataTimeSeries* series : markers) {
    series->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
    view->DropData(series);
  }
  const auto traces = [&] { return TracesBelow(view->GetRoot()); };
  ASSERT_EQ(traces().size(), 3u);
  ASSERT_EQ(traces()[0]->GetParentVisual(), traces()[2]->GetParentVisual());

  // In the single graph the menu a right click opens holds no trace lists.
  auto* grid = dynamic_cast<VVisualGrid*>(FindCode(view->GetRoot(), "GRI"));
  ASSERT_NE(grid, nullptr);
  plat::ui::update_window(view->handle());
  const plat::Rect plot = grid->GetLastDrawn();
  ASSERT_FALSE(plot.is_empty());
  const plat::menu::MenuSnapshot single = MenuAt(*view, {plot.left + 3, plot.top + 3});
  EXPECT_EQ(single.find(VViewGraph::kCommandRemoveTracesFirst), nullptr) << single.to_string();

  // On the page, from its menu.
  ChooseFromPaneMenu(*view, VViewGraph::kCommandThumbnailView);
  ASSERT_TRUE(view->IsThumbnailMode());
  Picture(*view, "remove-all-page");
  auto* pane = FindVisual<VVisualGraphCache>(view->GetRoot());
  ASSERT_NE(pane, nullptr);
  prompts()
      .expect_popup_menu()
      .with_item(VViewGraph::kCommandRemoveTracesFirst)
      .choose(VViewGraph::kCommandRemoveTracesFirst);
  Click(*view, plat::ui::msg::kRButtonDown, plat::ui::msg::kRButtonUp, plat::ui::mk::kRButton,
        Centre(pane->GetFrameRect()));
  ASSERT_EQ(traces().size(), 1u);
  EXPECT_EQ(traces()[0]->GetLabel(), trial->GetName(false));
  // Undo (Ctrl+Z) brings all three back.
  input_.chord(plat::ui::vk::kControl, 'Z');
  ASSERT_EQ(traces().size(), 3u);
  Picture(*view, "remove-all-undone");
}

TEST_F(GraphViewTest, APageWithoutTracesOffersTheLinkItemsAndNoTraceLists) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  ChooseFromPaneMenu(*view, VViewGraph::kCommandThumbnailView);
  ASSERT_TRUE(view->IsThumbnailMode());
  const plat::menu::MenuSnapshot menu =
      MenuAt(*view, plat::ui::client_rect(view->handle()).center());
  EXPECT_TRUE(menu.can_choose(VHyperlinkSource::kCommandCreateHyperlink)) << menu.to_string();
  EXPECT_TRUE(menu.can_choose(VHyperlinkSource::kCommandCopyToClipboard));
  EXPECT_EQ(menu.find(VVisualTarget::kCommandLockView), nullptr);
  // The page's own furniture (grid, layout, labels) and no trace lists or context modes.
  EXPECT_NE(menu.find(VViewGraph::kCommandThumbnailLayout), nullptr);
  EXPECT_EQ(menu.find_text("Trace Appearance"), nullptr);
  EXPECT_EQ(menu.find_text("Remove All Traces"), nullptr);
  EXPECT_EQ(menu.find(VViewGraph::kCommandContextCurrent), nullptr);
}

TEST_F(GraphViewTest, TheClipboardScaleTakesOneToFiveAndSizesTheCopiedPicture) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VPreferences& prefs = VPreferences::Instance();
  prefs.clipboard_scale_factor = 100;
  struct Case {
    const char* typed;
    int32_t stored;
  };
  // Below 1, above 5 and not a number are refused; the rest is kept in percent.
  const Case cases[] = {{"0.5", 100}, {"6", 100}, {"many", 100},
                        {"1", 100},   {"5", 500}, {"2.5", 250}};
  for (const Case& c : cases) {
    prompts().expect_dialog(208).set_field("1026", c.typed).answer(plat::prompt::kDialogOk);
    ChooseFromPaneMenu(*view, VViewGraph::kCommandClipboardScale);
    EXPECT_EQ(prefs.clipboard_scale_factor, c.stored) << c.typed;
  }
  // The dialog shows the scale as a factor; Cancel keeps it.
  prompts().expect_dialog(208).cancel();
  ChooseFromPaneMenu(*view, VViewGraph::kCommandClipboardScale);
  EXPECT_EQ(prefs.clipboard_scale_factor, 250);
  std::string shown;
  for (const auto& [name, value] : prompts().transcript().back().dialog_fields)
    if (name == "1026") shown = value;
  EXPECT_EQ(shown, "2.50");

  // "Copy to Clipboard" makes the picture that much larger than the pane.
  prefs.export_bitmaps_to_word = 1;
  ChooseFromPaneMenu(*view, VViewGraph::kCommandCopy);
  prefs.export_bitmaps_to_word = 0;
  const plat::Rect client = view->client_rect();
  ASSERT_TRUE(plat::ui::open_clipboard(plat::kNullHandle));
  const plat::ui::ClipboardData data = plat::ui::get_clipboard_data(plat::ui::cf::kBitmap);
  plat::ui::close_clipboard();
  const auto* bitmap = std::get_if<std::shared_ptr<plat::gfx::Bitmap>>(&data);
  ASSERT_TRUE(bitmap && *bitmap);
  EXPECT_EQ((*bitmap)->width(), static_cast<int32_t>(client.width() * 2.5));
  EXPECT_EQ((*bitmap)->height(), static_cast<int32_t>(client.height() * 2.5));
  prefs.clipboard_scale_factor = 100;
}

// The main frame's image list of the data elements as the program will give it: images 2q and
// 2q + 1 (raised and pressed) of quantity q, here each in a colour of its own.
class ElementImagesServices : public VShellDrawingServices {
 public:
  explicit ElementImagesServices(int32_t quantities) : images_({16, 16}, false) {
    auto strip = plat::gfx::Bitmap::create({16 * 2 * quantities, 16});
    plat::gfx::DeviceContext dc(strip);
    for (int32_t i = 0; i < 2 * quantities; ++i)
      dc.fill_solid_rect({16 * i, 0, 16 * (i + 1), 16}, i % 2 ? kPressed : kRaised);
    images_.add(*strip);
  }
  const plat::gfx::ImageList* GetElementImages() override { return &images_; }
  static constexpr uint32_t kRaised = 0x00C000;
  static constexpr uint32_t kPressed = 0xC00000;

 private:
  plat::gfx::ImageList images_;
};

TEST_F(GraphViewTest, TheSelectionBarsTabsShowTheQuantityIconOfTheMainFramesImageList) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  ASSERT_NE(marker->GetUnit(), nullptr);
  const int32_t quantity = marker->GetUnit()->GetQuantityCode();
  ASSERT_GE(quantity, 0);

  ElementImagesServices services(quantity + 1);
  ScopedDrawingServices scope(services);
  view->GetRoot()->Invalidate(VVisualArea::kStateLayout);
  auto picture = Picture(*view, "selection-bar-icons");
  VVisualSelectionBar* bar = view->GetSelectionBar();
  ASSERT_FALSE(bar->GetTabRects().empty());
  const plat::Rect tab = bar->GetTabRects()[0];
  ASSERT_FALSE(tab.is_empty());
  int32_t raised = 0;
  int32_t pressed = 0;
  for (int32_t y = tab.top; y < tab.bottom; ++y) {
    for (int32_t x = tab.left; x < std::min(tab.right, tab.left + 20); ++x) {
      raised += picture->pixel(x, y) == ElementImagesServices::kRaised;
      pressed += picture->pixel(x, y) == ElementImagesServices::kPressed;
    }
  }
  // The tab carries the image of its graph's quantity before its text.
  EXPECT_GT(raised + pressed, 100);
}

TEST_F(GraphViewTest, AReportOpenedAgainShowsItsGraphPaneAtTheFramesSize) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  view->DropData(marker);
  ASSERT_TRUE(document_->OnSaveDocument(home().path() + "/reports/Walk"));
  VViewGraph* reopened = ReopenReport();
  ASSERT_NE(reopened, nullptr);
  const plat::Rect frame = document_->GetFrame()->client_rect();
  const plat::Rect pane = reopened->client_rect();
  EXPECT_GT(frame.width(), 100);
  EXPECT_GT(pane.width(), frame.width() / 4) << pane.width() << " of " << frame.width();
  EXPECT_GT(pane.height(), frame.height() / 4) << pane.height() << " of " << frame.height();
}

TEST_F(GraphViewTest, TheViewsDeviationCommandsActOnTheAveragedTraceAndWaitForOne) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  const VRange full = document_->GetTimeManager()->GetFullRange();
  VEventContext::CreateDefaultContexts(trial, full.GetMaximum(), false);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  // A cycle of the marker's side, between two contacts while the marker is seen.
  VEventContext* side = marker->GetEventContext();
  ASSERT_NE(side, nullptr);
  const VRange seen = marker->GetRange();
  for (const auto& [kind, share] : {std::pair{VDataEventInstant::kFootContact, 0.2},
                                    std::pair{VDataEventInstant::kFootOff, 0.5},
                                    std::pair{VDataEventInstant::kFootContact, 0.8}}) {
    VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>(
        "Event", kind, seen.GetMinimum() + share * (seen.GetMaximum() - seen.GetMinimum()));
    side->AddElement(event.get());
  }
  side->BuildCycles(true, false, false);
  ASSERT_GE(side->GetCycleCount(), 1);
  view->DropData(marker);
  auto* trace = FindVisual<VVisualGraphTrace>(view->GetRoot());
  ASSERT_NE(trace, nullptr);
  const auto command = [&](uint32_t id,
                           std::source_location where = std::source_location::current()) {
    ChooseFromPaneMenu(*view, id, where);
  };
  // A right click on the curve where it shows, and the command of the trace's pop-up.
  const auto on_curve = [&](uint32_t id,
                            std::source_location where = std::source_location::current()) {
    const std::optional<plat::Point> seen = graph_pane::SeenOnCurve(*view, *trace);
    ASSERT_TRUE(seen.has_value()) << "the curve does not show";
    ChooseAt(*view, *seen, id, where);
  };
  const auto shaded = [&] {
    VInteger value(0, nullptr);
    trace->GetProperty(VVisualGraphTrace::kPropertyShadeBand, value);
    return value.AsInt();
  };
  const auto checked = [&](uint32_t id) {
    const plat::menu::MenuSnapshot menu = PaneMenu(*view);
    const plat::menu::MenuSnapshotItem* item = menu.find(id);
    return item != nullptr && item->is_checked() ? 1 : 0;
  };

  // No trace answers yet: the pane's menu shows the items greyed.
  plat::menu::MenuSnapshot menu = PaneMenu(*view);
  EXPECT_FALSE(menu.can_choose(VViewGraph::kCommandShadeStdevArea)) << menu.to_string();
  EXPECT_FALSE(menu.can_choose(VViewGraph::kCommandStdevShadeColour));

  // The clock inside the cycle, where the current cycle's curve shows.
  const VRange cycle = side->GetCycleRange(side->GetCycleCount() - 1, false);
  document_->GetTimeManager()->SetTime(VDouble((cycle.GetMinimum() + cycle.GetMaximum()) / 2,
                                               VUnitManager::Instance().FindUnit("s")));
  plat::ui::pump_pending();
  // The trace shows the average of its cycles with the band, from its pop-up's Context
  // Setting: the view's items follow it and switch the band off and on again.
  on_curve(VVisualGraphTrace::kCommandModeAverage);
  ASSERT_EQ(trace->GetDisplayMode(), VVisualGraphTrace::kModeAverage);
  menu = PaneMenu(*view);
  ASSERT_TRUE(menu.can_choose(VViewGraph::kCommandShadeStdevArea)) << menu.to_string();
  EXPECT_EQ(checked(VViewGraph::kCommandShadeStdevArea), shaded());
  const int32_t before = shaded();
  command(VViewGraph::kCommandShadeStdevArea);
  EXPECT_NE(shaded(), before);
  command(VViewGraph::kCommandShadeStdevArea);
  EXPECT_EQ(shaded(), before);
  Picture(*view, "deviation-average");

  // "Stdev Shade Color" starts from the traces' colour; Cancel keeps it.
  prompts().expect_color().pick_color(0x40C0C0);
  command(VViewGraph::kCommandStdevShadeColour);
  VInteger shade(0, nullptr);
  trace->GetProperty(VVisualGraphTrace::kPropertyShadeColour, shade);
  EXPECT_EQ(static_cast<uint32_t>(shade.AsInt()), 0x40C0C0u);
  prompts().expect_color().cancel();
  command(VViewGraph::kCommandStdevShadeColour);
  trace->GetProperty(VVisualGraphTrace::kPropertyShadeColour, shade);
  EXPECT_EQ(static_cast<uint32_t>(shade.AsInt()), 0x40C0C0u);

  // The norm-scheme colours: a toggle and an override that only sets.
  EXPECT_EQ(checked(VViewGraph::kCommandUseNormSchemeColours), 0);
  command(VViewGraph::kCommandUseNormSchemeColours);
  EXPECT_TRUE(view->UsesNormSchemeColours());
  command(VViewGraph::kCommandNormSchemeOverride);
  EXPECT_TRUE(view->UsesNormSchemeColours());
  EXPECT_EQ(checked(VViewGraph::kCommandNormSchemeOverride), 1);
  command(VViewGraph::kCommandUseNormSchemeColours);
  EXPECT_FALSE(view->UsesNormSchemeColours());

  // "Current" from the trace's Context pop-up shows the current cycle again; the time axis is
  // normalised over and back, and keeps its unit.
  VRange axis;
  view->GetRoot()->GetProperty(VVisualRuler::kPropertyXRange, axis);
  on_curve(VViewGraph::kCommandContextCurrent);
  EXPECT_EQ(trace->GetDisplayMode(), 0);
  VRange after;
  view->GetRoot()->GetProperty(VVisualRuler::kPropertyXRange, after);
  EXPECT_EQ(after.GetUnit(), axis.GetUnit());
  Picture(*view, "deviation-current");
}

TEST_F(GraphViewTest, ALiveChannelsTraceGivesItsTextToTheClipboardAndItsLabelToThePagesMenus) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VRef<VDataRealTimeMarker> live = MakeRef<VDataRealTimeMarker>();
  live->SetName("LASI");
  document_->GetRoot()->AddData(live.get());
  live->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  ASSERT_TRUE(view->CanAcceptDrop(live.get(), VViewGraph::kDropGraph));
  view->DropData(live.get());
  auto* trace = FindVisual<VVisualRTTrace>(view->GetRoot());
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->GetLabel(), "LASI");
  ChooseFromPaneMenu(*view, VViewGraph::kCommandThumbnailView);
  ASSERT_TRUE(view->IsThumbnailMode());
  Picture(*view, "live-page");

  // "ASCII to Clipboard" (Ctrl-K): the trace's block, its values across the window (none yet: no
  // frame has come).
  input_.chord(plat::ui::vk::kControl, 'K');
  ASSERT_TRUE(plat::ui::open_clipboard(plat::kNullHandle));
  const std::optional<std::string> copied = plat::ui::clipboard_text();
  plat::ui::close_clipboard();
  ASSERT_TRUE(copied.has_value());
  EXPECT_NE(copied->find("\t" + trace->GetName() + "\t"), std::string::npos) << *copied;
  EXPECT_EQ(std::count(copied->begin(), copied->end(), '\t'), 4 + 51);

  // The page's menus list it by its label; "Remove All Traces" takes a live trace away even
  // as its graph's last, and Undo brings it back on its channel.
  auto* graph = FindVisual<VVisualGraphCache>(view->GetRoot());
  ASSERT_NE(graph, nullptr);
  const plat::Point in_graph = Centre(graph->GetFrameRect());
  const plat::menu::MenuSnapshot menu = MenuAt(*view, in_graph);
  ASSERT_NE(menu.find(VViewGraph::kCommandRemoveTracesFirst), nullptr) << menu.to_string();
  EXPECT_EQ(menu.find(VViewGraph::kCommandRemoveTracesFirst)->text, "LASI");
  ASSERT_NE(menu.find(VViewGraph::kCommandTraceAppearanceFirst), nullptr);
  EXPECT_EQ(menu.find(VViewGraph::kCommandTraceAppearanceFirst)->text, "LASI");
  ChooseAt(*view, in_graph, VViewGraph::kCommandRemoveTracesFirst);
  EXPECT_EQ(FindVisual<VVisualRTTrace>(view->GetRoot()), nullptr);
  ChooseFromPaneMenu(*view, VViewGraph::kCommandUndo);
  auto* back = FindVisual<VVisualRTTrace>(view->GetRoot());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetData(), live.get());
}

TEST_F(GraphViewTest, AFolderDroppedOnThePageAddsItsTrialsVariablesToEveryGraphInOneUndoStep) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* first = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  VTreeNode* second = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pr.c3d"), {}, false);
  ASSERT_TRUE(first != nullptr && second != nullptr);
  VDataTimeSeries* marker = FindSeries(first);
  VDataTimeSeries* same_marker = FindSeries(second);
  ASSERT_TRUE(marker != nullptr && same_marker != nullptr);
  const auto shown = [&] {
    std::vector<VData*> data;
    std::function<void(VVisual*)> walk = [&](VVisual* visual) {
      if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) data.push_back(trace->GetData());
      for (int32_t i = 0; i < visual->GetChildCount(); ++i) walk(visual->ChildAt(i));
    };
    walk(view->GetRoot());
    return data;
  };

  // A page without graphs has nothing to add to.
  view->DropData(second);
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(PaneMenu(*view).can_choose(VViewGraph::kCommandUndo));

  // The data bar hands a marker over with the component it shows.
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  ASSERT_EQ(shown(), (std::vector<VData*>{marker}));
  auto* graph = FindVisual<VVisualGraphCache>(view->GetRoot());
  ASSERT_NE(graph, nullptr);
  // The other trial's folder (any folder of it) adds its series of the same name to the graph.
  VTreeNode* folder = same_marker->GetParent();
  ASSERT_NE(folder, nullptr);
  view->DropData(folder);
  EXPECT_EQ(shown(), (std::vector<VData*>{marker, same_marker}));
  EXPECT_EQ(FindVisual<VVisualGraphCache>(view->GetRoot()), graph) << "no graph of its own";

  ChooseFromPaneMenu(*view, VViewGraph::kCommandUndo);
  EXPECT_EQ(shown().size(), 1u);
  // The trial itself adds the same; dropped again it adds nothing, the series being shown.
  view->DropData(second);
  view->DropData(second);
  EXPECT_EQ(shown().size(), 2u);
}

TEST_F(GraphViewTest, AppearanceStylesTheSelectedTraceOrEveryTraceOfTheTickedTrial) {
  VViewGraph* view = OpenReportWithGraphView();
  ASSERT_NE(view, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = FindSeries(trial);
  ASSERT_NE(marker, nullptr);
  VDataTimeSeries* other = FindSeriesLike(trial, marker);
  ASSERT_NE(other, nullptr);
  marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  other->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(marker);
  view->DropData(other);
  std::vector<VVisualGraphTrace*> traces;
  std::function<void(VVisual*)> walk = [&](VVisual* visual) {
    if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) traces.push_back(trace);
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) walk(visual->ChildAt(i));
  };
  walk(view->GetRoot());
  ASSERT_EQ(traces.size(), 2u);
  VVisualGraphTrace* shown = traces.back();
  VVisualGraphTrace* other_shown = traces.front();
  // "Appearance..." of the pop-up a right click on the trace's curve opens (the click selects
  // the trace).
  const auto appearance = [&](std::source_location where = std::source_location::current()) {
    const std::optional<plat::Point> seen = graph_pane::SeenOnCurve(*view, *shown);
    ASSERT_TRUE(seen.has_value()) << "the curve does not show";
    ChooseAt(*view, *seen, VVisualGraphCache::kCommandTraceAppearance, where);
  };

  // The selected trace alone takes the colour and pen style; the dialog offers its trial's name.
  std::string folder_shown;
  prompts()
      .expect_dialog(151)
      .drive([&](plat::dlg::DialogDriver& d) { folder_shown = d.text(1460); })
      .set_field("1024", "green")
      .set_field("1025", "Dotted")
      .answer(plat::dlg::kIdOk);
  appearance();
  EXPECT_EQ(folder_shown, trial->GetName(false));
  EXPECT_EQ(shown->GetColour(), 0x00FF00u);
  EXPECT_EQ(shown->GetLineStyle(), 2);
  EXPECT_NE(other_shown->GetColour(), 0x00FF00u);

  // With the trial's name ticked, every trace of the trial takes them, and none stays selected.
  prompts()
      .expect_dialog(151)
      .set_field("1409", "1")
      .set_field("1024", "dark red")
      .answer(plat::dlg::kIdOk);
  appearance();
  for (VVisualGraphTrace* trace : traces) {
    EXPECT_EQ(trace->GetColour(), 0x000080u);
    EXPECT_EQ(trace->GetSelected(), 0);
  }
}
