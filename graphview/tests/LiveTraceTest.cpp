// Live traces of a frame stream in the authoring program: connected to a capture system that
// streams a walk recorded in a C3D trial, the RT page's marker shown with Components > All draws
// its live curves in the graph pane, frame after frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualGrid.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualTrace.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "graphview/tests/GraphPaneChoice.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VDataRealTimeMarker.h"
#include "realtime/VRTManagerCGStream.h"
#include "realtime/VRTTreeBuilder.h"
#include "realtime/testing/FrameStreamSource.h"
#include "resources/strings/RealtimeStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "subjectmodel/VDataMarker.h"
#include "views/VDlgSelectEvents.h"

namespace live_trace_test {
namespace {

namespace ui = plat::ui;

constexpr uint32_t kComponentsAll = 32879;

// The streamed marker of the name (the one in the subject's Trajectories, not the skeleton's
// model marker that follows it).
VDataRealTimeMarker* LiveMarkerNamed(VTreeNode* folder, const std::string& name) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    auto* marker = dynamic_cast<VDataRealTimeMarker*>(folder->GetData(i));
    if (marker && marker->GetDisplayName() == name) return marker;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataRealTimeMarker* found = LiveMarkerNamed(folder->GetChild(i), name)) return found;
  }
  return nullptr;
}

using shell::testing::FolderNamed;

// The model markers a folder holds, in order.
std::vector<VDataMarker*> ModelMarkersOf(VTreeNode* folder) {
  std::vector<VDataMarker*> markers;
  for (int32_t i = 0; folder && i < folder->GetDataCount(); ++i) {
    if (auto* marker = dynamic_cast<VDataMarker*>(folder->GetData(i))) markers.push_back(marker);
  }
  return markers;
}

class LiveTraceTest : public ReportAppFixture {
 protected:
  void TearDown() override {
    if (auto* live = app_ ? app_->GetRealTimeManager() : nullptr) live->Disconnect();
    if (source_) source_->Stop();
    ui::pump_pending();
    source_.reset();
    ReportAppFixture::TearDown();
  }

  VTreeDialogbar* Bar() { return app_->GetMainFrame()->GetTreeDialogbar(); }

  // The walk's foot markers, frame by frame, as the stream sends them: the trial holds metres,
  // the stream millimetres.
  std::unique_ptr<rttesting::FrameStreamSource> RecordedWalk(VTreeNode* trial,
                                                             double frames_per_second = 50.0) {
    std::vector<VDataTimeSeries*> series = {shell::testing::FindSeries(trial, "RFT1"),
                                            shell::testing::FindSeries(trial, "LFT1")};
    std::vector<rttesting::FrameStreamSource::Frame> frames;
    for (int32_t f = 0; series[0] && series[1] && f < series[0]->GetValueCount(); ++f) {
      rttesting::FrameStreamSource::Frame frame;
      for (VDataTimeSeries* marker : series) {
        const auto* position = dynamic_cast<const VVector*>(&marker->GetValueAt(f));
        frame.push_back(position && position->IsSet()
                            ? std::array<double, 3>{position->x * 1000.0, position->y * 1000.0,
                                                    position->z * 1000.0}
                            : std::array<double, 3>{NAN, NAN, NAN});
      }
      frames.push_back(frame);
    }
    return std::make_unique<rttesting::FrameStreamSource>(
        "Pat", std::vector<std::string>{"RFT1", "LFT1"}, std::move(frames), frames_per_second);
  }

  // Real Time > Connect from the menu bar, to the capture system on this machine streaming the
  // walk; a graph pane in the report, and the RT page's RFT1 shown in it with Components > All
  // of the menu a right click on its row of the data bar opens. The pane and its three traces.
  void ShowLiveComponents(VViewGraph*& view, std::vector<VVisualRTTrace*>& traces) {
    VValdrinViewerDoc* report = NewReport("Live");
    ASSERT_NE(report, nullptr);
    VTreeNode* trial = app_->GetFileManager()->ImportFile(
        plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
    ASSERT_NE(trial, nullptr);
    trial_ = trial;
    source_ = RecordedWalk(trial);
    source_->Start();
    ASSERT_TRUE(ConnectThroughMenu(source_->port()));
    VDataRealTimeMarker* marker = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      marker = LiveMarkerNamed(app_->GetRealTimeDataSource().GetRoot(), "RFT1");
      return marker != nullptr;
    })) << "the stream's subject did not reach the RT page";

    VPanedWndFrame* frame = report->GetFrame();
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    ASSERT_TRUE(made != nullptr && frame->AddView(made));
    view = dynamic_cast<VViewGraph*>(made);
    ASSERT_NE(view, nullptr);
    ShowUpwards(view->handle());
    ui::pump_pending();
    // The marker's row chosen as a person chooses it: a click on its folder in the bar's tree,
    // then on the row of the value list.
    VTreeDialogbar* bar = Bar();
    ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *bar, {marker}));
    const plat::Handle list = bar->GetValueList()->handle();
    ASSERT_TRUE(shell::testing::ChooseFromShortcutMenu(Input(), prompts(), plat::kNullHandle, list,
                                                       kComponentsAll));
    ui::pump_pending();
    std::vector<VVisual*> pending{view->GetRoot()};
    while (!pending.empty()) {
      VVisual* visual = pending.back();
      pending.pop_back();
      if (auto* trace = dynamic_cast<VVisualRTTrace*>(visual)) traces.push_back(trace);
      for (int32_t i = 0; i < visual->GetChildCount(); ++i) pending.push_back(visual->ChildAt(i));
    }
    ASSERT_EQ(traces.size(), 3u);
  }

  // A point of the trace's curve as the pane last drew it, where no other trace lies: a pixel in
  // the traces' colour that the trace, and it alone, answers to.
  static std::optional<plat::Point> OnLiveCurve(VViewGraph& view, VVisualRTTrace& trace,
                                                const std::vector<VVisualRTTrace*>& traces) {
    ui::update_window(view.handle());
    const auto picture = ui::compose_window(view.handle());
    const plat::Rect area = trace.GetRect();
    const uint32_t colour = trace.GetColour() & 0xFFFFFF;
    for (int32_t x = area.left + area.width() / 10; x < std::min(area.right, picture->width());
         x += 3) {
      for (int32_t y = area.top + 1; y < std::min(area.bottom - 1, picture->height()); ++y) {
        if ((picture->pixel(x, y) & 0xFFFFFF) != colour || trace.HitTest(x, y) != &trace) continue;
        const bool alone = std::none_of(traces.begin(), traces.end(), [&](VVisualRTTrace* other) {
          return other != &trace && other->HitTest(x, y) == other;
        });
        if (alone) return plat::Point{x, y};
      }
    }
    return std::nullopt;
  }

  // The plotting area of the pane: its grid's place.
  static plat::Rect PlotArea(VViewGraph& view) {
    std::vector<VVisual*> pending{view.GetRoot()};
    while (!pending.empty()) {
      VVisual* visual = pending.back();
      pending.pop_back();
      if (auto* grid = dynamic_cast<VVisualGrid*>(visual)) return grid->GetRect();
      for (int32_t i = 0; i < visual->GetChildCount(); ++i) pending.push_back(visual->ChildAt(i));
    }
    return {};
  }

  // The columns from `from` to `to` (fractions of the plot's width) in which a live curve is
  // drawn.
  static int DrawnColumns(VViewGraph& view, const std::vector<VVisualRTTrace*>& traces, double from,
                          double to) {
    ui::update_window(view.handle());
    const auto picture = ui::compose_window(view.handle());
    const plat::Rect plot = PlotArea(view);
    int columns = 0;
    for (int32_t x = plot.left + static_cast<int32_t>(plot.width() * from);
         x < plot.left + static_cast<int32_t>(plot.width() * to) && x < picture->width(); ++x) {
      for (int32_t y = plot.top + 1; y < std::min(plot.bottom - 1, picture->height()); ++y) {
        const uint32_t pixel = picture->pixel(x, y) & 0xFFFFFF;
        const bool of_a_trace = std::any_of(traces.begin(), traces.end(), [&](VVisualRTTrace* t) {
          return pixel == (t->GetColour() & 0xFFFFFF);
        });
        if (!of_a_trace) continue;
        ++columns;
        break;
      }
    }
    return columns;
  }

  // The visuals of a kind the report's graph panes show.
  template <typename Kind>
  static std::vector<Kind*> GraphVisualsOf(VValdrinViewerDoc& report) {
    std::vector<Kind*> found;
    for (plat::fw::View* pane : report.views()) {
      auto* graph = dynamic_cast<VViewGraph*>(pane);
      if (graph == nullptr) continue;
      std::vector<VVisual*> pending{graph->GetRoot()};
      while (!pending.empty()) {
        VVisual* visual = pending.back();
        pending.pop_back();
        if (auto* kind = dynamic_cast<Kind*>(visual)) found.push_back(kind);
        for (int32_t i = 0; i < visual->GetChildCount(); ++i) pending.push_back(visual->ChildAt(i));
      }
    }
    return found;
  }
  // The traces of the report's graph panes that show the object.
  static std::vector<VVisualTrace*> TracesShowing(VValdrinViewerDoc& report, VData* object) {
    std::vector<VVisualTrace*> found = GraphVisualsOf<VVisualTrace>(report);
    std::erase_if(found, [object](VVisualTrace* trace) { return trace->GetData() != object; });
    return found;
  }
  // The live traces the report's graph panes show.
  static std::vector<VVisualRTTrace*> LiveTracesOf(VValdrinViewerDoc& report) {
    return GraphVisualsOf<VVisualRTTrace>(report);
  }

  // A new report of the name with the walk imported, and the walk streamed by a capture system on
  // this machine whose right foot marker is attached to a "Foot" segment, connected from the menu.
  void StreamWalkWithFootModel(const std::string& name, VValdrinViewerDoc*& report) {
    report = NewReport(name);
    ASSERT_NE(report, nullptr);
    trial_ = app_->GetFileManager()->ImportFile(plat::testkit::test_data_path("c3d/Eb015pi.c3d"),
                                                {}, false);
    ASSERT_NE(trial_, nullptr);
    source_ = RecordedWalk(trial_);
    source_->AddSegment("Foot", {-50.0f, -100.0f, -80.0f, 50.0f, 100.0f, 0.0f});
    source_->AttachToSegment("RFT1", "Foot");
    source_->Start();
    ASSERT_TRUE(ConnectThroughMenu(source_->port()));
  }

  // A graph pane added to the report, shown, with the object dropped into it.
  void DropIntoNewGraph(VValdrinViewerDoc& report, VData* object, VViewGraph*& view) {
    VPanedWndFrame* frame = report.GetFrame();
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    ASSERT_TRUE(made != nullptr && frame->AddView(made));
    view = dynamic_cast<VViewGraph*>(made);
    ASSERT_NE(view, nullptr);
    ShowUpwards(view->handle());
    view->DropData(object);
    ui::pump_pending();
  }

  // The report saved, closed and opened again from its folder.
  void SaveAndOpenAgain(VValdrinViewerDoc*& report) {
    const std::string folder = report->GetReportFolder();
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
    report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
  }

  // The program ends and starts again, the stream's server left as it is.
  void RestartProgram() {
    ReportAppFixture::RestartProgram();
    app_->SetRealTimeAddress("127.0.0.1");
    app_->GetRealTimeManager()->GetClient()->SetPort(source_->port());
  }

  VTreeNode* trial_ = nullptr;
  std::unique_ptr<rttesting::FrameStreamSource> source_;
};

TEST_F(LiveTraceTest, AStreamedMarkersComponentsDrawTheirLiveCurves) {
  VViewGraph* view = nullptr;
  std::vector<VVisualRTTrace*> traces;
  ASSERT_NO_FATAL_FAILURE(ShowLiveComponents(view, traces));

  // Two seconds of the stream later, each component's curve is drawn.
  const int sent = source_->frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return source_->frames_sent() > sent + 100; }));
  ui::update_window(view->handle());
  const auto picture = ui::compose_window(view->handle());
  if (const char* keep = std::getenv("KORVATH_PICTURES"))
    plat::gfx::write_png(*picture, std::string(keep) + "/live-trace.png");
  // Read in the graph's plotting area (its grid), whatever place the traces themselves take: a
  // second into the sweep, the column crosses each component's curve once, in the traces'
  // colour.
  VVisualGrid* grid = nullptr;
  std::vector<VVisual*> pending{view->GetRoot()};
  while (!pending.empty() && !grid) {
    VVisual* visual = pending.back();
    pending.pop_back();
    grid = dynamic_cast<VVisualGrid*>(visual);
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) pending.push_back(visual->ChildAt(i));
  }
  ASSERT_NE(grid, nullptr);
  const plat::Rect plot = grid->GetRect();
  ASSERT_FALSE(plot.is_empty());
  const auto of_a_trace_in = [&](const plat::gfx::Bitmap& shown, int32_t x, int32_t y) {
    const uint32_t pixel = shown.pixel(x, y) & 0xFFFFFF;
    return std::any_of(traces.begin(), traces.end(), [&](VVisualRTTrace* trace) {
      return pixel == (trace->GetColour() & 0xFFFFFF);
    });
  };
  const auto of_a_trace = [&](int32_t x, int32_t y) { return of_a_trace_in(*picture, x, y); };
  const int32_t column = plot.left + plot.width() / 5;
  int crossings = 0;
  bool inside = false;
  for (int32_t y = plot.top + 1; y < std::min(plot.bottom - 1, picture->height()); ++y) {
    const bool drawn = of_a_trace(column, y);
    crossings += drawn && !inside;
    inside = drawn;
  }
  EXPECT_EQ(crossings, 3) << "curves crossed one second into the sweep";
  // And each curve runs along the sweep: the traces' colour fills about a column per pixel of
  // the two seconds streamed.
  const auto drawn_columns = [&](const plat::gfx::Bitmap& shown) {
    int columns = 0;
    for (int32_t x = plot.left + 2; x < plot.left + plot.width() * 2 / 5; ++x) {
      for (int32_t y = plot.top + 1; y < plot.bottom - 1; ++y) {
        if (!of_a_trace_in(shown, x, y)) continue;
        ++columns;
        break;
      }
    }
    return columns;
  };
  int columns = drawn_columns(*picture);
  // On a busy machine the pane may still be a few frames behind what the stream has sent: the
  // sweep goes on until it has caught up.
  if (columns <= plot.width() / 3) {
    PumpUntil([&] {
      ui::update_window(view->handle());
      columns = drawn_columns(*ui::compose_window(view->handle()));
      return columns > plot.width() / 3;
    });
  }
  EXPECT_GT(columns, plot.width() / 3);
}

// The capture system is started again at another rate (50 frames a second, then 100): after
// "Real-time connection lost!" the person connects again, and the live curves keep to the time
// axis. A second of the new stream fills a fifth of the five-second sweep, neither twice that
// (the first rate's pace) nor with the first connection's curves left beyond it.
TEST_F(LiveTraceTest, ALiveTraceKeepsToTheTimeAxisWhenTheFrameRateChanges) {
  VViewGraph* view = nullptr;
  std::vector<VVisualRTTrace*> traces;
  ASSERT_NO_FATAL_FAILURE(ShowLiveComponents(view, traces));
  const int sent = source_->frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return source_->frames_sent() > sent + 200; }));
  ASSERT_GT(DrawnColumns(*view, traces, 0.5, 0.7), 0) << "the first stream swept the pane";

  VRTManagerCGStream* live = app_->GetRealTimeManager();
  prompts().expect_message_box(resources::ids::kRealTimeConnectionLost);
  source_->Stop();
  ASSERT_TRUE(PumpUntil([&] { return !live->IsConnected(); }));
  source_ = RecordedWalk(trial_, 100.0);
  source_->Start();
  live->GetClient()->SetPort(source_->port());
  ASSERT_TRUE(Choose(VValdrinAuthorApp::kCmdRealTimeConnect));
  ASSERT_TRUE(PumpUntil([&] { return source_->frames_sent() >= 100; }));
  // Paused there, as a person stops the sweep to look at it.
  ASSERT_TRUE(Choose(VValdrinAuthorApp::kCmdRealTimeConnect));
  PumpUntil([] { return false; }, std::chrono::milliseconds(200));
  ASSERT_EQ(VRTTreeBuilder::GetFrameRate(), 100);

  EXPECT_GT(DrawnColumns(*view, traces, 0.02, 0.15), 0) << "the new stream is not drawn";
  EXPECT_EQ(DrawnColumns(*view, traces, 0.3, 0.95), 0)
      << "a second of the new stream is drawn beyond a fifth of the five-second window";
  EXPECT_TRUE(prompts().verify());
}

// A live trace's "Select Trigger", from the pop-up a right click on its curve opens, offers the
// triggers the other traces of the pane were given from theirs; OK takes the chosen start and
// end, Cancel keeps them; a trace with a trigger level of its own shows the item greyed.
TEST_F(LiveTraceTest, SelectTriggerOffersThePanesTriggersAndCancelKeepsTheEvents) {
  VViewGraph* view = nullptr;
  std::vector<VVisualRTTrace*> traces;
  ASSERT_NO_FATAL_FAILURE(ShowLiveComponents(view, traces));
  const int sent = source_->frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return source_->frames_sent() > sent + 50; }));
  VVisualRTTrace& chooser = *traces[0];
  VVisualRTTrace& other = *traces[1];
  const auto on_curve = [&](VVisualRTTrace& trace, uint32_t id,
                            std::source_location where = std::source_location::current()) {
    const std::optional<plat::Point> at = OnLiveCurve(*view, trace, traces);
    ASSERT_TRUE(at.has_value()) << "the live curve is not drawn apart from the others";
    graph_pane::ChooseAt(Input(), prompts(), *view, *at, id, where);
  };
  on_curve(other, VVisualRTTrace::kCommandAddDownTrigger);
  on_curve(other, VVisualRTTrace::kCommandAddUpTrigger);
  const std::string down = other.GetName() + " Down";
  const std::string up = other.GetName() + " Up";

  prompts()
      .expect_dialog(VDlgSelectEvents::kTemplateId)
      .drive([&](plat::dlg::DialogDriver& d) {
        EXPECT_EQ(d.item_count(VDlgSelectEvents::kEndList), 2);
        EXPECT_EQ(d.text(VDlgSelectEvents::kStartList), "<none>");
        d.select_text(VDlgSelectEvents::kStartList, up);
        d.select_text(VDlgSelectEvents::kEndList, down);
      })
      .answer(plat::dlg::kIdOk);
  on_curve(chooser, VVisualRTTrace::kCommandSelectTrigger);
  EXPECT_EQ(chooser.GetStartEvent(), up);
  EXPECT_EQ(chooser.GetStopEvent(), down);

  prompts()
      .expect_dialog(VDlgSelectEvents::kTemplateId)
      .drive([&](plat::dlg::DialogDriver& d) {
        EXPECT_EQ(d.text(VDlgSelectEvents::kStartList), up);
        EXPECT_EQ(d.text(VDlgSelectEvents::kEndList), down);
        d.select_text(VDlgSelectEvents::kEndList, up);
      })
      .answer(plat::dlg::kIdCancel);
  on_curve(chooser, VVisualRTTrace::kCommandSelectTrigger);
  EXPECT_EQ(chooser.GetStartEvent(), up);
  EXPECT_EQ(chooser.GetStopEvent(), down);

  // A level of its own: the trace does not choose events.
  on_curve(chooser, VVisualRTTrace::kCommandAddDownTrigger);
  const std::optional<plat::Point> at = OnLiveCurve(*view, chooser, traces);
  ASSERT_TRUE(at.has_value());
  const plat::menu::MenuSnapshot menu =
      shell::testing::ShowMenuAt(Input(), prompts(), view->handle(), *at);
  ASSERT_NE(menu.find(VVisualRTTrace::kCommandSelectTrigger), nullptr) << menu.to_string();
  EXPECT_TRUE(menu.find(VVisualRTTrace::kCommandSelectTrigger)->is_greyed());
}

// A report whose graph pane shows a live marker, saved and closed while the stream runs, then
// opened again: its live curves are drawn from the stream, as a new graph of the marker's would
// be.
TEST_F(LiveTraceTest, AReopenedReportsLiveGraphDrawsTheStream) {
  VViewGraph* view = nullptr;
  std::vector<VVisualRTTrace*> traces;
  ASSERT_NO_FATAL_FAILURE(ShowLiveComponents(view, traces));
  const int sent = source_->frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return source_->frames_sent() > sent + 50; }));
  ASSERT_GT(DrawnColumns(*view, traces, 0.0, 1.0), 0);
  const std::string folder = ActiveReport()->GetReportFolder();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), nullptr);

  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  VViewGraph* shown = nullptr;
  for (plat::fw::View* pane : reopened->views()) {
    if (auto* graph = dynamic_cast<VViewGraph*>(pane)) shown = graph;
  }
  ASSERT_NE(shown, nullptr);
  ShowUpwards(shown->handle());
  std::vector<VVisualRTTrace*> live;
  std::vector<VVisual*> pending{shown->GetRoot()};
  while (!pending.empty()) {
    VVisual* visual = pending.back();
    pending.pop_back();
    if (auto* trace = dynamic_cast<VVisualRTTrace*>(visual)) live.push_back(trace);
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) pending.push_back(visual->ChildAt(i));
  }
  ASSERT_EQ(live.size(), 3u);
  for (VVisualRTTrace* trace : live) EXPECT_NE(trace->GetData(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return DrawnColumns(*shown, live, 0.0, 1.0) > 0; }))
      << "the reopened live graph draws no curve while the stream runs";
}

// A live graph's report opened in a new start of the program before the stream is connected:
// its live nodes are not there yet. Saved so, it keeps its live traces with their channels; once
// the stream is connected they take their nodes and draw it, and a save then keeps them too.
TEST_F(LiveTraceTest, ALiveGraphOpenedBeforeTheStreamKeepsItsTracesAndDrawsOnceConnected) {
  VViewGraph* view = nullptr;
  std::vector<VVisualRTTrace*> traces;
  ASSERT_NO_FATAL_FAILURE(ShowLiveComponents(view, traces));
  int sent = source_->frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return source_->frames_sent() > sent + 20; }));
  const std::string folder = ActiveReport()->GetReportFolder();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  app_->GetRealTimeManager()->Disconnect();
  source_->Stop();
  ASSERT_NO_FATAL_FAILURE(RestartProgram());

  // Opened and saved with no stream: the traces are there, without their nodes.
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(LiveTracesOf(*report).size(), 3u);
  for (VVisualRTTrace* trace : LiveTracesOf(*report)) EXPECT_EQ(trace->GetData(), nullptr);
  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(report));
  ASSERT_EQ(LiveTracesOf(*report).size(), 3u);

  // Real Time > Connect: the traces take the streamed marker's components and draw them.
  source_->Start();
  ASSERT_TRUE(Choose(VValdrinAuthorApp::kCmdRealTimeConnect));
  VRTManagerCGStream* live = app_->GetRealTimeManager();
  ASSERT_TRUE(PumpUntil([&] { return live->IsConnected(); }));
  VDataRealTimeMarker* marker = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    marker = LiveMarkerNamed(app_->GetRealTimeDataSource().GetRoot(), "RFT1");
    return marker != nullptr;
  }));
  sent = source_->frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return source_->frames_sent() > sent + 20; }));
  VViewGraph* shown = nullptr;
  for (plat::fw::View* pane : report->views()) {
    if (auto* graph = dynamic_cast<VViewGraph*>(pane)) shown = graph;
  }
  ASSERT_NE(shown, nullptr);
  ShowUpwards(shown->handle());
  std::vector<VVisualRTTrace*> bound = LiveTracesOf(*report);
  for (VVisualRTTrace* trace : bound) EXPECT_EQ(trace->GetData(), marker);
  EXPECT_TRUE(PumpUntil([&] { return DrawnColumns(*shown, bound, 0.0, 1.0) > 0; }))
      << "the live graph draws no curve once the stream runs";

  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(report));
  ASSERT_EQ(LiveTracesOf(*report).size(), 3u);
  for (VVisualRTTrace* trace : LiveTracesOf(*report)) EXPECT_EQ(trace->GetData(), marker);
}

// The stream describes its subject again, as it does when the person connects once more: the
// model markers of the foot's segment folder and of the skeleton are the nodes they were, each
// once, and a graph of the foot's model marker keeps showing it, and keeps it through a save.
TEST_F(LiveTraceTest, AModelMarkerInAGraphKeepsItsNodeWhenTheStreamIsDescribedAgain) {
  VValdrinViewerDoc* report = nullptr;
  ASSERT_NO_FATAL_FAILURE(StreamWalkWithFootModel("Model", report));
  VTreeNode* root = app_->GetRealTimeDataSource().GetRoot();
  VTreeNode* foot = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    foot = FolderNamed(root, element_type::kSegment, "Foot");
    return foot != nullptr && source_->frames_sent() > 10;
  })) << "the stream's subject did not reach the RT page";
  VTreeNode* skeleton = foot->GetParent();
  ASSERT_TRUE(skeleton != nullptr && skeleton->GetElementType() == element_type::kSkeleton);
  const std::vector<VDataMarker*> on_foot = ModelMarkersOf(foot);
  const std::vector<VDataMarker*> on_skeleton = ModelMarkersOf(skeleton);
  ASSERT_EQ(on_foot.size(), 1u);
  ASSERT_EQ(on_foot[0]->GetDisplayName(), "RFT1");
  ASSERT_EQ(on_skeleton.size(), 1u);
  ASSERT_EQ(on_skeleton[0]->GetDisplayName(), "LFT1");

  // The foot's model marker dropped into a graph pane from the data bar.
  VViewGraph* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(DropIntoNewGraph(*report, on_foot[0], view));
  ASSERT_EQ(TracesShowing(*report, on_foot[0]).size(), 1u);
  // Disconnected and connected again: the stream describes the subject anew.
  VRTManagerCGStream* live = app_->GetRealTimeManager();
  const VRTTreeBuilder* first = live->GetTreeBuilder();
  live->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return !live->IsConnected(); }));
  source_->Stop();
  source_->Start();
  const int sent = source_->frames_sent();
  ASSERT_TRUE(Choose(VValdrinAuthorApp::kCmdRealTimeConnect));
  ASSERT_TRUE(PumpUntil([&] {
    return live->GetTreeBuilder() != first && source_->frames_sent() > sent + 10;
  })) << "the stream did not describe its subject again";

  EXPECT_EQ(FolderNamed(root, element_type::kSegment, "Foot"), foot);
  EXPECT_EQ(ModelMarkersOf(foot), on_foot);
  EXPECT_EQ(ModelMarkersOf(skeleton), on_skeleton);
  ASSERT_EQ(TracesShowing(*report, on_foot[0]).size(), 1u)
      << "the graph no longer shows the foot's model marker";

  // Saved and opened again while the stream runs: the graph shows the marker still.
  const std::string folder = report->GetReportFolder();
  // A click in the pane first, which makes its report the one the menu bar works on.
  Input().click(view->handle(), {5, 5});
  ui::pump_pending();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(TracesShowing(*report, on_foot[0]).size(), 1u)
      << "the saved graph lost the foot's model marker";
}

// A graph of a live skeleton's model marker, in a report saved and then opened in a new start of
// the program before the stream is connected: the model marker is not there yet. Once the stream
// is connected and describes the skeleton again, the graph shows the marker, without the report
// being opened again, and a save keeps it.
TEST_F(LiveTraceTest, AModelMarkersGraphOpenedBeforeTheStreamShowsItOnceConnected) {
  VValdrinViewerDoc* report = nullptr;
  ASSERT_NO_FATAL_FAILURE(StreamWalkWithFootModel("ModelLater", report));
  const auto foot_marker = [this]() -> VDataMarker* {
    VTreeNode* foot =
        FolderNamed(app_->GetRealTimeDataSource().GetRoot(), element_type::kSegment, "Foot");
    const std::vector<VDataMarker*> markers = ModelMarkersOf(foot);
    return markers.size() == 1 ? markers[0] : nullptr;
  };
  ASSERT_TRUE(PumpUntil([&] { return foot_marker() != nullptr && source_->frames_sent() > 10; }))
      << "the stream's subject did not reach the RT page";
  VViewGraph* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(DropIntoNewGraph(*report, foot_marker(), view));
  ASSERT_EQ(TracesShowing(*report, foot_marker()).size(), 1u);
  const std::string folder = report->GetReportFolder();
  Input().click(view->handle(), {5, 5});
  ui::pump_pending();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  app_->GetRealTimeManager()->Disconnect();
  source_->Stop();
  ASSERT_NO_FATAL_FAILURE(RestartProgram());

  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  std::vector<VVisualGraphTrace*> traces = GraphVisualsOf<VVisualGraphTrace>(*report);
  ASSERT_EQ(traces.size(), 1u) << "the graph lost its trace while the stream was away";
  EXPECT_EQ(traces[0]->GetData(), nullptr);

  source_->Start();
  const int sent = source_->frames_sent();
  ASSERT_TRUE(Choose(VValdrinAuthorApp::kCmdRealTimeConnect));
  ASSERT_TRUE(PumpUntil([&] {
    return foot_marker() != nullptr && source_->frames_sent() > sent + 20;
  })) << "the stream did not describe its subject again";
  ASSERT_EQ(TracesShowing(*report, foot_marker()).size(), 1u)
      << "the graph does not show the model marker once the stream describes it";

  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(report));
  EXPECT_EQ(TracesShowing(*report, foot_marker()).size(), 1u)
      << "the saved graph lost the foot's model marker";
}

// The stream describes a subject that no longer holds the marker a report's live graph shows (the
// capture system's markers named otherwise for a while), and then holds it again: the graph keeps
// its live traces meanwhile, they draw the marker once it is back, and a save keeps them.
TEST_F(LiveTraceTest, ALiveGraphKeepsItsTracesWhileItsMarkerIsOutOfTheStream) {
  VViewGraph* view = nullptr;
  std::vector<VVisualRTTrace*> traces;
  ASSERT_NO_FATAL_FAILURE(ShowLiveComponents(view, traces));
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  VRTManagerCGStream* live = app_->GetRealTimeManager();

  // Another description: the subject's markers without RFT1.
  std::vector<rttesting::FrameStreamSource::Frame> frames(
      200, rttesting::FrameStreamSource::Frame{{10.0, 20.0, 30.0}});
  rttesting::FrameStreamSource other("Pat", {"LFT1"}, std::move(frames), 50.0);
  live->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return !live->IsConnected(); }));
  source_->Stop();
  other.Start();
  ASSERT_TRUE(ConnectThroughMenu(other.port()));
  ASSERT_TRUE(PumpUntil([&] {
    return LiveMarkerNamed(app_->GetRealTimeDataSource().GetRoot(), "RFT1") == nullptr &&
           other.frames_sent() > 20;
  })) << "the other description did not reach the RT page";
  EXPECT_EQ(LiveTracesOf(*report).size(), 3u)
      << "the live graph lost its traces when the marker left the stream";

  // The first description again: the traces take the new RFT1 and draw it.
  live->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return !live->IsConnected(); }));
  other.Stop();
  source_->Start();
  ASSERT_TRUE(ConnectThroughMenu(source_->port()));
  VDataRealTimeMarker* marker = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    marker = LiveMarkerNamed(app_->GetRealTimeDataSource().GetRoot(), "RFT1");
    return marker != nullptr && source_->frames_sent() > 20;
  }));
  const int sent = source_->frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return source_->frames_sent() > sent + 20; }));
  std::vector<VVisualRTTrace*> bound = LiveTracesOf(*report);
  ASSERT_EQ(bound.size(), 3u);
  for (VVisualRTTrace* trace : bound) EXPECT_EQ(trace->GetData(), marker);
  EXPECT_TRUE(PumpUntil([&] { return DrawnColumns(*view, bound, 0.0, 1.0) > 0; }))
      << "the live graph draws no curve once its marker is back";

  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(report));
  ASSERT_EQ(LiveTracesOf(*report).size(), 3u);
  for (VVisualRTTrace* trace : LiveTracesOf(*report)) EXPECT_EQ(trace->GetData(), marker);
}

}  // namespace
}  // namespace live_trace_test
