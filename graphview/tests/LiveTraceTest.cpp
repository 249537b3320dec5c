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
#include <string>
#include <thread>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualGrid.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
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
#include "realtime/testing/FrameStreamSource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/ReportAppFixture.h"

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

  // Runs the program's loop until the condition holds, for at most ten seconds: its messages,
  // then its idle step, where the stream's descriptions and frames are taken up.
  template <typename Condition>
  bool PumpUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      ui::pump_pending();
      for (int32_t count = 0; app_->on_idle(count); ++count) {
      }
      ui::pump_pending();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // The walk's foot markers, frame by frame, as the stream sends them: the trial holds metres,
  // the stream millimetres.
  std::unique_ptr<rttesting::FrameStreamSource> RecordedWalk(VTreeNode* trial) {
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
        "Pat", std::vector<std::string>{"RFT1", "LFT1"}, std::move(frames), 50.0);
  }

  std::unique_ptr<rttesting::FrameStreamSource> source_;
};

TEST_F(LiveTraceTest, AStreamedMarkersComponentsDrawTheirLiveCurves) {
  VValdrinViewerDoc* report = NewReport("Live");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  source_ = RecordedWalk(trial);
  source_->Start();

  // Real Time > Connect, to the capture system on this machine.
  app_->SetRealTimeAddress("127.0.0.1");
  VRTManagerCGStream* live = app_->GetRealTimeManager();
  ASSERT_NE(live, nullptr);
  live->GetClient()->SetPort(source_->port());
  ui::send_message(app_->GetMainFrame()->handle(), ui::msg::kCommand,
                   VValdrinAuthorApp::kCmdRealTimeConnect, 0);
  VDataRealTimeMarker* marker = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    marker = LiveMarkerNamed(app_->GetRealTimeDataSource().GetRoot(), "RFT1");
    return marker != nullptr;
  })) << "the stream's subject did not reach the RT page";

  // A graph pane, then the RT page's marker with Components > All.
  VPanedWndFrame* frame = report->GetFrame();
  plat::fw::View* made = frame->CreateView(GraphViewClass());
  ASSERT_TRUE(made != nullptr && frame->AddView(made));
  auto* view = dynamic_cast<VViewGraph*>(made);
  ASSERT_NE(view, nullptr);
  ShowUpwards(view->handle());
  ui::pump_pending();
  VTreeDialogbar* bar = Bar();
  ASSERT_TRUE(bar->SelectNode(marker->GetOwner(0)));
  bar->SelectRow(-1);
  const int32_t row = bar->FindRow(marker->GetDisplayName());
  ASSERT_GE(row, 0);
  bar->SelectRow(row);
  ui::set_focus(bar->GetValueList()->handle());
  ui::send_message(app_->GetMainFrame()->handle(), ui::msg::kCommand, kComponentsAll, 0);
  ui::pump_pending();
  std::vector<VVisualRTTrace*> traces;
  std::vector<VVisual*> pending{view->GetRoot()};
  while (!pending.empty()) {
    VVisual* visual = pending.back();
    pending.pop_back();
    if (auto* trace = dynamic_cast<VVisualRTTrace*>(visual)) traces.push_back(trace);
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) pending.push_back(visual->ChildAt(i));
  }
  ASSERT_EQ(traces.size(), 3u);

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
  pending = {view->GetRoot()};
  while (!pending.empty() && !grid) {
    VVisual* visual = pending.back();
    pending.pop_back();
    grid = dynamic_cast<VVisualGrid*>(visual);
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) pending.push_back(visual->ChildAt(i));
  }
  ASSERT_NE(grid, nullptr);
  const plat::Rect plot = grid->GetRect();
  ASSERT_FALSE(plot.is_empty());
  const auto of_a_trace = [&](int32_t x, int32_t y) {
    const uint32_t pixel = picture->pixel(x, y) & 0xFFFFFF;
    return std::any_of(traces.begin(), traces.end(), [&](VVisualRTTrace* trace) {
      return pixel == (trace->GetColour() & 0xFFFFFF);
    });
  };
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
  int drawn_columns = 0;
  for (int32_t x = plot.left + 2; x < plot.left + plot.width() * 2 / 5; ++x) {
    for (int32_t y = plot.top + 1; y < plot.bottom - 1; ++y) {
      if (!of_a_trace(x, y)) continue;
      ++drawn_columns;
      break;
    }
  }
  EXPECT_GT(drawn_columns, plot.width() / 3);
}

}  // namespace
}  // namespace live_trace_test
