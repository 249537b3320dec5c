// A report opened while the live stream runs: File > Open of a second report asks nothing about
// the stream, leaves the stream as it was, and each report keeps its own panes and texts, on
// screen and in what its save writes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "datamodel/VDataRTF.h"
#include "datamodel/VRef.h"
#include "graphview/VViewGraph.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/testkit/LoopbackPeer.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VRTManagerCGStream.h"
#include "realtime/tests/CGStreamBytes.h"
#include "shell/VDlgDirectory.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/ShellTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/VViewText.h"

namespace {

namespace ui = plat::ui;

class OpenWhileStreamingTest : public shell::test::BothProgramsFixture {
 protected:
  VValdrinAuthorApp& Authoring() { return static_cast<VValdrinAuthorApp&>(*app_); }
  // File > Real Time > Connect to the stand-in server on this machine, which answers the first
  // request; returns once the stream is connected.
  void ConnectTo(plat::testkit::LoopbackPeer& server) {
    VRTManagerCGStream* live = Authoring().GetRealTimeManager();
    ASSERT_NE(live, nullptr);
    live->GetClient()->SetPort(server.port());
    app_->SetRealTimeAddress("127.0.0.1");
    ASSERT_TRUE(Command(VValdrinApp::kCmdRealTimeConnect));
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.send(cgbytes::Packet({cgbytes::ObjectEnums({1, 2, 5, 6, 9})})));
    ASSERT_TRUE(server.receive(cgbytes::kFirstRequestSize));
    ASSERT_TRUE(PumpUntil([&] { return live->IsConnected(); }));
  }
  // The graph panes that the report's own window shows.
  static int GraphPanesOf(VValdrinViewerDoc& report) {
    int panes = 0;
    const plat::Handle frame = report.GetFrame()->handle();
    for (plat::fw::View* view : report.views()) {
      if (dynamic_cast<VViewGraph*>(view) != nullptr && ui::is_child(frame, view->handle()))
        ++panes;
    }
    return panes;
  }
  // The report's text pane.
  static VViewText* TextPane(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) return text;
    }
    return nullptr;
  }
  static std::string TextOf(VValdrinViewerDoc& report) {
    VViewText* text = TextPane(report);
    return text != nullptr ? ui::window_text(text->GetRichEditCtrl2()->handle()) : std::string();
  }
  // A click in the report's text, the caret sent to its end, and the words typed; the report's
  // text is shown in a pane first when none shows it.
  void Type(VValdrinViewerDoc& report, const std::string& words) {
    if (TextPane(report) == nullptr) {
      ASSERT_NE(report.AddTextData(VRef<VDataRTF>(report.GetReportTextData()), true), nullptr);
      ui::pump_pending();
    }
    VViewText* text = TextPane(report);
    ASSERT_NE(text, nullptr);
    const plat::Handle control = text->GetRichEditCtrl2()->handle();
    ShowUpwards(control);
    ui::pump_pending();
    Input().click(control, {4, 4});
    Input().chord(ui::vk::kControl, ui::vk::kEnd);
    Input().type(words);
  }
  // File > Open with the report's folder chosen in the program's folder dialog.
  void OpenThroughTheMenu(const std::string& folder) {
    VPreferences::Instance().report_root_directory = folder;
    prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdOk);
    ASSERT_TRUE(Command(plat::fw::cmd::kFileOpen));
  }
  // Lets the program handle its messages and events until `done` holds; false after 10 s
  // without it.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      ui::pump_pending();
      app_->on_idle(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
};

TEST_F(OpenWhileStreamingTest, AnOpenLeavesTheStreamAndTheOtherReportAsTheyWere) {
  const std::string walk_folder = home().path() + "/reports/Walk";
  const std::string run_folder = home().path() + "/reports/Run";
  StartAuthoring();

  // The report to be opened later: a text and three graph tabs, saved without a stream.
  VValdrinViewerDoc* run = OpenReport(run_folder);
  ASSERT_NE(run, nullptr);
  Type(*run, "Running");
  for (int i = 0; i < 3; ++i) ASSERT_NE(NewGraphPane(run), nullptr);
  const int run_panes = GraphPanesOf(*run);
  ASSERT_GT(run_panes, 0);
  ASSERT_TRUE(run->OnSaveDocument(std::string()));
  app_->close_all_documents();
  ui::pump_pending();

  // The report in front: a text and a graph, with the stream connected.
  VValdrinViewerDoc* walk = OpenReport(walk_folder);
  ASSERT_NE(walk, nullptr);
  Type(*walk, "Walking");
  ASSERT_NE(NewGraphPane(walk), nullptr);
  const int walk_panes = GraphPanesOf(*walk);
  plat::testkit::LoopbackPeer server;
  VRTManagerCGStream* live = Authoring().GetRealTimeManager();
  ASSERT_NO_FATAL_FAILURE(ConnectTo(server));

  // File > Open of the other report: nothing is asked about the stream.
  OpenThroughTheMenu(run_folder);
  ASSERT_TRUE(prompts().verify());
  run = ActiveReport();
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run, walk);
  EXPECT_EQ(run->GetReportFolder(), run_folder);
  EXPECT_TRUE(live->IsConnected());
  EXPECT_TRUE(live->IsStreaming()) << "the open paused the stream";

  // Each window shows its own report.
  EXPECT_EQ(GraphPanesOf(*run), run_panes);
  EXPECT_EQ(TextOf(*run), "Running");
  EXPECT_EQ(GraphPanesOf(*walk), walk_panes);
  EXPECT_EQ(TextOf(*walk), "Walking");

  // The first report's save, the stream still running, writes its own panes and its own text.
  ASSERT_TRUE(walk->OnSaveDocument(std::string()));
  EXPECT_NE(shell::test::read_file(walk_folder + "/Walk.rtf").find("Walking"), std::string::npos);
  EXPECT_EQ(shell::test::read_file(walk_folder + "/Walk.rtf").find("Running"), std::string::npos);
  live->Disconnect();
  server.close_client();
  app_->close_all_documents();
  ui::pump_pending();

  walk = OpenReport(walk_folder);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(GraphPanesOf(*walk), walk_panes);
  EXPECT_EQ(TextOf(*walk), "Walking");
  EXPECT_TRUE(prompts().verify());
}

// A report saved while the stream ran, opened with none connected: the open asks for no
// address and makes no connection; the person connects when they choose.
TEST_F(OpenWhileStreamingTest, AReportSavedStreamingOpensWithoutAskingOrConnecting) {
  const std::string folder = home().path() + "/reports/Live";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(NewGraphPane(report), nullptr);
  const int panes = GraphPanesOf(*report);
  plat::testkit::LoopbackPeer server;
  VRTManagerCGStream* live = Authoring().GetRealTimeManager();
  ASSERT_NO_FATAL_FAILURE(ConnectTo(server));
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  live->Disconnect();
  server.close_client();
  app_->close_all_documents();
  ui::pump_pending();

  OpenThroughTheMenu(folder);
  ASSERT_TRUE(prompts().verify());
  ASSERT_NE(ActiveReport(), nullptr);
  EXPECT_EQ(GraphPanesOf(*ActiveReport()), panes);
  EXPECT_FALSE(live->IsConnectionRequested()) << "the open connected to the stream";
  EXPECT_EQ(live->GetClient()->GetStatus(), VCGStreamClient::EStatus::kStopped);
  EXPECT_FALSE(live->IsConnected());
}

}  // namespace
