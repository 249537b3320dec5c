// Two reports open, each with a graph pane of the same live marker, while the capture system
// streams: one report is closed mid-stream, the stream describes its subject without the marker
// and then with it again, and the report left open follows it all: its live traces draw the
// marker's values as the capture system sent them, and its save keeps them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/VVisualRootNode.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/TabControl.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "realtime/VDataRealTimeMarker.h"
#include "realtime/VDataRealTimeTime.h"
#include "realtime/VRTManagerCGStream.h"
#include "realtime/VRTTreeBuilder.h"
#include "realtime/testing/FrameStreamSource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"

namespace realtime_probe_two_reports {
namespace {

namespace ui = plat::ui;
using Frame = rttesting::FrameStreamSource::Frame;

// Components > All of the data bar's value list.
constexpr uint32_t kComponentsAll = 32879;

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

// A walk of a hundred frames: RFT1 moves along x by 7.25 mm a frame, LFT1 stands still.
std::vector<Frame> Walk() {
  std::vector<Frame> frames;
  for (int f = 0; f < 100; ++f)
    frames.push_back({{1000.0 + 7.25 * f, -250.5, 42.0}, {300.0, 400.0, 10.0}});
  return frames;
}

class RealtimeProbeTwoReportsTest : public ReportAppFixture {
 protected:
  void TearDown() override {
    if (auto* live = app_ ? app_->GetRealTimeManager() : nullptr) live->Disconnect();
    for (auto& source : sources_) source->Stop();
    ui::pump_pending();
    sources_.clear();
    ReportAppFixture::TearDown();
  }

  VDataRealTimeMarker* Live(const std::string& name) {
    return LiveMarkerNamed(app_->GetRealTimeDataSource().GetRoot(), name);
  }

  // A capture system on this machine serving the markers, started and connected to from the
  // menu (the connection before it ended first).
  rttesting::FrameStreamSource& Serve(std::vector<std::string> markers, std::vector<Frame> frames) {
    VRTManagerCGStream* live = app_->GetRealTimeManager();
    if (live->IsConnected()) {
      live->Disconnect();
      EXPECT_TRUE(PumpUntil([&] { return !live->IsConnected(); }));
    }
    for (auto& source : sources_) source->Stop();
    sources_.push_back(std::make_unique<rttesting::FrameStreamSource>("Pat", std::move(markers),
                                                                      std::move(frames), 50.0));
    sources_.back()->Start();
    EXPECT_TRUE(ConnectThroughMenu(sources_.back()->port()));
    return *sources_.back();
  }

  // A graph pane in the report, with the live marker's components shown in it through the data
  // bar's Components > All; its live traces.
  std::vector<VVisualRTTrace*> ShowLiveMarker(VValdrinViewerDoc& report,
                                              VDataRealTimeMarker& marker) {
    VPanedWndFrame* frame = report.GetFrame();
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    EXPECT_TRUE(made != nullptr && frame->AddView(made));
    auto* view = dynamic_cast<VViewGraph*>(made);
    if (view == nullptr) return {};
    ShowUpwards(view->handle());
    ui::pump_pending();
    // The RT page, opened with a click on its tab (Data, Links, Slides, RT).
    VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
    const plat::Handle tabs = ui::child_by_id(bar->handle(), VTreeDialogbar::kTabControlId);
    EXPECT_NE(tabs, plat::kNullHandle);
    ShowUpwards(tabs);
    ui::pump_pending();
    plat::Rect tab{};
    ui::send_message(tabs, plat::ctl::tcm::kGetItemRect, 3, reinterpret_cast<ui::LParam>(&tab));
    EXPECT_FALSE(tab.is_empty());
    Input().click(tabs, tab.center());
    ui::pump_pending();
    EXPECT_TRUE(shell::testing::SelectBarRows(Input(), *bar, {&marker}));
    EXPECT_TRUE(shell::testing::ChooseFromShortcutMenu(
        Input(), prompts(), plat::kNullHandle, bar->GetValueList()->handle(), kComponentsAll));
    ui::pump_pending();
    return LiveTracesOf(report);
  }

  static std::vector<VVisualRTTrace*> LiveTracesOf(VValdrinViewerDoc& report) {
    std::vector<VVisualRTTrace*> found;
    for (plat::fw::View* pane : report.views()) {
      auto* graph = dynamic_cast<VViewGraph*>(pane);
      if (graph == nullptr) continue;
      std::vector<VVisual*> pending{graph->GetRoot()};
      while (!pending.empty()) {
        VVisual* visual = pending.back();
        pending.pop_back();
        if (auto* trace = dynamic_cast<VVisualRTTrace*>(visual)) found.push_back(trace);
        for (int32_t i = 0; i < visual->GetChildCount(); ++i) pending.push_back(visual->ChildAt(i));
      }
    }
    return found;
  }

  // The marker holds the position the capture system sent in the frame the stream's time names,
  // in metres.
  ::testing::AssertionResult HoldsSentPosition(VDataRealTimeMarker& marker,
                                               const std::vector<Frame>& frames, size_t index) {
    VRTManagerCGStream* live = app_->GetRealTimeManager();
    const VRTTreeBuilder* builder = live->GetTreeBuilder();
    if (builder == nullptr || builder->GetTimeData() == nullptr)
      return ::testing::AssertionFailure() << "no live time";
    const double number = builder->GetTimeData()->GetValueAt(0).AsDouble();
    const std::array<double, 3>& sent = frames[static_cast<size_t>(number) % frames.size()][index];
    const auto* value = dynamic_cast<const VVector*>(&marker.GetValueAt(0));
    if (value == nullptr || !value->IsSet())
      return ::testing::AssertionFailure() << "no value in frame " << number;
    if (value->x != sent[0] / 1000.0 || value->y != sent[1] / 1000.0 ||
        value->z != sent[2] / 1000.0) {
      return ::testing::AssertionFailure()
             << "frame " << number << ": (" << value->x << ", " << value->y << ", " << value->z
             << ") where the capture system sent (" << sent[0] << ", " << sent[1] << ", " << sent[2]
             << ") mm";
    }
    return ::testing::AssertionSuccess();
  }

  std::vector<std::unique_ptr<rttesting::FrameStreamSource>> sources_;
};

TEST_F(RealtimeProbeTwoReportsTest, TheReportLeftOpenFollowsTheStreamAfterTheOtherCloses) {
  VValdrinViewerDoc* walk = NewReport("Walk");
  ASSERT_NE(walk, nullptr);
  const std::vector<Frame> frames = Walk();
  rttesting::FrameStreamSource& source = Serve({"RFT1", "LFT1"}, frames);
  VDataRealTimeMarker* rft1 = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (rft1 = Live("RFT1")) != nullptr; }));

  // Each report shows the marker; Run, opened second, is in front.
  ASSERT_EQ(ShowLiveMarker(*walk, *rft1).size(), 3u);
  VValdrinViewerDoc* run = NewReport("Run");
  ASSERT_NE(run, nullptr);
  ASSERT_NE(walk, run);
  ASSERT_EQ(ShowLiveMarker(*run, *rft1).size(), 3u);
  EXPECT_EQ(LiveTracesOf(*walk).size(), 3u);
  int sent = source.frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return source.frames_sent() > sent + 10; }));
  EXPECT_TRUE(HoldsSentPosition(*rft1, frames, 0));

  // Run closed, unsaved, while frames come in.
  prompts().expect_message_box(plat::fw::kIdAskToSave).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), walk);
  sent = source.frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return source.frames_sent() > sent + 10; }));
  EXPECT_TRUE(HoldsSentPosition(*rft1, frames, 0));
  for (VVisualRTTrace* trace : LiveTracesOf(*walk)) EXPECT_EQ(trace->GetData(), rft1);

  // The capture system describes Pat without RFT1 for a while, then with it again.
  std::vector<Frame> still(50, Frame{{300.0, 400.0, 10.0}});
  rttesting::FrameStreamSource& other = Serve({"LFT1"}, still);
  ASSERT_TRUE(PumpUntil([&] { return Live("RFT1") == nullptr && other.frames_sent() > 10; }));
  EXPECT_EQ(LiveTracesOf(*walk).size(), 3u);
  rttesting::FrameStreamSource& again = Serve({"RFT1", "LFT1"}, frames);
  ASSERT_TRUE(PumpUntil([&] { return (rft1 = Live("RFT1")) != nullptr; }));
  sent = again.frames_sent();
  ASSERT_TRUE(PumpUntil([&] { return again.frames_sent() > sent + 10; }));
  ASSERT_TRUE(PumpUntil([&] {
    const auto traces = LiveTracesOf(*walk);
    return traces.size() == 3u &&
           std::all_of(traces.begin(), traces.end(),
                       [&](VVisualRTTrace* trace) { return trace->GetData() == rft1; });
  })) << "the report left open lost the marker";
  EXPECT_TRUE(HoldsSentPosition(*rft1, frames, 0));

  // Saved while streaming, closed and opened again: the traces are kept and show the marker.
  const std::string folder = walk->GetReportFolder();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), nullptr);
  walk = OpenReport(folder);
  ASSERT_NE(walk, nullptr);
  const auto reopened = LiveTracesOf(*walk);
  ASSERT_EQ(reopened.size(), 3u);
  for (VVisualRTTrace* trace : reopened) EXPECT_EQ(trace->GetData(), rft1);
  EXPECT_TRUE(prompts().verify());
}

}  // namespace
}  // namespace realtime_probe_two_reports
